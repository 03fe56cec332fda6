// Opening files through the shell, with and without waiting for the started program.
#include <gtest/gtest.h>

#include "common/kor_common.h"
#include "platform/process.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace vlm::KorCommon {
namespace {

TEST(LaunchFileOf, AFileTheShellCannotOpenFailsWithoutWaiting) {
  test::TempDir dir;
  for (const bool wait : {false, true}) {
    std::intptr_t owner = 0;
    std::intptr_t result = 0;
    EXPECT_EQ(LaunchFile(dir / "missing.exe", wait, owner, result), -1) << wait;
    EXPECT_EQ(owner, platform::DesktopWindow());
  }
}

// Starts the helper program through the shell; it creates `marker` as its last act (the
// shell passes no arguments, so the marker travels in the environment).
int32_t LaunchPeer(bool wait, const std::string& marker, std::intptr_t& result) {
  test::ScopedEnv mark("VLM_FILE_PEER_MARK", marker);
  std::intptr_t owner = 0;
  return LaunchFile(test::HelperPath("vlm_file_peer"), wait, owner, result);
}

TEST(LaunchFileOf, WaitingReturnsOnlyOnceTheStartedProgramHasEnded) {
  test::TempDir dir;
  std::intptr_t result = 0;
  ASSERT_EQ(LaunchPeer(true, dir / "ran", result), 0);
  EXPECT_NE(result, 0);
  EXPECT_TRUE(test::PathExists(dir / "ran"));
}

TEST(LaunchFileOf, WithoutWaitingASuccessfulStartReportsTheShellsValue) {
  test::TempDir dir;
  std::intptr_t result = 0;
  ASSERT_EQ(LaunchPeer(false, dir / "ran", result), 0);
  EXPECT_GT(result, 32);
  // The program runs on its own; it must still have been started (30 s at most).
  EXPECT_TRUE(test::Eventually([&] { return test::PathExists(dir / "ran"); }, 30000));
}

TEST(IsDevHostOf, TheTestProgramIsNotTheDevelopmentEnvironment) { EXPECT_FALSE(IsDevHost()); }

}  // namespace
}  // namespace vlm::KorCommon
