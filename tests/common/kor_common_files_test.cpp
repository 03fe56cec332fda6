// Whether files and folders exist, making folder paths, deleting and wiping files.
#include <gtest/gtest.h>

#include <vector>

#include "common/ansi.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"
#include "common/kor_common_test_support.h"
#include "support/test_support.h"

namespace vlm::KorCommon {
namespace {

using platform::attr::Hidden;
using platform::attr::ReadOnly;
using platform::attr::System;

class KorCommonFiles : public test::FolderFixture {
 protected:
  // A reader that lets the file be written and deleted under it.
  platform::File Watch(const std::string& name) {
    platform::File watcher;
    EXPECT_EQ(platform::OpenFile(dir_ / name, platform::Access::Read, platform::Share::All,
                                 platform::Disposition::OpenExisting, watcher),
              0);
    return watcher;
  }
  // Reads the whole file through the watcher.
  static std::string ReadThrough(platform::File& file) {
    int64_t length = 0;
    EXPECT_EQ(file.Length(length), 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    EXPECT_EQ(file.Seek(0), 0);
    EXPECT_EQ(file.ReadExact(bytes), 0);
    return FromBytes(bytes);
  }
};

TEST_F(KorCommonFiles, FileExistsCountsHiddenAndSystemFilesButNotFolders) {
  Make("plain.txt", "x");
  Make("hidden.txt", "x", Hidden);
  Make("system.txt", "x", System | Hidden | ReadOnly);
  MakeFolder("folder");
  const std::pair<std::string, bool> cases[] = {
      {dir_ / "plain.txt", true},   {dir_ / "hidden.txt", true}, {dir_ / "system.txt", true},
      {dir_ / "*.txt", true},       {dir_ / "missing.txt", false}, {dir_ / "folder", false},
      {dir_ / "no/such/file", false}, {"", false},                {"   ", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(FileExists(path), expected) << "'" << path << "'";
}

TEST_F(KorCommonFiles, DirMissingTellsFoundMissingAndFailedSearches) {
  MakeFolder("folder");
  MakeFolder("hidden", Hidden);
  const std::pair<std::string, int32_t> cases[] = {
      {dir_ / "folder", 0}, {dir_ / "hidden", 0}, {dir_ / "missing", 1}, {dir_ / "no/such", 1}, {"", 2},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(DirMissing(path), expected) << "'" << path << "'";
}

TEST_F(KorCommonFiles, MakePathCreatesEveryMissingFolder) {
  EXPECT_EQ(MakePath(dir_ / "A/B/C"), 0);
  for (const char* made : {"A", "A/B", "A/B/C"}) EXPECT_EQ(DirMissing(dir_ / made), 0) << made;
  // Again, and with the trailing separator: nothing to do.
  EXPECT_EQ(MakePath(dir_ / "A/B/C/"), 0);
  // Hidden and read-only folders on the way are taken as they are.
  MakeFolder("H", Hidden);
  EXPECT_EQ(MakePath(dir_ / "H/D"), 0);
  EXPECT_EQ(DirMissing(dir_ / "H/D"), 0);
}

TEST_F(KorCommonFiles, MakePathStopsAtTheFirstFailure) {
  Make("file.txt", "x");
  EXPECT_NE(MakePath(dir_ / "file.txt/sub/deeper"), 0);
  EXPECT_NE(DirMissing(dir_ / "file.txt/sub"), 0);
}

TEST_F(KorCommonFiles, KillFileDeletesAndClearsReadOnlyOnlyWhenAsked) {
  Make("plain.txt", "x");
  Make("locked.txt", "x", ReadOnly | Hidden);
  EXPECT_EQ(KillFile(dir_ / "plain.txt", false), 0);
  EXPECT_FALSE(test::PathExists(dir_ / "plain.txt"));
  EXPECT_EQ(KillFile(dir_ / "locked.txt", false), err::PathFileAccess);
  EXPECT_TRUE(test::PathExists(dir_ / "locked.txt"));
  EXPECT_EQ(KillFile(dir_ / "locked.txt", true), 0);
  EXPECT_FALSE(test::PathExists(dir_ / "locked.txt"));
  EXPECT_EQ(KillFile(dir_ / "missing.txt", false), err::FileNotFound);
  EXPECT_EQ(KillFile(dir_ / "missing.txt", true), err::FileNotFound);
}

TEST_F(KorCommonFiles, WipeFileZeroesTheWholeContentInPlaceThenDeletes) {
  const std::string secret = "password history";
  Make("store.dat", secret);
  platform::File watcher = Watch("store.dat");
  EXPECT_EQ(WipeFile(dir_ / "store.dat", false, 1), 0);
  // The same bytes on the disk, each one now zero.
  EXPECT_EQ(ReadThrough(watcher), std::string(secret.size(), '\0'));
  // Windows removes the name only once the last handle is closed.
  watcher.Close();
  EXPECT_FALSE(FileExists(dir_ / "store.dat"));
}

TEST_F(KorCommonFiles, WipeFileWithNoPassesOnlyDeletes) {
  Make("store.dat", "keep");
  platform::File watcher = Watch("store.dat");
  EXPECT_EQ(WipeFile(dir_ / "store.dat", false, 0), 0);
  EXPECT_EQ(ReadThrough(watcher), "keep");
}

TEST_F(KorCommonFiles, WipeFileRefusesReadOnlyAndMissingFiles) {
  Make("locked.dat", "secret", ReadOnly);
  EXPECT_EQ(WipeFile(dir_ / "locked.dat", false, 1), err::PathFileAccess);
  EXPECT_EQ(test::ReadFileBytes(dir_ / "locked.dat"), "secret");
  EXPECT_EQ(WipeFile(dir_ / "locked.dat", true, 3), 0);
  EXPECT_FALSE(test::PathExists(dir_ / "locked.dat"));
  EXPECT_EQ(WipeFile(dir_ / "missing.dat", false, 1), err::FileNotFound);
}

TEST_F(KorCommonFiles, WipeFileOfALockedStoreLeavesItWhole) {
  Make("store.dat", "accounts");
  platform::File lock;
  ASSERT_EQ(platform::OpenFile(dir_ / "store.dat", platform::Access::Read, platform::Share::Read,
                               platform::Disposition::OpenExisting, lock),
            0);
  EXPECT_EQ(WipeFile(dir_ / "store.dat", false, 1), err::PermissionDenied);
  EXPECT_EQ(KillFile(dir_ / "store.dat", false), err::PathFileAccess);
  EXPECT_EQ(test::ReadFileBytes(dir_ / "store.dat"), "accounts");
}

}  // namespace
}  // namespace vlm::KorCommon
