// The store lock between real processes: the helper vlm_file_peer is the other program.
#include <gtest/gtest.h>

#include <string>

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/process_test_support.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

// Members initialize in declaration order, so dir_ exists before store_ builds its path from it.
// SetUp gives the store its content before each test.
class StoreLockAcrossProcesses : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteFileBytes(store_, "accounts"); }
  test::TempDir dir_;
  std::string store_ = dir_ / "store.dat";
};

TEST_F(StoreLockAcrossProcesses, AnotherProgramsLockRefusesWritingAndDeletionUntilItEnds) {
  const std::string ready = dir_ / "ready";
  const std::string stop = dir_ / "stop";
  const unique_process holder = test::StartHelper("vlm_file_peer", {"hold", store_, ready, stop});
  // The ready marker is created only after the helper has opened the store, so the checks below
  // run while its lock is held.
  ASSERT_TRUE(test::WaitForMarker(ready, holder));

  File file;
  // Any write access is refused with PermissionDenied while the other process holds the store,
  // even with OpenAlways. Deletion is refused with PathFileAccess instead.
  EXPECT_EQ(OpenFile(store_, Access::Write, Share::All, Disposition::OpenExisting, file), err::PermissionDenied);
  EXPECT_EQ(OpenFile(store_, Access::ReadWrite, Share::ReadWrite, Disposition::OpenAlways, file),
            err::PermissionDenied);
  EXPECT_EQ(DeleteFile(store_), err::PathFileAccess);
  // Reading alongside the lock is allowed.
  ASSERT_EQ(OpenFile(store_, Access::Read, Share::ReadWrite, Disposition::OpenExisting, file), 0);
  file.Close();

  // Creating the stop marker ends the helper's waiting loop. Its exit code 0 shows that its open
  // had succeeded.
  test::WriteFileBytes(stop, "");
  uint32_t exitCode = 1;
  ASSERT_TRUE(WaitProcess(holder, 30000, exitCode));
  EXPECT_EQ(exitCode, 0u);

  // Once the holder has ended, writing and deleting both succeed.
  ASSERT_EQ(OpenFile(store_, Access::Write, Share::All, Disposition::OpenExisting, file), 0);
  file.Close();
  EXPECT_EQ(DeleteFile(store_), 0);
}

TEST_F(StoreLockAcrossProcesses, OurLockRefusesAnotherProgram) {
  File lock;
  ASSERT_EQ(OpenFile(store_, Access::Read, Share::Read, Disposition::OpenExisting, lock), 0);
  // The helper's exit code is the error number of its own open or delete, so the refusal seen by
  // the other process is compared directly.
  EXPECT_EQ(test::RunHelper("vlm_file_peer", {"write", store_}), err::PermissionDenied);
  EXPECT_EQ(test::RunHelper("vlm_file_peer", {"delete", store_}), err::PathFileAccess);
  lock.Close();
  EXPECT_EQ(test::RunHelper("vlm_file_peer", {"write", store_}), 0);
  EXPECT_EQ(test::RunHelper("vlm_file_peer", {"delete", store_}), 0);
  EXPECT_FALSE(test::PathExists(store_));
}

}  // namespace
}  // namespace vlm::platform
