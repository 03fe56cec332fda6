// Path texts: their parts, the trailing separator, the parent and the system folders.
#include <gtest/gtest.h>

#include "common/kor_common.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace vlm::KorCommon {
namespace {

// The cases are written with '\'; each build reads them with its own separator.
std::string P(std::string path) {
  // Replaces each '\' with the build's separator, so "C:\Dati" turns into "C:/Dati" where the
  // separator is '/'.
  for (char& c : path) {
    if (c == '\\') c = platform::kPathSeparator;
  }
  return path;
}

// The expected result for each part number: 1 gives `name`, 2 `extension`, 3 `baseName` and 4
// `folder`.
struct PathCase {
  const char* path;
  const char* name;
  const char* extension;
  const char* baseName;
  const char* folder;
};

class PathInfoParts : public ::testing::TestWithParam<PathCase> {
 protected:
  // Records message boxes, since no case in the table may show one.
  test::MessageBoxRecorder boxes_;
};

TEST_P(PathInfoParts, GivesEachPart) {
  const PathCase& c = GetParam();
  EXPECT_EQ(PathInfo(P(c.path), 1), P(c.name));
  // The extension holds no separator, so it is compared as written.
  EXPECT_EQ(PathInfo(P(c.path), 2), c.extension);
  EXPECT_EQ(PathInfo(P(c.path), 3), P(c.baseName));
  EXPECT_EQ(PathInfo(P(c.path), 4), P(c.folder));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The cases cover the following: surrounding spaces are trimmed; only the last dot starts the
// extension; a trailing dot gives no extension and keeps the dot in the name; a root folder keeps
// its separator; and a bare name has an empty folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathInfoParts,
    ::testing::Values(PathCase{"C:\\Dati\\Log.txt", "Log.txt", "txt", "Log", "C:\\Dati"},
                      PathCase{"C:\\Dati\\", "", "", "", "C:\\Dati"},
                      PathCase{"\\Log", "Log", "", "Log", "\\"},
                      PathCase{"Archivio", "Archivio", "", "Archivio", ""},
                      PathCase{"  C:\\a\\b.tar.gz  ", "b.tar.gz", "gz", "b.tar", "C:\\a"},
                      PathCase{"C:\\a\\nome.", "nome.", "", "nome.", "C:\\a"},
                      PathCase{"\\\\server\\share\\x.doc", "x.doc", "doc", "x", "\\\\server\\share"},
                      PathCase{"   ", "", "", "", ""}));

TEST(PathInfoPart, ZeroGivesNothingSilentlyAndUnknownPartsComplain) {
  test::MessageBoxRecorder boxes;
  EXPECT_EQ(PathInfo(P("C:\\Dati\\Log.txt"), 0), "");
  EXPECT_TRUE(boxes.Boxes().empty());

  // Parts outside 0..4 give "" and exactly one critical box titled with the program name.
  for (const int32_t part : {5, -1}) {
    boxes.Clear();
    EXPECT_EQ(PathInfo(P("C:\\Dati\\Log.txt"), part), "");
    ASSERT_EQ(boxes.Boxes().size(), 1u) << part;
    EXPECT_EQ(boxes.Boxes()[0].text, "Parametro BackInfo sconosciuto");
    EXPECT_EQ(boxes.Boxes()[0].title, ProgramName() + "-PathInfo");
    EXPECT_EQ(boxes.Boxes()[0].style, platform::mb::Ok | platform::mb::IconCritical);
  }
  // An empty path ends before the part is looked at.
  boxes.Clear();
  EXPECT_EQ(PathInfo("", 5), "");
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(AddBackslashTo, AppendsTheSeparatorOnlyWhenMissing) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"C:\\Dati", "C:\\Dati\\"}, {"C:\\Dati\\", "C:\\Dati\\"}, {"x", "x\\"}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(AddBackslash(P(path)), P(expected)) << path;
}

TEST(ParentPathOf, IsTheFolderAboveEndingWithTheSeparator) {
  // A root stays itself, and a bare name such as "Dati" is taken as a folder and gains the
  // separator.
  const std::pair<const char*, const char*> cases[] = {{"C:\\Dati\\Log\\", "C:\\Dati\\"},
                                                       {"C:\\Dati\\Log", "C:\\Dati\\"},
                                                       {"C:\\", "C:\\"},
                                                       {"\\", "\\"},
                                                       {"\\a", "\\"},
                                                       {"Dati", "Dati\\"},
                                                       {"", ""}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(ParentPath(P(path)), P(expected)) << path;
}

// On non-Windows builds the folders come from two environment variables; on Windows they come from
// the platform with '\' added.
TEST(SystemFolders, EndWithTheSeparator) {
#ifndef _WIN32
  test::TempDir dir;
  test::ScopedEnv system("VELMORAN_SYSTEM_DIR", dir / "sys");
  test::ScopedEnv windows("VELMORAN_WINDOWS_DIR", dir / "win");
  EXPECT_EQ(SystemDir(), dir / "sys/");
  EXPECT_EQ(WindowsDir(), dir / "win/");
#else
  EXPECT_EQ(SystemDir(), platform::SystemFolder() + "\\");
  EXPECT_EQ(WindowsDir(), platform::WindowsFolder() + "\\");
#endif
}

}  // namespace
}  // namespace vlm::KorCommon
