// The channel between two real processes: the helper vlm_chan_peer is the other program.
#include <gtest/gtest.h>

#include <string>

#include "common/channel.h"
#include "common/mapped_file.h"
#include "platform/process.h"
#include "platform/process_test_support.h"
#include "support/test_support.h"

namespace vlm {
namespace {

using test::RunHelper;

// A unique channel name per test keeps parallel runs from sharing one block; `dir_` holds the
// files the helper writes back.
class ChannelAcrossProcesses : public ::testing::Test {
 protected:
  std::string name_ = test::UniqueName("vlm-chan");
  test::TempDir dir_;
};

TEST_F(ChannelAcrossProcesses, AValueWrittenByAnotherProgramIsRead) {
  CMappedFile channel;
  ASSERT_EQ(channel.Create(name_), 0);
  ASSERT_EQ(RunHelper("vlm_chan_peer", {"write", name_, channel::kUnlockPlease}), 0);
  EXPECT_EQ(channel.Item(), "Unlock-Please");
}

TEST_F(ChannelAcrossProcesses, AnotherProgramReadsTheValueWritten) {
  CMappedFile channel;
  ASSERT_EQ(channel.Create(name_), 0);
  channel.SetItem(channel::kShutCk);
  const std::string out = dir_ / "read.txt";
  ASSERT_EQ(RunHelper("vlm_chan_peer", {"read", name_, out}), 0);
  // The helper writes what it read into `out`, and that is how the value crosses back to the test.
  EXPECT_EQ(test::ReadFileBytes(out), "ShutCk");
}

// The block lasts only while some process has it open: once the test's object is destroyed and the
// helper has exited, a fresh open reads "".
TEST_F(ChannelAcrossProcesses, WhenBothHaveClosedItANewOpenReadsEmpty) {
  {
    CMappedFile channel;
    ASSERT_EQ(channel.Create(name_), 0);
    ASSERT_EQ(RunHelper("vlm_chan_peer", {"write", name_, channel::kGLockCk}), 0);
    ASSERT_EQ(channel.Item(), "GLockCk");
  }
  const std::string out = dir_ / "read.txt";
  ASSERT_EQ(RunHelper("vlm_chan_peer", {"read", name_, out}), 0);
  EXPECT_EQ(test::ReadFileBytes(out), "");
  // The peer alone: its value went with it.
  ASSERT_EQ(RunHelper("vlm_chan_peer", {"write", name_, channel::kFree}), 0);
  CMappedFile again;
  ASSERT_EQ(again.Create(name_), 0);
  EXPECT_EQ(again.Item(), "");
}

// The holder writes the marker once its value is in place; after it is killed and its end is
// confirmed, a new open finds nothing left behind.
TEST_F(ChannelAcrossProcesses, AKilledHolderLeavesNoStaleValue) {
  const std::string marker = dir_ / "holding";
  const platform::unique_process holder =
      test::StartHelper("vlm_chan_peer", {"hold", name_, channel::kLockPlease, marker});
  ASSERT_TRUE(test::WaitForMarker(marker, holder));
  {
    CMappedFile channel;  // while the holder lives, its value is there
    ASSERT_EQ(channel.Create(name_), 0);
    EXPECT_EQ(channel.Item(), "Lock-Please");
  }
  ASSERT_TRUE(platform::KillProcess(holder));
  uint32_t exitCode = 0;
  ASSERT_TRUE(platform::WaitProcess(holder, platform::kWaitForever, exitCode));
  CMappedFile channel;
  ASSERT_EQ(channel.Create(name_), 0);
  EXPECT_EQ(channel.Item(), "");
}

}  // namespace
}  // namespace vlm
