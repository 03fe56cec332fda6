// Opening, reading, writing and sizing files, and the error numbers of failures.
#include <gtest/gtest.h>

#include <vector>

#include "common/ansi.h"
#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

class FileIo : public ::testing::Test {
 protected:
  static std::string ReadAll(File& file) {
    std::vector<uint8_t> buffer(256);
    size_t got = 0;
    EXPECT_EQ(file.Read(buffer, got), 0);
    return FromBytes(std::span(buffer.data(), got));
  }
  test::TempDir dir_;
};

TEST_F(FileIo, OpenFailuresGiveTheirRunTimeNumbers) {
  const std::string readOnly = dir_ / "ro.txt";
  test::WriteFileBytes(readOnly, "keep");
  ASSERT_EQ(SetAttributes(readOnly, attr::ReadOnly), 0);
  ASSERT_EQ(CreateFolder(dir_ / "folder"), 0);

  struct Case {
    std::string path;
    Access access;
    Disposition disposition;
    int32_t expected;
  };
  const Case cases[] = {
      {dir_ / "missing.txt", Access::Read, Disposition::OpenExisting, err::FileNotFound},
      {dir_ / "no/such/folder.txt", Access::Write, Disposition::OpenAlways, err::PathNotFound},
      {readOnly, Access::Write, Disposition::OpenExisting, err::PathFileAccess},
      {readOnly, Access::ReadWrite, Disposition::CreateAlways, err::PathFileAccess},
      {dir_ / "folder", Access::Read, Disposition::OpenExisting, err::PathFileAccess},
      {readOnly, Access::Read, Disposition::OpenExisting, 0},
  };
  for (const Case& c : cases) {
    File file;
    EXPECT_EQ(OpenFile(c.path, c.access, Share::All, c.disposition, file), c.expected) << c.path;
    EXPECT_EQ(file.IsOpen(), c.expected == 0) << c.path;
  }
  EXPECT_EQ(test::ReadFileBytes(readOnly), "keep");
}

TEST_F(FileIo, WritesReadsSeeksAndTruncates) {
  const std::string path = dir_ / "data.bin";
  File file;
  ASSERT_EQ(OpenFile(path, Access::ReadWrite, Share::None, Disposition::CreateAlways, file), 0);
  ASSERT_EQ(file.Write(ToBytes("0123456789")), 0);
  int64_t length = 0;
  ASSERT_EQ(file.Length(length), 0);
  EXPECT_EQ(length, 10);

  ASSERT_EQ(file.Seek(4), 0);
  EXPECT_EQ(ReadAll(file), "456789");
  ASSERT_EQ(file.Seek(2), 0);
  ASSERT_EQ(file.Write(ToBytes("ab")), 0);
  ASSERT_EQ(file.Truncate(), 0);
  ASSERT_EQ(file.SeekToEnd(), 0);
  ASSERT_EQ(file.Write(ToBytes("!")), 0);
  ASSERT_EQ(file.Flush(), 0);

  std::vector<uint8_t> whole(5);
  ASSERT_EQ(file.Seek(0), 0);
  ASSERT_EQ(file.ReadExact(whole), 0);
  EXPECT_EQ(FromBytes(whole), "01ab!");
  std::vector<uint8_t> beyond(1);
  EXPECT_EQ(file.ReadExact(beyond), err::InputPastEnd);
  EXPECT_EQ(file.Seek(-1), err::InvalidCall);
  file.Close();
  ASSERT_EQ(FileLength(path, length), 0);
  EXPECT_EQ(length, 5);
}

TEST_F(FileIo, DispositionsKeepCreateOrCut) {
  const std::string path = dir_ / "d.txt";
  File file;
  EXPECT_EQ(OpenFile(path, Access::Write, Share::All, Disposition::OpenExisting, file), err::FileNotFound);
  ASSERT_EQ(OpenFile(path, Access::Write, Share::All, Disposition::OpenAlways, file), 0);
  ASSERT_EQ(file.Write(ToBytes("first")), 0);
  file.Close();

  ASSERT_EQ(OpenFile(path, Access::ReadWrite, Share::All, Disposition::OpenAlways, file), 0);
  EXPECT_EQ(ReadAll(file), "first");
  file.Close();

  ASSERT_EQ(OpenFile(path, Access::ReadWrite, Share::All, Disposition::CreateAlways, file), 0);
  EXPECT_EQ(ReadAll(file), "");
}

TEST_F(FileIo, AWriteOnlyHandleDoesNotRead) {
  const std::string path = dir_ / "w.txt";
  test::WriteFileBytes(path, "hidden");
  File file;
  ASSERT_EQ(OpenFile(path, Access::Write, Share::All, Disposition::OpenExisting, file), 0);
  std::vector<uint8_t> buffer(8);
  size_t got = 0;
  EXPECT_NE(file.Read(buffer, got), 0);
  EXPECT_EQ(got, 0u);
}

TEST_F(FileIo, AClosedFileReportsABadFileNumber) {
  File file;
  std::vector<uint8_t> buffer(1);
  size_t got = 0;
  EXPECT_EQ(file.Read(buffer, got), err::BadFileName);
  EXPECT_EQ(file.Write(buffer), err::BadFileName);
}

TEST_F(FileIo, DeletingAndReplacingMissingOrReadOnlyFilesFails) {
  const std::string readOnly = dir_ / "ro.txt";
  test::WriteFileBytes(readOnly, "keep");
  ASSERT_EQ(SetAttributes(readOnly, attr::ReadOnly), 0);
  const std::string source = dir_ / "src.txt";
  test::WriteFileBytes(source, "new");

  EXPECT_EQ(DeleteFile(dir_ / "missing.txt"), err::FileNotFound);
  EXPECT_EQ(DeleteFile(readOnly), err::PathFileAccess);
  EXPECT_EQ(ReplaceFile(source, readOnly), err::PathFileAccess);
  EXPECT_EQ(ReplaceFile(dir_ / "missing.txt", dir_ / "target.txt"), err::FileNotFound);
  EXPECT_EQ(test::ReadFileBytes(readOnly), "keep");
  // A missing target is simply created.
  EXPECT_EQ(ReplaceFile(source, dir_ / "target.txt"), 0);
  EXPECT_EQ(test::ReadFileBytes(dir_ / "target.txt"), "new");
}

TEST_F(FileIo, FoldersAreCreatedAndRemovedOnlyWhenEmpty) {
  const std::string folder = dir_ / "f";
  ASSERT_EQ(CreateFolder(folder), 0);
  EXPECT_EQ(CreateFolder(folder), err::PathFileAccess);
  test::WriteFileBytes(dir_ / "f/inside.txt", "x");
  EXPECT_EQ(RemoveFolder(folder), err::PathFileAccess);
  ASSERT_EQ(DeleteFile(dir_ / "f/inside.txt"), 0);
  EXPECT_EQ(RemoveFolder(folder), 0);
  EXPECT_EQ(CreateFolder(dir_ / "no/such"), err::PathNotFound);
}

}  // namespace
}  // namespace vlm::platform
