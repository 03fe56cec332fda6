// Listing files: one folder by pattern, a whole tree, and subfolders one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "common/kor_common.h"
#include "platform/file_system.h"
#include "common/kor_common_test_support.h"
#include "support/test_support.h"

namespace vlm::KorCommon {
namespace {

using platform::attr::Hidden;
using platform::attr::ReadOnly;
using platform::attr::System;
using Names = std::set<std::string>;
// The separator that ends every folder text built here, so the folder forms match what ListTree
// and NextSubDir return.
constexpr char kSep = platform::kPathSeparator;

// Each test gets a fresh scratch folder `dir_` from FolderFixture, so the counts below see only
// the files that test made.
class KorCommonListing : public test::FolderFixture {
 protected:
  // The folder with the separator at its end, as ListTree and NextSubDir take it.
  [[nodiscard]] std::string Folder(const std::string& name = "") const {
    // With no name this gives the scratch root plus the separator; with "one/deep" it gives `dir_`
    // joined with that name plus the separator.
    return name.empty() ? dir_.Path() + kSep : (dir_ / name) + kSep;
  }
  // Collects entries `from`..`to` inclusive into a set, so listings compare without depending on
  // their order; repeated names collapse, so a size check also catches duplicates.
  static Names Entries(const BoundedArray<std::string>& array, int64_t from, int64_t to) {
    Names names;
    for (int64_t i = from; i <= to; ++i) names.insert(array[i]);
    return names;
  }

};

// Exactly 500 matches give bounds 1..1000 with entry 501 empty; after one file goes, 499 matches
// bring the upper bound back to 500 on the same array.
TEST_F(KorCommonListing, ListFilesGrowsByFiveHundredAndKeepsTheSlack) {
  for (int i = 0; i < 500; ++i) Make("f" + std::to_string(i) + ".dat");
  // Does not match "*.dat", so it must not be counted among the 500.
  Make("other.txt");
  BoundedArray<std::string> names;
  EXPECT_EQ(ListFiles(dir_ / "*.dat", 0, names), 500);
  EXPECT_EQ(names.LBound(), 1);
  EXPECT_EQ(names.UBound(), 1000);
  const Names listed = Entries(names, 1, 500);
  EXPECT_EQ(listed.size(), 500u);
  EXPECT_TRUE(listed.count("f0.dat") == 1 && listed.count("f499.dat") == 1);
  EXPECT_EQ(names[501], "");

  ASSERT_EQ(platform::DeleteFile(dir_ / "f0.dat"), 0);
  // The array from the first call is reused; its bounds are set anew from the new count rather
  // than kept at 1000.
  EXPECT_EQ(ListFiles(dir_ / "*.dat", 0, names), 499);
  EXPECT_EQ(names.UBound(), 500);
}

// With mask 0 the hidden file is left out; passing Hidden lets it in, and folders are never listed
// by ListFiles.
TEST_F(KorCommonListing, ListFilesFollowsTheMaskAndGivesBareNames) {
  Make("plain.txt");
  Make("hidden.txt", "x", Hidden);
  MakeFolder("sub");
  BoundedArray<std::string> names;
  ASSERT_EQ(ListFiles(dir_ / "*", 0, names), 1);
  EXPECT_EQ(names[1], "plain.txt");
  ASSERT_EQ(ListFiles(dir_ / "*.txt", Hidden, names), 2);
  EXPECT_EQ(Entries(names, 1, 2), (Names{"plain.txt", "hidden.txt"}));
  // The empty pattern, a missing folder and no match give 0 with room for 500 names.
  for (const std::string& pattern : {std::string(), dir_ / "missing/*", dir_ / "*.none"}) {
    EXPECT_EQ(ListFiles(pattern, 0, names), 0) << pattern;
    EXPECT_EQ(names.LBound(), 1);
    EXPECT_EQ(names.UBound(), 500);
  }
}

// Every output starts at -1, so a value that ListTree never wrote shows up as -1 in the checks.
struct TreeResult {
  int32_t rc = -1;
  BoundedArray<std::string> files;
  BoundedArray<std::string> folders;
  int64_t total = -1;
  int32_t folderCount = -1;
  int32_t fileCount = -1;
};

TreeResult Walk(const std::string& path, bool withSizes) {
  TreeResult r;
  r.rc = ListTree(path, r.files, r.folders, r.total, withSizes, r.folderCount, r.fileCount);
  return r;
}

// An empty tree gives arrays bounded 0..0 holding one empty string, not the 1-based arrays of a
// tree with entries.
TEST_F(KorCommonListing, ListTreeOfAnEmptyFolderGivesSingleEmptyEntries) {
  const TreeResult r = Walk(Folder(), true);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.fileCount, 0);
  EXPECT_EQ(r.folderCount, 0);
  EXPECT_EQ(r.total, 0);
  for (const BoundedArray<std::string>* array : {&r.files, &r.folders}) {
    EXPECT_EQ(array->LBound(), 0);
    EXPECT_EQ(array->UBound(), 0);
    EXPECT_EQ((*array)[0], "");
  }
}

// A fixed tree: four root files with different attributes, two nested folders, a hidden folder and
// the empty folder "three"; the files hold 5, 3, 2, 1, 7, 4 and 6 bytes.
class KorCommonTree : public KorCommonListing {
 protected:
  void SetUp() override {
    Make("a.txt", "12345");
    Make("h.txt", "123", Hidden);
    Make("r.txt", "12", ReadOnly);
    Make("s.log", "1", System);
    MakeFolder("one");
    Make("one/b.txt", "1234567");
    MakeFolder("one/deep");
    Make("one/deep/c.log", "1234");
    MakeFolder("two", Hidden);
    Make("two/d.txt", "123456");
    MakeFolder("three");
  }

  // Pre-order: every folder comes after its parent, and once the walk leaves a folder's
  // subtree nothing of it comes again. Files come grouped by folder in the same order.
  void ExpectPreOrder(const TreeResult& r) {
    // The root comes first, so the top-level folders find their parent in the list.
    std::vector<std::string> order{Folder()};
    for (int64_t i = 1; i <= r.folderCount; ++i) order.push_back(r.folders[i]);
    // A strict prefix test; because every folder text ends with the separator, "one/" cannot match
    // a sibling such as "oneX/".
    auto descends = [](const std::string& child, const std::string& parent) {
      return child.size() > parent.size() && child.compare(0, parent.size(), parent) == 0;
    };
    for (size_t i = 1; i < order.size(); ++i) {
      const std::string parent = ParentPath(order[i]);
      const auto at = std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i), parent);
      ASSERT_NE(at, order.begin() + static_cast<std::ptrdiff_t>(i)) << order[i] << " before its parent";
      // Every folder listed between the parent and this child must lie inside the parent;
      // otherwise the walk left the parent's subtree and came back to it.
      for (auto between = at + 1; between != order.begin() + static_cast<std::ptrdiff_t>(i); ++between) {
        EXPECT_TRUE(descends(*between, parent)) << *between << " interrupts " << parent;
      }
    }
    // `folderIndex` only moves forward, so a file whose folder came earlier than the previous
    // file's folder runs it to the end and fails.
    size_t folderIndex = 0;
    for (int64_t i = 1; i <= r.fileCount; ++i) {
      // PathInfo part 4 gives the folder without its separator, so the separator is added back to
      // match the folder list.
      const std::string folder = PathInfo(r.files[i], 4) + kSep;
      while (folderIndex < order.size() && order[folderIndex] != folder) ++folderIndex;
      ASSERT_LT(folderIndex, order.size()) << r.files[i] << " out of order";
    }
  }
};

TEST_F(KorCommonTree, ListTreeFindsEveryFileAndFolderInPreOrder) {
  const TreeResult r = Walk(Folder(), true);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.fileCount, 7);
  EXPECT_EQ(r.folderCount, 4);
  EXPECT_EQ(r.files.LBound(), 1);
  EXPECT_EQ(r.files.UBound(), 7);
  EXPECT_EQ(r.folders.UBound(), 4);
  EXPECT_EQ(Entries(r.files, 1, 7),
            (Names{dir_ / "a.txt", dir_ / "h.txt", dir_ / "r.txt", dir_ / "s.log", dir_ / "one/b.txt",
                   dir_ / "one/deep/c.log", dir_ / "two/d.txt"}));
  EXPECT_EQ(Entries(r.folders, 1, 4), (Names{Folder("one"), Folder("one/deep"), Folder("two"), Folder("three")}));
  // 28 bytes in all, times 10000, gives 280000; the hidden, read-only and system files count too.
  EXPECT_EQ(r.total, (5 + 3 + 2 + 1 + 7 + 4 + 6) * 10000LL);
  ExpectPreOrder(r);
}

TEST_F(KorCommonTree, ListTreeAppliesThePatternToFilesOnly) {
  const TreeResult r = Walk(dir_ / "*.log", false);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(Entries(r.files, 1, r.fileCount), (Names{dir_ / "s.log", dir_ / "one/deep/c.log"}));
  EXPECT_EQ(r.folderCount, 4);
  // Sizes were not asked for, so the total stays 0 even though two files match.
  EXPECT_EQ(r.total, 0);
  ExpectPreOrder(r);
}

TEST_F(KorCommonTree, ListTreeWithoutMatchesStillListsTheFolders) {
  const TreeResult r = Walk(dir_ / "*.none", true);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.fileCount, 0);
  EXPECT_EQ(r.files.UBound(), 0);
  EXPECT_EQ(r.total, 0);
  EXPECT_EQ(r.folderCount, 4);
}

// 150 files and 120 folders both pass 100, and each upper bound ends exactly at its count.
TEST_F(KorCommonListing, ListTreeGrowsPastOneHundredEntries) {
  for (int i = 0; i < 150; ++i) Make("f" + std::to_string(i) + ".txt");
  for (int i = 0; i < 120; ++i) MakeFolder("d" + std::to_string(i));
  const TreeResult r = Walk(Folder(), false);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.fileCount, 150);
  EXPECT_EQ(r.files.UBound(), 150);
  EXPECT_EQ(r.folderCount, 120);
  EXPECT_EQ(r.folders.UBound(), 120);
  EXPECT_EQ(Entries(r.files, 1, 150).size(), 150u);
}

#ifndef _WIN32
// Windows paths stop at 260 characters, far short of 300 folders.
TEST_F(KorCommonListing, ListTreeWalksThreeHundredLevelsAndNoMore) {
  std::string chain;
  for (int depth = 1; depth <= 300; ++depth) {
    chain += (depth == 1 ? "" : "/") + std::string("d");
    MakeFolder(chain);
  }
  Make(chain + "/bottom.txt");
  TreeResult r = Walk(Folder(), false);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.folderCount, 300);
  EXPECT_EQ(r.fileCount, 1);

  // A 301st level makes ListTree return 9, and the folder count stops at 300.
  MakeFolder(chain + "/d");
  r = Walk(Folder(), false);
  EXPECT_EQ(r.rc, 9);
  EXPECT_EQ(r.folderCount, 300);
}
#endif

// The first call names the folder and later calls pass "" to continue; the hidden folder "z" is
// given, and "file.txt" is not.
TEST_F(KorCommonListing, NextSubDirGivesEachSubfolderOnceAcrossOtherSearches) {
  MakeFolder("x");
  MakeFolder("y");
  MakeFolder("z", Hidden);
  Make("file.txt");
  Names seen;
  std::string name = NextSubDir(Folder());
  while (!name.empty()) {
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    // Other searches in between do not disturb the enumeration.
    EXPECT_TRUE(FileExists(dir_ / "file.txt"));
    BoundedArray<std::string> names;
    EXPECT_EQ(ListFiles(dir_ / "*", 0, names), 1);
    name = NextSubDir("");
  }
  EXPECT_EQ(seen, (Names{"x", "y", "z"}));
  // Once the enumeration has ended, a further "" still gives "".
  EXPECT_EQ(NextSubDir(""), "");
  EXPECT_EQ(NextSubDir(Folder("missing")), "");
  EXPECT_EQ(NextSubDir(Folder("x")), "");
}

TEST(ArrayIsEmptyOf, IsTrueOnlyBeforeTheArrayHasDimensions) {
  BoundedArray<std::string> names;
  EXPECT_TRUE(ArrayIsEmpty(names));
  // After ReDim the array has dimensions, though its only entry is empty.
  names.ReDim(0, 0);
  EXPECT_FALSE(ArrayIsEmpty(names));
}

}  // namespace
}  // namespace vlm::KorCommon
