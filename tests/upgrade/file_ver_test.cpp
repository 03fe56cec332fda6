/*
 * Tests CFileVer's two operations: VersCompare, which compares dotted version texts part by part
 * as leading numbers under an op code, and GetVersion, which reads a program file's version block
 * and joins the chosen parts with dots. The comparison rules are a table checked in one loop.
 * Version reading is checked against programs of this build, against PE files made from bytes for
 * both PE kinds, and against files without a version, which give the empty text.
 */
#include "upgrade/file_ver.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "upgrade/executable_fixtures.h"

namespace vlm {
namespace {

// One row: VersCompare(newer, older, op) must return expected.
struct CompareCase {
  std::string newer;
  std::string older;
  int32_t op;
  bool expected;
};

TEST(VersCompareTest, ComparesTheCommonPartsAsLeadingNumbers) {
  // The length argument keeps the three zero characters after "1.4.4"; built from the literal
  // alone, the text would stop at the first zero.
  const std::string trailingZeros("1.4.4\0\0\0", 8);
  // Worked row: "1.5" against "1.4.9" compares only the two common parts, 1 with 1 and 5 with 4,
  // so kGreater holds although the older text has a third part.
  const CompareCase cases[] = {
      // Parts are numbers, not texts.
      {"1.10", "1.9", CFileVer::kGreater, true},
      {"1.9", "1.10", CFileVer::kGreater, false},
      {"2", "10", CFileVer::kGreaterOrEqual, false},
      {"01.4", "1.4", CFileVer::kEqual, true},
      {"01.4", "1.4", CFileVer::kGreater, false},
      // The zero characters after the digits end the last part's number.
      {trailingZeros, "1.4.4", CFileVer::kEqual, true},
      {"1.4.4", trailingZeros, CFileVer::kGreater, false},
      {trailingZeros, "1.4.5", CFileVer::kGreaterOrEqual, false},
      // Only the parts both texts have take part.
      {"1.4.4.1", "1.4.4", CFileVer::kGreater, false},
      {"1.4.4.1", "1.4.4", CFileVer::kEqual, true},
      {"1.4", "1.4.4", CFileVer::kEqual, true},
      {"1.4", "1.4.4", CFileVer::kGreater, false},
      {"1.5", "1.4.9", CFileVer::kGreater, true},
      // An empty text has no parts: nothing differs.
      {"", "1.1.0", CFileVer::kGreater, false},
      {"", "1.1.0", CFileVer::kEqual, true},
      {"", "1.1.0", CFileVer::kGreaterOrEqual, true},
      {"1.1.0", "", CFileVer::kGreater, false},
      // The bounds of the upgrade.
      {"1.1.0", "1.0.56", CFileVer::kGreater, true},
      {"1.1.0", "1.1.0", CFileVer::kGreater, false},
      {"1.4.4", "1.4.4", CFileVer::kGreaterOrEqual, true},
      {"1.4.5", "1.4.4", CFileVer::kGreaterOrEqual, true},
      {"1.4.4", "1.4.5", CFileVer::kGreaterOrEqual, false},
      // Blanks, tabs and line feeds are ignored wherever they stand.
      {"1. 4", "1.4", CFileVer::kEqual, true},
      {"1 0.0", "10.0", CFileVer::kEqual, true},
      {" 1\t.\n4 ", "1.4", CFileVer::kEqual, true},
      {"1.1 0", "1.9", CFileVer::kGreater, true},
      // Reading stops at what cannot continue the number; no number is 0.
      {"1.4b", "1.4", CFileVer::kEqual, true},
      {"1.x", "1.0", CFileVer::kEqual, true},
      {"1.4-2", "1.4", CFileVer::kEqual, true},
      {"1.-1", "1.0", CFileVer::kGreater, false},
      {"1.&H10", "1.16", CFileVer::kEqual, true},
      // A number beyond any double still compares, without failing.
      {"1.1e999", "1.65535", CFileVer::kGreater, true},
  };
  // The message names both texts and the op, so a failing row can be found in the table.
  const CFileVer fileVer;
  for (const CompareCase& c : cases) {
    EXPECT_EQ(fileVer.VersCompare(c.newer, c.older, c.op), c.expected)
        << "\"" << c.newer << "\" against \"" << c.older << "\" with Op " << c.op;
  }
}

// None of these op values is one of the three named operators, and each gives false even for equal
// or empty texts.
TEST(VersCompareTest, AnyOtherOpIsFalseWhateverTheVersions) {
  const CFileVer fileVer;
  for (const int32_t op : {2, -1, 4, 0x7FFFFFFF}) {
    for (const auto& [a, b] : {std::pair{"1.4.4", "1.4.4"}, {"2.0", "1.0"}, {"1.0", "2.0"}, {"", ""}}) {
      EXPECT_FALSE(fileVer.VersCompare(a, b, op)) << a << " " << b << " Op " << op;
    }
  }
}

// The four flags for GetVersion in its parameter order, and the dotted text they must give.
struct PartsCase {
  bool maj, min, relH, rel;
  std::string expected;
};

std::string WithParts(const CFileVer& fileVer, const std::string& path, const PartsCase& c) {
  return fileVer.GetVersion(path, c.maj, c.min, c.relH, c.rel);
}

TEST(GetVersionTest, TheCheckerProgramOfThisBuildCarriesItsFileVersion) {
  const std::string checker = test::BuiltProgramPath("VelmoranCk");
  ASSERT_TRUE(test::PathExists(checker)) << checker;
  const PartsCase cases[] = {
      {true, true, false, true, "1.0.84"},
      {true, true, true, true, "1.0.0.84"},
      {false, false, false, true, "84"},
      {false, false, true, false, "0"},
      {true, false, false, false, "1"},
      {false, false, false, false, ""},
  };
  const CFileVer fileVer;
  for (const PartsCase& c : cases) {
    EXPECT_EQ(WithParts(fileVer, checker, c), c.expected) << c.maj << c.min << c.relH << c.rel;
  }
  // The admin program of the same build carries a different version, so the checker's result is
  // not a value shared by all programs.
  EXPECT_EQ(fileVer.GetVersion(test::BuiltProgramPath("VelmoranAdm"), true, true, true, true), "1.1.0.85");
}

// The logon program is what the upgrade reads when an installation has no package file.
TEST(GetVersionTest, TheLogonProgramOfThisBuildReadsAsTheUpgradeReadsIt) {
  const std::string logon = test::BuiltProgramPath("Velmoran");
  ASSERT_TRUE(test::PathExists(logon)) << logon;
  const CFileVer fileVer;
  EXPECT_EQ(fileVer.GetVersion(logon, true, true, false, true), "1.0.56");
  EXPECT_EQ(fileVer.GetVersion(logon, true, true, true, true), "1.0.0.56");
  EXPECT_EQ(fileVer.GetVersion(logon, false, false, false, true), "56");
  // The upgrade's lower bound "1.1.0" is kGreater than the logon's "1.0.56": the first parts are
  // equal and 1 beats 0 in the second.
  EXPECT_TRUE(fileVer.VersCompare("1.1.0", fileVer.GetVersion(logon, true, true, false, true), CFileVer::kGreater));
}

// 40000 and 65535 are above 32767, so they would turn negative if a part were read as a signed
// 16-bit number.
TEST(GetVersionTest, PartsAreUnsignedAndInTheirFixedOrder) {
  const test::TempDir dir;
  const CFileVer fileVer;
  for (const test::PeKind kind : {test::PeKind::Pe32, test::PeKind::Pe32Plus}) {
    // Each kind gets its own file, so both header layouts are read.
    const std::string path = dir / (kind == test::PeKind::Pe32 ? "Vers32.exe" : "Vers64.exe");
    test::WriteFileBytes(path, test::MakePeFixture(kind, {7, 40000, 65535, 3}).bytes);
    const PartsCase cases[] = {
        {true, true, true, true, "7.40000.65535.3"},
        {true, true, false, true, "7.40000.3"},
        {false, true, false, false, "40000"},
        {false, false, true, true, "65535.3"},
    };
    for (const PartsCase& c : cases) EXPECT_EQ(WithParts(fileVer, path, c), c.expected) << path;
  }
}

TEST(GetVersionTest, AFileWithoutVersionGivesTheEmptyText) {
  const test::TempDir dir;
  // A text that starts like a version but is no program.
  test::WriteFileBytes(dir / "note.txt", "1.4.4\r\n");
  test::WriteFileBytes(dir / "empty.exe", "");
  test::PeFixture broken = test::MakePeFixture(test::PeKind::Pe32, {1, 0, 0, 56});
  // Flipping one bit of the fixed block's signature leaves an otherwise complete file whose
  // version block must be rejected.
  broken.bytes[broken.fixedBlock] ^= 0x01;  // no signature
  test::WriteFileBytes(dir / "broken.exe", broken.bytes);
  const CFileVer fileVer;
  // A missing file, a folder and the empty path join the three files above, and every one must
  // give the empty text.
  for (const std::string& path : {dir / "missing.exe", dir / "note.txt", dir / "empty.exe", dir / "broken.exe",
                                  dir.Path(), std::string()}) {
    EXPECT_EQ(fileVer.GetVersion(path, true, true, true, true), "") << path;
  }
}

}  // namespace
}  // namespace vlm
