#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process_test_support.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vlm::platform {
namespace {

using test::HelperPath;
using test::RunHelper;
using test::StartHelper;
using test::UniqueName;

InstanceClaim Claim(const std::string& name, unique_instance& guard) {
  int32_t error = 0;
  return ClaimSingleInstance(name, guard, error);
}

// Points the helper vlm_proc_args at a report file for the life of the fixture.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { SetEnvironment("VLM_PROC_OUT", report_); }
  void TearDown() override { SetEnvironment("VLM_PROC_OUT", ""); }

  // Lines of the helper's report: the command line, then one argument per line.
  std::vector<std::string> ReportLines() const {
    return test::SplitLines(test::ReadFileBytes(report_), "\n");
  }

  test::TempDir dir_;
  std::string report_ = dir_ / "report.txt";
};

TEST_F(ProcessTest, StartHiddenKeepsEveryArgumentWholeAndReturnsTheExitCode) {
  const std::vector<std::string> args = {"una parola", "", R"(say "hi")", R"(C:\my path\)", R"(a\\"b)", "plain"};
  EXPECT_EQ(RunHelper("vlm_proc_args", args), 10 + static_cast<int64_t>(args.size()));
  const std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), args.size() + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), args);
}

TEST_F(ProcessTest, CommandLineArgsIsTheTextAfterTheProgramName) {
  ASSERT_EQ(RunHelper("vlm_proc_args", {"silent", "a b"}), 12);
#ifdef _WIN32
  EXPECT_EQ(ReportLines().at(0), R"(silent "a b")");
#else
  EXPECT_EQ(ReportLines().at(0), "silent a b");
#endif
  ASSERT_EQ(RunHelper("vlm_proc_args", {}), 10);
  EXPECT_EQ(ReportLines().at(0), "");
}

TEST_F(ProcessTest, StartHiddenOfAMissingProgramFails) {
  unique_process process;
  EXPECT_NE(StartHidden(dir_ / "missing-program", {}, process), 0);
  EXPECT_FALSE(process.valid());
}

TEST_F(ProcessTest, WaitProcessTimesOutOnARunningProcessAndKillEndsIt) {
  const std::string marker = dir_ / "holding";
  const std::string name = UniqueName("vlm-wait");
  const unique_process holder = StartHelper("vlm_proc_instance", {name, marker});
  ASSERT_TRUE(test::WaitForMarker(marker, holder));
  uint32_t exitCode = 0;
  EXPECT_FALSE(WaitProcess(holder, 0, exitCode));
  ASSERT_EQ(ProcessExitCode(holder, exitCode), 0);
  EXPECT_EQ(exitCode, kStillActive);
  ASSERT_TRUE(KillProcess(holder));
  ASSERT_TRUE(WaitProcess(holder, kWaitForever, exitCode));
  EXPECT_NE(exitCode, 0u);
  EXPECT_NE(exitCode, kStillActive);
  unique_instance claim;  // taken and given back: nothing of the killed holder stays behind
  EXPECT_EQ(Claim(name, claim), InstanceClaim::Claimed);
}

TEST_F(ProcessTest, ShellOpenStartsAProgramWithoutArguments) {
  std::intptr_t shellResult = 0;
  ASSERT_EQ(ShellOpen(DesktopWindow(), "Open", HelperPath("vlm_proc_args"), "", dir_.Path(), shellResult), 0);
  EXPECT_GT(shellResult, 32);
  // The started program is on its own: the report shows that it ran.
  unique_process none;
  ASSERT_TRUE(test::WaitForMarker(report_, none));
}

TEST_F(ProcessTest, ShellOpenProcessLetsTheCallerPollForTheExitCode) {
  std::intptr_t result = 0;
  unique_process process;
  ASSERT_EQ(ShellOpenProcess(DesktopWindow(), "open", HelperPath("vlm_proc_args"), result, process), 0);
  EXPECT_NE(result, 0);
  ASSERT_TRUE(process.valid());
  uint32_t exitCode = kStillActive;
  while (exitCode == kStillActive) {
    ASSERT_EQ(ProcessExitCode(process, exitCode), 0);
    PumpEvents();
  }
  EXPECT_EQ(exitCode, 10u);
}

TEST_F(ProcessTest, ShellOpenOfAMissingFileReportsFileNotFound) {
  std::intptr_t shellResult = 0;
  EXPECT_EQ(ShellOpen(DesktopWindow(), "Open", dir_ / "assente.txt", "", "", shellResult), kShellFileNotFound);
  EXPECT_EQ(shellResult, kShellFileNotFound);

  std::intptr_t result = 1;
  unique_process process;
  EXPECT_NE(ShellOpenProcess(DesktopWindow(), "open", dir_ / "assente.txt", result, process), 0);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(process.valid());
}

TEST(ProcessExitCode, AnInvalidProcessNeverReadsAsStillActive) {
  uint32_t exitCode = kStillActive;
  EXPECT_NE(ProcessExitCode(unique_process(), exitCode), 0);
  EXPECT_EQ(exitCode, 0u);
}

#ifndef _WIN32
// True while a child of this process has ended but was not collected.
bool HasZombieChild() {
  siginfo_t info{};
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

TEST(StartedProcesses, NoneIsLeftAsAZombie) {
  // Handles closed while the programs still run, and a program the shell started.
  for (int i = 0; i < 3; ++i) {
    unique_process process = StartHelper("vlm_proc_args", {"x"});
  }
  std::intptr_t shellResult = 0;
  ASSERT_EQ(ShellOpen(0, "open", HelperPath("vlm_proc_args"), "", "", shellResult), 0);
  // They end at once; whoever waits for them must have collected them soon after.
  bool zombie = true;
  for (int i = 0; i < 1000 && zombie; ++i) {
    Sleep(10);
    zombie = HasZombieChild();
  }
  EXPECT_FALSE(zombie);
}
#endif

TEST(SingleInstance, OneClaimPerNameAcrossProcesses) {
  const std::string name = UniqueName("vlm-instance");
  {
    unique_instance guard;
    ASSERT_EQ(Claim(name, guard), InstanceClaim::Claimed);
    unique_instance second;
    EXPECT_EQ(Claim(name, second), InstanceClaim::Running);
    EXPECT_EQ(RunHelper("vlm_proc_instance", {name}), 1);
    EXPECT_EQ(RunHelper("vlm_proc_instance", {UniqueName("vlm-instance-other")}), 0);
  }
  // Released with the guard.
  EXPECT_EQ(RunHelper("vlm_proc_instance", {name}), 0);
}

TEST(SingleInstance, AKilledHolderReleasesItsClaim) {
  const std::string name = UniqueName("vlm-instance");
  test::TempDir dir;
  const std::string marker = dir / "claimed";
  const unique_process holder = StartHelper("vlm_proc_instance", {name, marker});
  ASSERT_TRUE(test::WaitForMarker(marker, holder));
  unique_instance guard;
  EXPECT_EQ(Claim(name, guard), InstanceClaim::Running);
  ASSERT_TRUE(KillProcess(holder));
  uint32_t exitCode = 0;
  ASSERT_TRUE(WaitProcess(holder, kWaitForever, exitCode));
  EXPECT_EQ(Claim(name, guard), InstanceClaim::Claimed);
}

// A name held beside others, or claimed, is seen running until its last holder has gone,
// killed or not; asking takes nothing from a holder and leaves nothing behind.
TEST(SingleInstance, AHeldOrClaimedNameIsSeenRunningUntilTheLastHolderHasGone) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "held" : "claimed");
    const std::string name = UniqueName("vlm-holder");
    EXPECT_FALSE(InstanceRunning(name));
    test::TempDir dir;
    const std::string marker = dir / "held";
    std::vector<std::string> args = {name, marker};
    if (shared) args.emplace_back("shared");
    const unique_process holder = StartHelper("vlm_proc_instance", args);
    ASSERT_TRUE(test::WaitForMarker(marker, holder));
    EXPECT_TRUE(InstanceRunning(name));
    unique_instance mine;
    // A holder never refuses another; a claim refuses every other, also after being asked.
    EXPECT_EQ(shared ? HoldInstance(name, mine) : Claim(name, mine) == InstanceClaim::Claimed, shared);
    ASSERT_TRUE(KillProcess(holder));
    uint32_t exitCode = 0;
    ASSERT_TRUE(WaitProcess(holder, kWaitForever, exitCode));
    EXPECT_EQ(InstanceRunning(name), shared) << "while this process still holds it";
    mine.reset();
    EXPECT_FALSE(InstanceRunning(name));
    EXPECT_EQ(Claim(name, mine), InstanceClaim::Claimed);
  }
}

TEST(PumpEvents, RunsTheInstalledPumpUntilItIsRemoved) {
  int runs = 0;
  SetEventPump([&runs] { ++runs; });
  PumpEvents();
  PumpEvents();
  SetEventPump({});
  PumpEvents();
  EXPECT_EQ(runs, 2);
}

TEST(ModulePath, IsTheRunningProgramFile) {
  const std::string path = ModulePath();
  EXPECT_NE(path.find("vlm_test_platform"), std::string::npos) << path;
  EXPECT_TRUE(test::PathExists(path));
}

}  // namespace
}  // namespace vlm::platform
