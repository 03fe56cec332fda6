/*
 * Starts the system's registration tool hidden, with "/s" to register or "/u /s" to unregister,
 * followed by the component name, and returns the started process's identifier without waiting for
 * it. Both public calls go through Start. When no tool path is set, Start passes the prepared
 * notice to the sink and returns 0 instead. A failed start raises AppError with the platform's
 * number and the source "CRegSvr".
 */
#include "upgrade/reg_svr.h"

#include <utility>
#include <vector>

#include "common/app_error.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/registration_tool.h"

namespace vlm {

namespace {
constexpr char kSource[] = "CRegSvr";
constexpr char kSilent[] = "/s";
constexpr char kUnregister[] = "/u";
constexpr char kUnavailable[] = "Registrazione dei componenti non disponibile su questo sistema: ";

void WriteNoticeLine(const std::string& text) { platform::WriteError(text + "\n"); }
}  // namespace

std::string RegistrationUnavailableNotice(const std::string& sCtl) {
  return kUnavailable + sCtl + " non \xE8 stato registrato.";
}

std::string UnregistrationUnavailableNotice(const std::string& sCtl) {
  return std::string(kUnavailable) + "la registrazione di " + sCtl + " non \xE8 stata annullata.";
}

CRegSvr::CRegSvr() : CRegSvr(platform::RegistrationToolPath(), WriteNoticeLine) {}

CRegSvr::CRegSvr(std::string tool, NoticeSink notice) : tool_(std::move(tool)), notice_(std::move(notice)) {}

int32_t CRegSvr::RegSvr(const std::string& sCtl) const {
  return Start({kSilent, sCtl}, RegistrationUnavailableNotice(sCtl));
}

int32_t CRegSvr::UnRegSvr(const std::string& sCtl) const {
  return Start({kUnregister, kSilent, sCtl}, UnregistrationUnavailableNotice(sCtl));
}

int32_t CRegSvr::Start(std::vector<std::string> args, const std::string& notice) const {
  if (tool_.empty()) {
    // A sink left empty drops the notice, and the call still returns 0.
    if (notice_) notice_(notice);
    return 0;
  }
  platform::unique_process process;
  if (const int32_t rc = platform::StartHidden(tool_, args, process); rc != 0) {
    throw AppError(rc, kSource, "Impossibile avviare il programma di registrazione " + tool_);
  }
  // The tool goes on alone; closing our handle does not end it.
  return static_cast<int32_t>(platform::ProcessId(process));
}

}  // namespace vlm
