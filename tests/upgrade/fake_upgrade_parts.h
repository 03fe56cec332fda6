#pragma once
// Upgrade parts that record what the upgrade does, in order, as one line per effect, and
// a channel that starts with a chosen value.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "upgrade/upgrade_flow.h"

namespace vlm::test {

struct UpgradeRecord {
  std::vector<std::string> effects;  // "open Vlmr-Com", "set ShutCk", "sleep 2000", ...
  std::vector<std::pair<std::string, uint32_t>> messages;
  std::string channelValue;
};

class RecordingChannel final : public UpgradeChannel {
 public:
  RecordingChannel(UpgradeRecord& record, bool opens) : record_(record), opens_(opens) {}
  void Open(const std::string& name) override {
    record_.effects.push_back("open " + name);
    open_ = opens_;
  }
  [[nodiscard]] std::string Item() const override {
    if (!open_) throw AppError(-4, "CMappedFile", "channel not open");
    return record_.channelValue;
  }
  void SetItem(const std::string& value) override {
    if (!open_) throw AppError(-5, "CMappedFile", "channel not open");
    record_.effects.push_back("set " + value);
    record_.channelValue = value;
  }

 private:
  UpgradeRecord& record_;
  bool opens_;
  bool open_ = false;
};

struct FakeUpgrade {
  std::string folder;           // what the installation lookup finds
  std::string logonVersion;     // the logon program's file version
  std::string unmetNeed;         // the installation check's refusal, empty when all is there
  bool channelOpens = true;
  std::optional<AppError> installFailure;
  std::optional<AppError> startFailure;
  UpgradeRecord record;

  [[nodiscard]] UpgradeParts Parts() {
    UpgradeParts parts;
    parts.installFolder = [this] { return folder; };
    parts.fileVersion = [this](const std::string& path) {
      record.effects.push_back("version " + path);
      return logonVersion;
    };
    parts.newChannel = [this] { return std::make_unique<RecordingChannel>(record, channelOpens); };
    parts.unmetNeed = [this](const std::string&) { return unmetNeed; };
    parts.installPayload = [this](const std::string& into) {
      record.effects.push_back("install " + into);
      if (installFailure) throw *installFailure;
    };
    parts.startChecker = [this](const std::string& path) {
      record.effects.push_back("start " + path);
      if (startFailure) throw *startFailure;
    };
    parts.sleepMs = [this](int32_t ms) { record.effects.push_back("sleep " + std::to_string(ms)); };
    parts.message = [this](const std::string& text, uint32_t style) { record.messages.emplace_back(text, style); };
    return parts;
  }
};

}  // namespace vlm::test
