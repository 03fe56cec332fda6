// The upgrade's parts on the real system.
#include <memory>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "common/mapped_file.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "upgrade/file_ver.h"
#include "upgrade/install_path.h"
#include "upgrade/installation_needs.h"
#include "upgrade/payload_install.h"
#include "upgrade/payload_store.h"
#include "upgrade/reg_svr.h"
#include "upgrade/upgrade_flow.h"

namespace vlm {

namespace {

// Supplies the upgrade flow's channel through a CMappedFile; Item and SetItem act on whatever
// mapping Open created.
class MappedChannel final : public UpgradeChannel {
 public:
  // Its status is not examined: reading a channel that did not open raises.
  void Open(const std::string& name) override { (void)file_.Create(name); }
  [[nodiscard]] std::string Item() const override { return file_.Item(); }
  void SetItem(const std::string& value) override { file_.SetItem(value); }

 private:
  CMappedFile file_;
};

// The RegistrationBy wrapper keeps a reference to `registrar`, so both locals must outlive
// InstallPayload, as they do here.
void InstallOwnPayload(const std::string& folder) {
  const ProgramPayloadStore store;
  const CRegSvr registrar;
  RegistrationBy<CRegSvr> registration(registrar);
  InstallPayload(folder, store, registration);
}

void StartChecker(const std::string& path) {
  platform::unique_process process;
  // Any start failure maps to one of two numbers, whatever the platform reported: file not found
  // when the path does not exist, permission denied when it does.
  if (platform::StartMinimized(path, process) != 0) {
    // The platform's "not found" reads as the product's own.
    Raise(KorCommon::FileExists(path) ? err::PermissionDenied : err::FileNotFound, KorCommon::ProgramName());
  }
}

}  // namespace

UpgradeParts SystemUpgradeParts() {
  UpgradeParts parts;
  parts.installFolder = [] { return GetInstallPath(kLogonAppPathName); };
  parts.fileVersion = [](const std::string& path) { return CFileVer().GetVersion(path, true, true, false, true); };
  parts.newChannel = [] { return std::make_unique<MappedChannel>(); };
  // Each check builds a fresh ProgramPayloadStore; it has no fields and reads the program's
  // resources on every call.
  parts.unmetNeed = [](const std::string& folder) { return UnmetNeed(folder, ProgramPayloadStore()); };
  parts.installPayload = InstallOwnPayload;
  parts.startChecker = StartChecker;
  parts.sleepMs = KorCommon::SleepMs;
  parts.message = [](const std::string& text, uint32_t style) {
    (void)platform::ShowMessageBox(text, KorCommon::ProgramName(), platform::mb::Ok | style);
  };
  return parts;
}

}  // namespace vlm
