// The directory search: wildcards, the attribute mask and what a missing folder gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

using Names = std::vector<std::string>;

// Each test gets a fresh folder holding six files of five bytes, three of them with one attribute
// each (hidden, system, read-only), and two subfolders, one of them hidden.
class FindEntriesIn : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b.log", "readme", "hidden.txt", "sys.dat", "ro.txt"}) {
      test::WriteFileBytes(dir_ / name, "12345");
    }
    // ASSERT_EQ inside SetUp stops the test before its body runs if an attribute cannot be set, so
    // no test runs against a half-built folder.
    ASSERT_EQ(SetAttributes(dir_ / "hidden.txt", attr::Hidden), 0);
    ASSERT_EQ(SetAttributes(dir_ / "sys.dat", attr::System), 0);
    ASSERT_EQ(SetAttributes(dir_ / "ro.txt", attr::ReadOnly), 0);
    ASSERT_EQ(CreateFolder(dir_ / "sub"), 0);
    ASSERT_EQ(CreateFolder(dir_ / "hsub"), 0);
    ASSERT_EQ(SetAttributes(dir_ / "hsub", attr::Hidden), 0);
  }

  // Names are sorted so that each expected list can be written in sorted order, whatever order
  // FindEntries returns them in. A wrong return code is only an EXPECT, so the names are still
  // returned and compared.
  Names Find(const std::string& pattern, uint32_t mask, int32_t expectedRc = 0) {
    std::vector<DirEntry> entries;
    EXPECT_EQ(FindEntries(pattern, mask, entries), expectedRc) << pattern;
    Names names;
    for (const DirEntry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir_;
};

// Plain and read-only files are listed under every mask. Hidden or system entries appear only when
// their bit is asked for. Folders, including "." and "..", appear only with Directory, and the
// hidden folder hsub needs Directory and Hidden together.
TEST_F(FindEntriesIn, TheMaskAddsHiddenSystemAndFolders) {
  struct Case {
    uint32_t mask;
    Names expected;
  };
  const Case cases[] = {
      {attr::Normal, {"a.txt", "b.log", "readme", "ro.txt"}},
      {attr::ReadOnly | attr::Archive, {"a.txt", "b.log", "readme", "ro.txt"}},
      {attr::Hidden, {"a.txt", "b.log", "hidden.txt", "readme", "ro.txt"}},
      {attr::System, {"a.txt", "b.log", "readme", "ro.txt", "sys.dat"}},
      {attr::Directory, {".", "..", "a.txt", "b.log", "readme", "ro.txt", "sub"}},
      {attr::Directory | attr::Hidden | attr::System,
       {".", "..", "a.txt", "b.log", "hidden.txt", "hsub", "readme", "ro.txt", "sub", "sys.dat"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(dir_ / "*", c.mask), c.expected) << "mask " << c.mask;
}

// Hidden and System are included so hidden.txt and sys.dat can match, but without Directory the
// two folders never appear. "*.*" and "readme.*" both match "readme", which has no dot. "?" stands
// for exactly one character, so "?.txt" gives a.txt but not ro.txt.
TEST_F(FindEntriesIn, WildcardsFollowTheWindowsRules) {
  const uint32_t all = attr::Hidden | attr::System;
  struct Case {
    const char* mask;
    Names expected;
  };
  const Case cases[] = {
      {"*.*", {"a.txt", "b.log", "hidden.txt", "readme", "ro.txt", "sys.dat"}},
      {"*.txt", {"a.txt", "hidden.txt", "ro.txt"}},
      {"?.txt", {"a.txt"}},
      {"??.txt", {"ro.txt"}},
      {"r*", {"readme", "ro.txt"}},
      {"readme.*", {"readme"}},
      {"*e*.*", {"hidden.txt", "readme"}},
      {"a.txt", {"a.txt"}},
      {"nothing*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(dir_ / c.mask, all), c.expected) << c.mask;
}

TEST_F(FindEntriesIn, AFolderPathEndingWithTheSeparatorListsTheFolder) {
  EXPECT_EQ(Find(dir_.Path() + kPathSeparator, attr::Normal), Find(dir_ / "*", attr::Normal));
  // Without the separator the folder itself is the entry.
  EXPECT_EQ(Find(dir_ / "sub", attr::Directory), Names{"sub"});
  // The entry "sub" is a folder, so a mask without Directory filters it out.
  EXPECT_EQ(Find(dir_ / "sub", attr::Normal), Names{});
}

TEST_F(FindEntriesIn, MissingFoldersGiveNothingAndEmptyPatternsAreBadNames) {
  // A missing folder is not an error: the search returns 0 with no entries. Only the empty pattern
  // gives BadFileName.
  EXPECT_EQ(Find(dir_ / "missing/*", attr::Directory), Names{});
  EXPECT_EQ(Find("", attr::Normal, err::BadFileName), Names{});
}

TEST_F(FindEntriesIn, ReportsSizesAndAttributes) {
  std::vector<DirEntry> entries;
  ASSERT_EQ(FindEntries(dir_ / "*", attr::Directory | attr::Hidden | attr::System, entries), 0);
  // "." and ".." are among the entries and count as folders here. Every file reports the five
  // bytes written in SetUp.
  for (const DirEntry& entry : entries) {
    const bool folder = (entry.attributes & attr::Directory) != 0;
    EXPECT_EQ(entry.size, folder ? 0u : 5u) << entry.name;
    const uint32_t expectedBit = entry.name == "ro.txt"    ? attr::ReadOnly
                                 : entry.name == "hsub"    ? attr::Hidden
                                 : entry.name == "sys.dat" ? attr::System
                                                           : 0;
    // Names without a listed bit get 0, which passes trivially. The check only requires the
    // expected bit to be present, not that it is the only one.
    EXPECT_EQ(entry.attributes & expectedBit, expectedBit) << entry.name;
  }
}

TEST_F(FindEntriesIn, LetterCaseMatchesAsTheFileSystemStoresNames) {
#ifdef _WIN32
  EXPECT_EQ(Find(dir_ / "A.TXT", attr::Normal), Names{"a.txt"});
#else
  EXPECT_EQ(Find(dir_ / "A.TXT", attr::Normal), Names{});
#endif
}

}  // namespace
}  // namespace vlm::platform
