#pragma once
// The tick's interfaces over the product's real objects.
#include "checker/checker_ports.h"
#include "checker/mopt.h"
#include "common/mapped_file.h"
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

 private:
  CUsers& users_;
};

class OptSettings final : public SettingsPort {
 public:
  OptSettings() = default;
  explicit OptSettings(MOpt::Settings settings) : settings_(std::move(settings)) {}
  [[nodiscard]] int32_t Autolk() const override { return settings_.Autolk(); }
  [[nodiscard]] bool WriteLog() const override { return settings_.WriteLog(); }

 private:
  MOpt::Settings settings_;
};

}  // namespace vlm::checker
