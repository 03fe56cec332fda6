// The built upgrade program over an installation whose real checker runs and holds the
// user store: the upgrade ends it through the command channel, replaces the programs and
// starts the new checker, which takes the store again, also when the install fails on a
// logon program that runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/error_numbers.h"
#include "platform/process_test_support.h"
#include "upgrade_program_run.h"

namespace vlm {
namespace {

using test::Eventually;
using test::ProgramFile;
using test::Text;
namespace boxes = test::upgrade_boxes;
namespace fs = std::filesystem;

// The product at version 1.2.0 with the running-program helper as its logon program, so
// that it differs from the logon program the upgrade carries and can be started to hold
// its file.
class UpgradeWithChecker : public test::UpgradedInstallation {
 protected:
  UpgradeWithChecker() : UpgradedInstallation(test::HelperPath("vlm_running_program")) {}

  void SetUp() override {
    UpgradedInstallation::SetUp();
    if (HasFatalFailure()) return;
    test::WriteFileBytes(Text(install_ / kPackageVersionFile), "1.2.0");
  }
};

TEST_F(UpgradeWithChecker, EndsTheCheckerReplacesTheProgramsAndStartsTheNewChecker) {
  StartHoldingChecker();
  std::map<std::string, std::string> expected = test::FolderFiles(install_);
  for (const auto& [name, bytes] : test::PayloadFiles()) expected[name] = bytes;

  EXPECT_EQ(runner_.Run(), test::kUpgradeSucceeded);

  EXPECT_EQ(runner_.Boxes(), boxes::Succeeded());
  EXPECT_THAT(test::Differences(test::FolderFiles(install_), expected), ::testing::IsEmpty());
  ExpectNewCheckerHoldsTheStore();
}

TEST_F(UpgradeWithChecker, LogonProgramInUseChangesNothingAndTheCheckerIsStartedAgain) {
  const fs::path logon = install_ / ProgramFile("Velmoran");
  platform::unique_process running;
  const test::EndsWithTest endRunning{running};
  ASSERT_EQ(platform::StartHidden(Text(logon), {dir_ / "ready", dir_ / "release"}, running), 0);
  ASSERT_TRUE(test::WaitForMarker(dir_ / "ready", running));
  StartHoldingChecker();
  const std::map<std::string, std::string> before = test::FolderFiles(install_);

  EXPECT_EQ(runner_.Run(), test::kUpgradeFailed);

  EXPECT_EQ(runner_.Boxes(),
            boxes::Failed("Autorizzazione negata\r\nNessun file dell'installazione \xE8 stato modificato."));
  EXPECT_THAT(test::Differences(test::FolderFiles(install_), before), ::testing::IsEmpty())
      << "the logon program in use is found before any file is replaced";
  ExpectNewCheckerHoldsTheStore();

  test::WriteFileBytes(dir_ / "release", "");
  uint32_t exitCode = 1;
  EXPECT_TRUE(platform::WaitProcess(running, 60000, exitCode));
  EXPECT_EQ(exitCode, 0U);
}

}  // namespace
}  // namespace vlm
