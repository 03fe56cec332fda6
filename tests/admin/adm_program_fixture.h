#pragma once
// The administration program's end-to-end fixture: the built program run as a separate
// process on a store, a log folder, settings and auto-start entries of the test's own.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "admin/adm_process.h"
#include "common/channel.h"
#include "common/mapped_file.h"
#include "platform/file_system.h"
#include "support/scoped_env.h"
#include "support/test_support.h"
#include "users/users.h"

namespace vlm::test {

inline constexpr char kAdmin[] = "mario";
inline constexpr char kAdminPass[] = "segreto123";

inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class AdmProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(channel_.Create(channel::kName), 0);
    channel_.SetItem("");
  }
  void TearDown() override {
    channel_.SetItem("");
    // On Windows the system's store is the test prefix's own: it goes with the test.
    (void)platform::DeleteFile(Store());
    (void)platform::DeleteFile(SystemStoreFolder() + "VelmoranAdm.tentativi");
  }

  // Runs the program on this test's store and log folder.
  AdmRun Run(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.end(), {"--archivio", Store(), "--cartella-log", LogFolder()});
    return test::RunAdm(dir_, args, input);
  }
  AdmRun AsAdmin(std::vector<std::string> args, const std::string& moreInput = {}) {
    args.insert(args.end(), {"--utente", kAdmin});
    return Run(args, std::string(kAdminPass) + "\n" + moreInput);
  }

  void CreateFirstAdministrator() {
    const AdmRun run = Run({"aggiungi", kAdmin, "--admin"}, Lines({kAdminPass, kAdminPass}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  void AddUser(const std::string& name, const std::string& password) {
    const AdmRun run = AsAdmin({"aggiungi", name}, Lines({password, password}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  // The system's store (given by --archivio too): the settings, auto-start and log
  // commands are authorised by its administrators only.
  [[nodiscard]] std::string Store() const { return CUsers().StorePath(); }
  [[nodiscard]] std::string SystemStoreFolder() const {
    const std::string store = Store();
    return store.substr(0, store.find_last_of(platform::kPathSeparator) + 1);
  }
  [[nodiscard]] std::string LogFolder() const { return dir_ / "Vlmhist"; }

  // The store as another program of the product reads it.
  std::unique_ptr<CUsers> LoadStore() {
    CUsers::Setup setup;
    setup.storePath = Store();
    auto users = std::make_unique<CUsers>(setup);
    EXPECT_EQ(users->GetData(), 0);
    return users;
  }

  test::TempDir dir_;
  // The POSIX folders and registry of this test; on Windows the store and the logs are
  // given by option and the registry is the test prefix's.
  test::ScopedEnv systemDir_{"VELMORAN_SYSTEM_DIR", dir_ / "system32"};
  test::ScopedEnv windowsDir_{"VELMORAN_WINDOWS_DIR", dir_ / "windows"};
  test::ScopedEnv registryDir_{"VELMORAN_REGISTRY_DIR", dir_ / "registry"};
  test::ScopedEnv configDir_{"XDG_CONFIG_HOME", dir_ / "config"};
  CMappedFile channel_;
};

}  // namespace vlm::test
