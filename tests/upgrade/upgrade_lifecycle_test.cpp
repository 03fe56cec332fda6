// The upgrade's lifecycle on an installation of the previous release (package 1.1.0): its
// own configuration, a store with users and a running checker of that release. The built
// upgrade program, run silently, leaves a working product: the new checker holds the store
// again, the users log on with the installed configuration, which is byte for byte what it
// was, and the hook library is the new one. An installation without a configuration gets
// the payload's; one whose configuration the new programs cannot load is refused untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/process_test_support.h"
#include "upgrade_program_run.h"

namespace vlm {
namespace {

using test::Eventually;
using test::ProgramFile;
using test::Text;
namespace boxes = test::upgrade_boxes;
namespace fs = std::filesystem;

// A data key of this installation's own: a store and a configuration that the payload's
// configuration would not open.
constexpr char kOwnDataKey[] = "Lf7Qx2Pa";
constexpr char kHookLibrary[] = "SysHook.dll";

class UpgradeLifecycle : public test::UpgradedInstallation {
 protected:
  UpgradeLifecycle() : UpgradedInstallation(test::HelperPath("vlm_running_program")) {}

  void SetUp() override {
    UpgradedInstallation::SetUp();
    if (HasFatalFailure()) return;
    InstallPreviousRelease();
  }

  // The release 1.1.0: its checker, stand-ins for the other programs, an older hook
  // library, a configuration with its own data key and a store of two users under it.
  void InstallPreviousRelease() {
    // Removed first: mingw's copy_file does not overwrite.
    fs::remove(install_ / ProgramFile("VelmoranCk"));
    fs::copy_file(test::HelperPath("vlm_previous_checker"), install_ / ProgramFile("VelmoranCk"));
    test::WriteFileBytes(Text(install_ / ProgramFile("VelmoranAdm")), "administration program 1.1.0");
    test::WriteFileBytes(Text(install_ / kPackageVersionFile), "1.1.0");
    if (test::PathExists(Text(install_ / kHookLibrary))) {
      // Bytes after the image leave it loadable and make it another file.
      test::WriteFileBytes(Text(install_ / kHookLibrary),
                           test::ReadFileBytes(Text(install_ / kHookLibrary)) + "hook library 1.1.0");
    }
    const std::string configPath = Text(install_ / "Velmoran.cfg");
    std::string text = test::ReadFileBytes(configPath);
    const std::string entry = "DataKey=" + config_.dataKey;
    ASSERT_NE(text.find(entry), std::string::npos);
    text.replace(text.find(entry), entry.size(), std::string("DataKey=") + kOwnDataKey);
    test::WriteFileBytes(configPath, text);
    config_ = LoadProductConfig(configPath);
    users_.reset();
    (void)platform::DeleteFile(storePath_);
    CreateStore();
    ASSERT_EQ(users_->AddUser("lucia", "Segreta22", 2, 0, 90, 0), 0);
    ASSERT_EQ(users_->SaveData(), 0);
    users_.reset();
  }

  // Each user's password opens the store through the installed configuration.
  void ExpectUsersLogOn() {
    const ProductConfig installed = LoadProductConfig(Text(install_ / "Velmoran.cfg"));
    CUsers::Setup setup = StoreSetup();
    setup.config = &installed;
    CUsers users(setup);
    ASSERT_EQ(users.GetData(), 0);
    for (const auto& [name, password] : {std::pair{"mario", "Password1"}, std::pair{"lucia", "Segreta22"}}) {
      const int32_t index = users.FindUser(name, false);
      ASSERT_GT(index, 0) << name;
      users.Index(index);
      EXPECT_TRUE(users.CheckPass(password)) << name;
    }
  }
};

TEST_F(UpgradeLifecycle, SilentUpgradeLeavesAWorkingProductWithItsOwnConfiguration) {
  StartHoldingChecker();
  if (HasFatalFailure()) return;
  const std::string configBefore = test::ReadFileBytes(Text(install_ / "Velmoran.cfg"));
  std::map<std::string, std::string> expected = test::FolderFiles(install_);
  for (const auto& [name, bytes] : test::PayloadFiles()) expected[name] = bytes;

  EXPECT_EQ(runner_.Run(), test::kUpgradeSucceeded);

  EXPECT_EQ(runner_.Boxes(), boxes::Succeeded());
  EXPECT_THAT(test::Differences(test::FolderFiles(install_), expected), ::testing::IsEmpty())
      << "the programs, PackVer.dat and the hook library are replaced";
  EXPECT_TRUE(test::ReadFileBytes(Text(install_ / "Velmoran.cfg")) == configBefore) << "the configuration is kept";
  ExpectNewCheckerHoldsTheStore();
  ExpectUsersLogOn();
}

TEST_F(UpgradeLifecycle, InstallationWithoutConfigurationGetsThePayloads) {
  ASSERT_TRUE(fs::remove(install_ / "Velmoran.cfg"));
  std::map<std::string, std::string> expected = test::FolderFiles(install_);
  for (const auto& [name, bytes] : test::PayloadFiles()) expected[name] = bytes;
  expected["Velmoran.cfg"] = test::ShippedConfiguration();

  EXPECT_EQ(runner_.Run(), test::kUpgradeSucceeded);

  EXPECT_EQ(runner_.Boxes(), boxes::Succeeded());
  EXPECT_THAT(test::Differences(test::FolderFiles(install_), expected), ::testing::IsEmpty());
}

TEST_F(UpgradeLifecycle, ConfigurationTheNewProgramsCannotLoadIsRefusedAndNothingChanges) {
  test::WriteFileBytes(Text(install_ / "Velmoran.cfg"), "DataKey=" + std::string(kOwnDataKey) + "\r\n");
  channel_.SetItem(channel::kGLockCk);
  const std::map<std::string, std::string> before = test::FolderFiles(install_);

  EXPECT_EQ(runner_.Run(), test::kUpgradeRefused);

  EXPECT_EQ(runner_.Boxes(),
            (std::vector<std::string>{
                "VlmUpd\tIl file di configurazione installato (Velmoran.cfg) non \xE8 leggibile o non \xE8 valido. "
                "L'aggiornamento non lo sostituisce, perch\xE9 le sue chiavi aprono gli utenti e i registri gi\xE0 "
                "scritti.\\nAggiornamento non effettuato.\t48"}));
  EXPECT_THAT(test::Differences(test::FolderFiles(install_), before), ::testing::IsEmpty());
  EXPECT_EQ(channel_.Item(), channel::kGLockCk) << "the channel is not touched";
}

}  // namespace
}  // namespace vlm
