// Opening, reading, writing and sizing files, and the error numbers of failures.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <vector>

#include "common/ansi.h"
#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

class FileIo : public ::testing::Test {
 protected:
  // The read starts at the file's current position and is a single Read into 256 bytes. Only the
  // bytes actually got are turned back into text, so longer content would be cut off.
  static std::string ReadAll(File& file) {
    std::vector<uint8_t> buffer(256);
    size_t got = 0;
    EXPECT_EQ(file.Read(buffer, got), 0);
    return FromBytes(std::span(buffer.data(), got));
  }
  test::TempDir dir_;
};

// A missing file gives FileNotFound, while a missing folder in the path gives PathNotFound even
// with OpenAlways. A read-only file refuses any write access, CreateAlways included, and opening a
// folder gives PathFileAccess.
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
  // The refused CreateAlways on the read-only file must not have emptied it.
  EXPECT_EQ(test::ReadFileBytes(readOnly), "keep");
}

// Traced: "0123456789" has length 10. After Seek(2) and writing "ab", the content is "01ab456789"
// with the position at 4. Truncate cuts there to "01ab", and the "!" written at the end gives
// "01ab!", length 5.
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
  // ReadExact at the end gives InputPastEnd rather than a short read, and a negative seek is
  // refused with InvalidCall.
  EXPECT_EQ(file.ReadExact(beyond), err::InputPastEnd);
  EXPECT_EQ(file.Seek(-1), err::InvalidCall);
  file.Close();
  // FileLength here works by path, after the handle is closed.
  ASSERT_EQ(FileLength(path, length), 0);
  EXPECT_EQ(length, 5);
}

// OpenExisting fails on a missing file, OpenAlways creates it or keeps its content, and
// CreateAlways opens it empty.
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

// A handle opened with Access::Write refuses Read and reports zero bytes got.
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

// A File that was never opened answers Read and Write with BadFileName.
TEST_F(FileIo, AClosedFileReportsABadFileNumber) {
  File file;
  std::vector<uint8_t> buffer(1);
  size_t got = 0;
  EXPECT_EQ(file.Read(buffer, got), err::BadFileName);
  EXPECT_EQ(file.Write(buffer), err::BadFileName);
}

// A missing source or target to delete gives FileNotFound, and a read-only one gives
// PathFileAccess. A refused replace leaves the read-only target's content as it was.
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

// A mapped file: what is written in the view is the file's content, read back by an
// ordinary read once the view is gone; an empty file has nothing to map.
TEST_F(FileIo, AWholeFileMappedIsWrittenInPlace) {
  const std::string path = dir_ / "mapped.bin";
  File file;
  ASSERT_EQ(OpenFile(path, Access::ReadWrite, Share::Read, Disposition::CreateAlways, file), 0);
  unique_file_view view;
  // A mapping of the empty, newly created file is refused with InvalidCall and leaves the view
  // invalid.
  EXPECT_EQ(file.MapWhole(view), err::InvalidCall);
  EXPECT_FALSE(view.valid());
  ASSERT_EQ(file.Write(ToBytes("abcdefgh")), 0);
  ASSERT_EQ(file.MapWhole(view), 0);
  ASSERT_EQ(view.get().size, 8u);
  EXPECT_EQ(FromBytes(std::span(view.get().data, 3)), "abc");
  // Subtracting 32 from each byte turns the lowercase ASCII letters into uppercase, changing the
  // file through the view alone.
  for (size_t i = 0; i < view.get().size; ++i) view.get().data[i] = static_cast<uint8_t>(view.get().data[i] - 32);
  // The view is released before the file is closed and read back through a separate read.
  view.reset();
  file.Close();
  EXPECT_EQ(test::ReadFileBytes(path), "ABCDEFGH");
}

// An append is one whole write at the end, into a file it creates when missing; it follows
// the sharing of the others' opens and the read-only attribute like an open for writing.
TEST_F(FileIo, AnAppendAddsAtTheEndUnlessRefused) {
  const std::string path = dir_ / "giorno.txt";
  // OwnerOnly is expected to create the file with mode 0600 on POSIX, which the stat below checks.
  ASSERT_EQ(AppendToFile(path, ToBytes("uno\r\n"), Visibility::OwnerOnly), 0);
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  {
    // Another writer whose position is at the start: the append still goes to the end.
    File writer;
    ASSERT_EQ(OpenFile(path, Access::Write, Share::ReadWrite, Disposition::OpenExisting, writer), 0);
    EXPECT_EQ(AppendToFile(path, ToBytes("due\r\n")), 0);
    // A reader that shares read and write does not stop the append either.
    File reader;
    ASSERT_EQ(OpenFile(path, Access::Read, Share::ReadWrite, Disposition::OpenExisting, reader), 0);
    EXPECT_EQ(AppendToFile(path, ToBytes("tre\r\n")), 0);
  }
  EXPECT_EQ(test::ReadFileBytes(path), "uno\r\ndue\r\ntre\r\n");

  // A holder that lets others only read (Share::Read), or nothing at all (Share::None), makes the
  // append fail with PermissionDenied and write nothing.
  for (const Share denying : {Share::Read, Share::None}) {
    File holder;
    ASSERT_EQ(OpenFile(path, Access::Read, denying, Disposition::OpenExisting, holder), 0);
    EXPECT_EQ(AppendToFile(path, ToBytes("persa\r\n")), err::PermissionDenied) << static_cast<int>(denying);
  }
  EXPECT_EQ(test::ReadFileBytes(path), "uno\r\ndue\r\ntre\r\n");

  ASSERT_EQ(SetAttributes(path, attr::ReadOnly), 0);
  EXPECT_EQ(AppendToFile(path, ToBytes("persa\r\n")), err::PathFileAccess);
  // The read-only attribute is cleared before the remaining cases, none of which should touch the
  // file.
  ASSERT_EQ(SetAttributes(path, attr::Normal), 0);
  EXPECT_EQ(AppendToFile(dir_ / "no/such/folder.txt", ToBytes("x")), err::PathNotFound);
  ASSERT_EQ(CreateFolder(dir_ / "cartella"), 0);
  // A folder as the append target is only expected to fail; no particular error number is checked.
  EXPECT_NE(AppendToFile(dir_ / "cartella", ToBytes("x")), 0);
  EXPECT_EQ(test::ReadFileBytes(path), "uno\r\ndue\r\ntre\r\n");
}

// Creating an existing folder and removing a non-empty one both give PathFileAccess. A missing
// parent folder gives PathNotFound.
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
