#include "upgrade/upgrade_flow.h"

#include <algorithm>

#include <exception>
#include <vector>

#include "common/app_error.h"
#include "common/audit.h"
#include "common/channel.h"
#include "common/claim_owner.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "upgrade/file_ver.h"
#include "upgrade/upgrade_texts.h"

namespace vlm {

namespace {

namespace mb = platform::mb;
namespace texts = upgrade_texts;

constexpr char kLineBreak[] = "\r\n";
constexpr char kCheckerProgram[] = "VelmoranCk";
constexpr char kLogonProgram[] = "Velmoran";

// The first line of a text file: up to the first CR or LF, or the whole file. Reading a
// file of zero length fails as reading past its end does. Only the first line is read,
// and one longer than kMaxPackageVersionLine is refused: a version is a few characters.
std::string FirstLine(const std::string& path) {
  platform::File file;
  int32_t rc = platform::OpenFile(path, platform::Access::Read, platform::Share::ReadWrite,
                                  platform::Disposition::OpenExisting, file);
  int64_t length = 0;
  if (rc == err::Ok) rc = file.Length(length);
  if (rc == err::Ok && length == 0) rc = err::InputPastEnd;
  const int64_t wanted = std::min<int64_t>(length > 0 ? length : 0, kMaxPackageVersionLine + 1);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(wanted));
  if (rc == err::Ok) rc = file.ReadExact(bytes);
  if (rc != err::Ok) Raise(rc, KorCommon::ProgramName());
  std::string text(bytes.begin(), bytes.end());
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) {
    text.resize(end);
  } else if (text.size() > kMaxPackageVersionLine) {
    throw AppError(err::Overflow, KorCommon::ProgramName(), kPackageVersionTooLong);
  }
  return text;
}

// The checker was running, or had just been told to stop, when the upgrade opened the
// channel: it is started again afterwards.
// The installed version as a message shows it: up to its first zero character, since a
// message box ends its text there (PackVer.dat pads the digits with zeros).
std::string Shown(const std::string& version) { return version.substr(0, version.find('\0')); }

// A message's lines as one line of the event log.
std::string OneLine(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

bool CheckerWasRunning(const std::string& previousValue) {
  return previousValue == channel::kGLockCk || previousValue == channel::kShutCk;
}

class Run {
 public:
  explicit Run(const UpgradeParts& parts) : parts_(parts) {}

  UpgradeOutcome Go() {
    Guarded([this] { Upgrade(); });
    if (CheckerWasRunning(previousValue_)) {
      Guarded([this] { RestartChecker(); });
    }
    channel_.reset();
    shutdownOwner_ = claims::Presence();
    if (refused_) {
      audit::Record(audit::UpgradeFinished(false, "rifiutato, nulla \xE8 cambiato."));
      return UpgradeOutcome::Refused;
    }
    if (failed_) {
      audit::Record(audit::UpgradeFinished(false, OneLine(failure_)));
      return UpgradeOutcome::Failed;
    }
    audit::Record(audit::UpgradeFinished(true, std::string("installata la versione ") + kUpgradeVersion + "."));
    parts_.message(texts::kSuccess, mb::IconInformation);
    return UpgradeOutcome::Success;
  }

 private:
  void Upgrade() {
    folder_ = parts_.installFolder();
    if (folder_.empty()) {
      Refuse(std::string(texts::kNoInstallation) + kLineBreak + texts::kNotDone, mb::IconInformation);
      return;
    }
    const std::string installed = InstalledVersion(folder_, parts_);
    const CFileVer versions;
    if (versions.VersCompare(kLowestUpgradable, installed, CFileVer::kGreater)) {
      Refuse(texts::kTooOldBegin + Shown(installed) + texts::kTooOldEnd + kLineBreak + texts::kTooOldHint,
             mb::IconExclamation);
      return;
    }
    if (versions.VersCompare(installed, kUpgradeVersion, CFileVer::kGreater)) {
      Refuse(texts::kTooNewBegin + Shown(installed) + ")" + kLineBreak + texts::kTooNewEnd, mb::IconExclamation);
      return;
    }
    if (const std::string unmet = parts_.unmetNeed(folder_); !unmet.empty()) {
      Refuse(unmet, mb::IconExclamation);
      return;
    }
    audit::Record(audit::UpgradeStarted(installed));
    // The channel is opened only now: a refusal leaves it and the checker alone.
    channel_ = parts_.newChannel();
    channel_->Open(channel::kName);
    previousValue_ = channel_->Item();
    // While the upgrade runs, its "ShutCk" is a live request; left behind it is not.
    shutdownOwner_ = claims::Presence(channel::kShutCk);
    channel_->SetItem(channel::kShutCk);
    parts_.sleepMs(kChannelCommandWaitMs);
    parts_.installPayload(folder_);
  }

  // The new checker finds "Free" on the channel while the upgrade still holds it, and takes
  // the user store again.
  void RestartChecker() {
    parts_.startChecker(folder_ + platform::ExecutableFileName(kCheckerProgram));
    channel_->SetItem(channel::kFree);
    parts_.sleepMs(kChannelCommandWaitMs);
  }

  void Refuse(const std::string& text, uint32_t icon) {
    parts_.message(text, icon);
    refused_ = true;
  }

  // Runs `step`; a failure is told once, as its own description and then the notice that
  // nothing was upgraded.
  template <typename Step>
  void Guarded(Step step) {
    std::string description;
    try {
      step();
      return;
    } catch (const AppError& e) {
      description = e.Description();
    } catch (const std::exception& e) {
      description = e.what();
    }
    failed_ = true;
    if (failure_.empty()) failure_ = description;
    parts_.message(description, mb::Ok);
    parts_.message(texts::kNotDone, mb::IconInformation);
  }

  const UpgradeParts& parts_;
  std::unique_ptr<UpgradeChannel> channel_;
  std::string folder_;
  std::string previousValue_;
  claims::Presence shutdownOwner_;
  std::string failure_;
  bool refused_ = false;
  bool failed_ = false;
};

}  // namespace

UpgradeOutcome DoUpgrade(const UpgradeParts& parts) { return Run(parts).Go(); }

std::string InstalledVersion(const std::string& folder, const UpgradeParts& parts) {
  const std::string packageVersion = folder + kPackageVersionFile;
  if (KorCommon::FileExists(packageVersion)) return FirstLine(packageVersion);
  return parts.fileVersion(folder + platform::ExecutableFileName(kLogonProgram));
}

}  // namespace vlm
