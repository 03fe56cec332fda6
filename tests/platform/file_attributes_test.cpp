// File attributes as the directory search reports and takes them.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

// Runs once for each attribute mask listed below.
class FileAttributes : public ::testing::TestWithParam<uint32_t> {
 protected:
  // gtest makes a new fixture for every parameter, so each run gets its own empty temporary
  // folder.
  test::TempDir dir_;
};

TEST_P(FileAttributes, RoundTrip) {
  const std::string path = dir_ / "file.txt";
  test::WriteFileBytes(path, "x");
  ASSERT_EQ(SetAttributes(path, GetParam()), 0);
  // The value is seeded with set bits, so a call that reports success without writing it fails the
  // comparison.
  uint32_t attributes = 0xFFFF;
  ASSERT_EQ(GetAttributes(path, attributes), 0);
  // Some Windows file systems keep the archive bit on every file.
  EXPECT_EQ(attributes & ~attr::Archive, GetParam() & ~attr::Archive);
#ifndef _WIN32
  // The POSIX build keeps exactly the bits it was given, the archive bit included.
  EXPECT_EQ(attributes, GetParam());
#endif
}

// Each bit on its own, plus all four together, so that bits stored side by side do not disturb one
// another.
INSTANTIATE_TEST_SUITE_P(Bits, FileAttributes,
                         ::testing::Values(attr::Normal, attr::ReadOnly, attr::Hidden, attr::System, attr::Archive,
                                           attr::ReadOnly | attr::Hidden | attr::System | attr::Archive));

TEST(FileAttributesOf, FoldersAndMissingEntries) {
  test::TempDir dir;
  const std::string folder = dir / "sub";
  ASSERT_EQ(CreateFolder(folder), 0);
  uint32_t attributes = 0;
  ASSERT_EQ(GetAttributes(folder, attributes), 0);
  // A new folder reports Directory but neither Hidden nor ReadOnly. Setting Hidden afterwards
  // keeps the Directory bit.
  EXPECT_EQ(attributes & (attr::Directory | attr::Hidden | attr::ReadOnly), attr::Directory);
  ASSERT_EQ(SetAttributes(folder, attr::Hidden), 0);
  ASSERT_EQ(GetAttributes(folder, attributes), 0);
  EXPECT_EQ(attributes & (attr::Directory | attr::Hidden), attr::Directory | attr::Hidden);

  // Both calls report err::FileNotFound for a missing entry rather than returning a zero value.
  EXPECT_EQ(GetAttributes(dir / "missing", attributes), err::FileNotFound);
  EXPECT_EQ(SetAttributes(dir / "missing", attr::Hidden), err::FileNotFound);
}

TEST(FileAttributesOf, ClearingReadOnlyMakesTheFileWritableAgain) {
  test::TempDir dir;
  const std::string path = dir / "ro.txt";
  test::WriteFileBytes(path, "x");
  ASSERT_EQ(SetAttributes(path, attr::ReadOnly | attr::Hidden), 0);
  File file;
  // While ReadOnly is set, opening for writing fails with err::PathFileAccess. Setting Normal
  // clears it and the same open succeeds.
  EXPECT_EQ(OpenFile(path, Access::Write, Share::All, Disposition::OpenExisting, file), err::PathFileAccess);
  ASSERT_EQ(SetAttributes(path, attr::Normal), 0);
  EXPECT_EQ(OpenFile(path, Access::Write, Share::All, Disposition::OpenExisting, file), 0);
}

#ifndef _WIN32
TEST(FileAttributesOf, ADotNameIsHiddenOnPosix) {
  test::TempDir dir;
  const std::string path = dir / ".profile";
  test::WriteFileBytes(path, "x");
  uint32_t attributes = 0;
  ASSERT_EQ(GetAttributes(path, attributes), 0);
  // A name starting with a dot reports Hidden without it ever being set.
  EXPECT_NE(attributes & attr::Hidden, 0u);
  // A file never given attributes reads like a new Windows file.
  const std::string plain = dir / "plain.txt";
  test::WriteFileBytes(plain, "x");
  ASSERT_EQ(GetAttributes(plain, attributes), 0);
  // Exactly Archive, with no other bit.
  EXPECT_EQ(attributes, attr::Archive);
}

// The execute right is added only to the classes that can already read: 0644 becomes 0755 and 0640
// becomes 0750. A file counts as a program only by a full ELF header start or a "#!" line. Text, a
// short ELF start and an empty file stay unchanged, and the call still returns Ok for them.
TEST(FileAttributesOf, OnlyProgramsGetTheRunRightOfTheClassesThatMayRead) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    mode_t before;
    mode_t after;
  };
  const Case cases[] = {
      {"elf", std::string("\x7F" "ELF\x02\x01", 6), 0644, 0755},
      {"script", "#!/bin/sh\n", 0640, 0750},
      {"text", "1.4.4", 0644, 0644},
      {"elf-short", "\x7F" "EL", 0644, 0644},
      {"empty", "", 0600, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    test::WriteFileBytes(path, c.bytes);
    ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
    EXPECT_EQ(AllowRunningIfProgram(path), err::Ok);
    // The stat buffer is zero-initialized before stat fills it.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file type bits.
    EXPECT_EQ(st.st_mode & 07777, c.after);
  }
  // A missing file gives err::FileNotFound instead of Ok.
  EXPECT_EQ(AllowRunningIfProgram(dir / "missing"), err::FileNotFound);
}
#endif

}  // namespace
}  // namespace vlm::platform
