#pragma once
// The tick's interfaces over the product's real objects.
#include <optional>

#include "checker/checker_ports.h"
#include "checker/mopt.h"
#include "common/mapped_file.h"
#include "platform/registry.h"
#include "users/users.h"

namespace vlm::checker {

class MappedChannel final : public ChannelPort {
 public:
  explicit MappedChannel(CMappedFile& file) : file_(file) {}
  [[nodiscard]] std::string Item() const override { return file_.Item(); }
  void SetItem(const std::string& value) override { file_.SetItem(value); }

 private:
  CMappedFile& file_;
};

class UsersStore final : public StorePort {
 public:
  explicit UsersStore(CUsers& users) : users_(users) {}
  void LockOnMe(bool on) override { users_.LockOnMe(on); }
  [[nodiscard]] int32_t UnlockFile() override { return users_.UnlockFile(); }
  int32_t LockFile() override { return users_.LockFile(); }
  int32_t GetData() override { return users_.GetData(); }
  [[nodiscard]] bool LockRefused() override { return users_.LockRefused(); }

 private:
  CUsers& users_;
};

// The settings read again only after a change: a tick costs one look at the registry
// (its watch), not an open and a read of each value. A value that did not convert is not
// kept, so it raises again at every tick until it is fixed.
class OptSettings final : public SettingsPort {
 public:
  OptSettings() : OptSettings(MOpt::Settings()) {}
  explicit OptSettings(MOpt::Settings settings)
      : settings_(std::move(settings)), watch_(platform::kHkeyCurrentUser, settings_.SubKey()) {}
  void Look() override {
    if (watch_.Changed()) {
      autolk_.reset();
      writeLog_.reset();
    }
  }
  [[nodiscard]] int32_t Autolk() const override {
    if (!autolk_) autolk_ = settings_.Autolk();
    return *autolk_;
  }
  [[nodiscard]] bool WriteLog() const override {
    if (!writeLog_) writeLog_ = settings_.WriteLog();
    return *writeLog_;
  }

 private:
  MOpt::Settings settings_;
  platform::RegistryChangeWatch watch_;
  // Nothing until read after the last change seen.
  mutable std::optional<int32_t> autolk_;
  mutable std::optional<bool> writeLog_;
};

}  // namespace vlm::checker
