// Sharing modes between openers of one file: the rules Windows applies, kept on both
// builds (on POSIX among the product's own openers).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

struct ShareCase {
  const char* name;
  Access heldAccess;
  Share heldShare;
  Access access;
  Share share;
  int32_t expected;
};

class FileSharing : public ::testing::TestWithParam<ShareCase> {
 protected:
  test::TempDir dir_;
  std::string path_ = dir_ / "store.dat";
};

TEST_P(FileSharing, SecondOpenFollowsTheSharingOfTheFirst) {
  const ShareCase& c = GetParam();
  test::WriteFileBytes(path_, "content");
  File held;
  ASSERT_EQ(OpenFile(path_, c.heldAccess, c.heldShare, Disposition::OpenExisting, held), 0);
  File second;
  EXPECT_EQ(OpenFile(path_, c.access, c.share, Disposition::OpenExisting, second), c.expected);
  EXPECT_EQ(second.IsOpen(), c.expected == 0);
  second.Close();
  held.Close();
  // Once the first is closed, nothing stands in the way.
  EXPECT_EQ(OpenFile(path_, c.access, c.share, Disposition::OpenExisting, second), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, FileSharing,
    ::testing::Values(
        // The store lock: read access, others may only read.
        ShareCase{"LockThenWriter", Access::Read, Share::Read, Access::Write, Share::All, err::PermissionDenied},
        ShareCase{"LockThenReadWriter", Access::Read, Share::Read, Access::ReadWrite, Share::All,
                  err::PermissionDenied},
        ShareCase{"LockThenReader", Access::Read, Share::Read, Access::Read, Share::ReadWrite, 0},
        ShareCase{"LockThenSecondLock", Access::Read, Share::Read, Access::Read, Share::Read, 0},
        ShareCase{"LockThenReaderRefusingReaders", Access::Read, Share::Read, Access::Read, Share::Write,
                  err::PermissionDenied},
        // A writer that lets everybody in.
        ShareCase{"SharedWriterThenWriter", Access::Write, Share::All, Access::Write, Share::All, 0},
        ShareCase{"SharedWriterThenLock", Access::Write, Share::All, Access::Read, Share::Read,
                  err::PermissionDenied},
        ShareCase{"ReaderThenWriterRefusingReaders", Access::Read, Share::All, Access::Write, Share::Write,
                  err::PermissionDenied},
        // An exclusive opener keeps everybody out.
        ShareCase{"ExclusiveThenReader", Access::ReadWrite, Share::None, Access::Read, Share::All,
                  err::PermissionDenied}),
    [](const ::testing::TestParamInfo<ShareCase>& param) { return std::string(param.param.name); });

class FileLockHolder : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(path_, "accounts");
    ASSERT_EQ(OpenFile(path_, Access::Read, Share::Read, Disposition::OpenExisting, lock_), 0);
  }
  test::TempDir dir_;
  std::string path_ = dir_ / "store.dat";
  File lock_;
};

TEST_F(FileLockHolder, RefusesDeletionAndReplacementUntilReleased) {
  EXPECT_EQ(DeleteFile(path_), err::PathFileAccess);
  const std::string replacement = dir_ / "new.dat";
  test::WriteFileBytes(replacement, "other");
  EXPECT_EQ(ReplaceFile(replacement, path_), err::PathFileAccess);
  EXPECT_EQ(test::ReadFileBytes(path_), "accounts");

  lock_.Close();
  EXPECT_EQ(ReplaceFile(replacement, path_), 0);
  EXPECT_EQ(test::ReadFileBytes(path_), "other");
  EXPECT_FALSE(test::PathExists(replacement));
  EXPECT_EQ(DeleteFile(path_), 0);
  EXPECT_FALSE(test::PathExists(path_));
}

TEST_F(FileLockHolder, ARefusedRecreateLeavesTheContent) {
  File writer;
  EXPECT_EQ(OpenFile(path_, Access::Write, Share::All, Disposition::CreateAlways, writer), err::PermissionDenied);
  EXPECT_EQ(OpenFile(path_, Access::Write, Share::All, Disposition::OpenAlways, writer), err::PermissionDenied);
  EXPECT_EQ(test::ReadFileBytes(path_), "accounts");
}

TEST(FileSharingDeletion, AnOpenThatSharesDeletionLetsTheFileBeDeleted) {
  test::TempDir dir;
  const std::string path = dir / "log.txt";
  test::WriteFileBytes(path, "line");
  File reader;
  ASSERT_EQ(OpenFile(path, Access::Read, Share::All, Disposition::OpenExisting, reader), 0);
  EXPECT_EQ(DeleteFile(path), 0);
}

// The system arbitrates on Windows; on POSIX the marks must, so the race is run there often.
#ifdef _WIN32
constexpr int kRaceRounds = 10;
#else
constexpr int kRaceRounds = 200;
#endif

// Each round, the two opens overlap: neither closes before the other has tried. A refused
// open is refused for sharing; the system gives the file to exactly one, the marks of the
// POSIX build to at most one (both may back off), and to one in some round at least.
TEST(FileSharingRace, TwoExclusiveOpenersNeverBothSucceed) {
  test::TempDir dir;
  const std::string path = dir / "contested.dat";
  test::WriteFileBytes(path, "x");
  int roundsWon = 0;
  for (int round = 0; round < kRaceRounds; ++round) {
    std::atomic<int> ready{0};
    int32_t results[2] = {-1, -1};
    auto opener = [&](int32_t& result) {
      ++ready;
      while (ready.load() < 2) std::this_thread::yield();
      File file;
      result = OpenFile(path, Access::ReadWrite, Share::None, Disposition::OpenExisting, file);
      ++ready;
      while (ready.load() < 4) std::this_thread::yield();
    };
    std::thread first(opener, std::ref(results[0]));
    std::thread second(opener, std::ref(results[1]));
    first.join();
    second.join();
    const int won = (results[0] == 0 ? 1 : 0) + (results[1] == 0 ? 1 : 0);
    ASSERT_LE(won, 1) << "round " << round;
    for (const int32_t result : results) {
      if (result != 0) {
        EXPECT_EQ(result, err::PermissionDenied) << "round " << round;
      }
    }
#ifdef _WIN32
    EXPECT_EQ(won, 1) << "round " << round;
#endif
    roundsWon += won;
  }
  EXPECT_GT(roundsWon, 0) << "no opener ever got the file";
}

}  // namespace
}  // namespace vlm::platform
