// Secure deletion: files overwritten with zeros before removal, and whole folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/kor_common.h"
#include "crypt/gen_crypt.h"
#include "crypt_test_support.h"
#include "platform/file_system.h"
#include "support/links.h"
#include "support/test_support.h"
#include "support/wine.h"

namespace vlm {
namespace {

class SecureDelete : public ::testing::Test {
 protected:
  // Marks a file with an attribute; false when this platform cannot.
  static bool Mark(const std::string& path, uint32_t attribute) {
    uint32_t now = 0;
    return platform::SetAttributes(path, attribute) == 0 && platform::GetAttributes(path, now) == 0 &&
           (now & attribute) != 0;
  }

  test::TempDir dir_;
};

TEST_F(SecureDelete, DestroyFileOutcomes) {
  EXPECT_EQ(CGenCrypt::DestroyFile(dir_ / "manca.txt"), 53);

  test::WriteFileBytes(dir_ / "vuoto.txt", "");
  EXPECT_EQ(CGenCrypt::DestroyFile(dir_ / "vuoto.txt"), 0);
  EXPECT_FALSE(test::PathExists(dir_ / "vuoto.txt"));

  test::WriteFileBytes(dir_ / "dati.txt", test::EveryByte(200000));
  EXPECT_EQ(CGenCrypt::DestroyFile(dir_ / "dati.txt"), 0);
  EXPECT_FALSE(test::PathExists(dir_ / "dati.txt"));
}

TEST_F(SecureDelete, AFileThatCannotBeDeletedIsLeftZeroed) {
  const std::string path = dir_ / "trattenuto.txt";
  test::WriteFileBytes(path, "contenuto riservato");
  platform::File other;  // another opener sharing writes but not deletion
  ASSERT_EQ(platform::OpenFile(path, platform::Access::Read, platform::Share::ReadWrite,
                               platform::Disposition::OpenExisting, other),
            0);
  EXPECT_EQ(CGenCrypt::DestroyFile(path), 75);
  other.Close();
  EXPECT_EQ(test::ReadFileBytes(path), std::string(19, '\0'));
}

TEST_F(SecureDelete, AReadOnlyFileIsNotDestroyed) {
  const std::string path = dir_ / "sola-lettura.txt";
  test::WriteFileBytes(path, "protetto");
  ASSERT_TRUE(Mark(path, platform::attr::ReadOnly));
  EXPECT_NE(CGenCrypt::DestroyFile(path), 0);
  EXPECT_EQ(test::ReadFileBytes(path), "protetto");
}

TEST_F(SecureDelete, DestroyDirOfNormalFilesRemovesTheFolder) {
  EXPECT_FALSE(CGenCrypt::DestroyDir(""));
  const std::string folder = dir_ / "cartella";
  ASSERT_EQ(platform::CreateFolder(folder), 0);
  for (const std::string name : {"a.txt", "b.dat", "senza-estensione"}) test::WriteFileBytes(dir_ / ("cartella/" + name), name);
  EXPECT_FALSE(CGenCrypt::DestroyDir(folder));
  EXPECT_FALSE(test::PathExists(folder));
}

// A link in the folder is neither wiped through nor followed: what it points at keeps its
// bytes, and the link keeps the folder.
TEST_F(SecureDelete, DestroyDirNeverWipesThroughALink) {
  const std::string folder = dir_ / "cartella";
  ASSERT_EQ(platform::CreateFolder(folder), 0);
  test::TempDir outside;
  test::WriteFileBytes(outside / "fuori.txt", "da non toccare");
  const std::string link = folder + platform::kPathSeparator + "collegamento.txt";
  if (!test::MakeLink(outside / "fuori.txt", link, false)) {
    if (test::RunsOnWine()) GTEST_SKIP() << "Wine makes no symbolic links";
    FAIL() << "no link made";
  }
  test::WriteFileBytes(folder + platform::kPathSeparator + "normale.txt", "n");
  EXPECT_FALSE(CGenCrypt::DestroyDir(folder));
  EXPECT_EQ(test::ReadFileBytes(outside / "fuori.txt"), "da non toccare");
  EXPECT_TRUE(test::IsLink(link));
  EXPECT_FALSE(test::PathExists(folder + platform::kPathSeparator + "normale.txt"));
}

// A file swapped for a link after it was listed: the wipe refuses the link (75), and what
// it points at keeps its bytes and its read-only mark; a plain deletion removes the link
// itself, even while an opener of the target refuses deletion.
TEST_F(SecureDelete, ALinkInPlaceOfTheFileIsNeverWipedThrough) {
  const struct {
    const char* name;
    std::function<int32_t(const std::string&)> remove;
    bool targetReadOnly;
    int32_t expected;
    bool linkStays;
  } cases[] = {
      {"DestroyFile", [](const std::string& path) { return CGenCrypt::DestroyFile(path); }, false, 75, true},
      // Clearing the read-only mark by name would clear the target's.
      {"WipeFile clearing attributes", [](const std::string& path) { return KorCommon::WipeFile(path, true, 1); },
       true, 75, true},
      {"DeleteFile", [](const std::string& path) { return platform::DeleteFile(path); }, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir outside;
    const std::string target = outside / "fuori.txt";
    test::WriteFileBytes(target, "da non toccare");
    if (c.targetReadOnly) {
      ASSERT_TRUE(Mark(target, platform::attr::ReadOnly));
    }
    platform::File holder;  // an opener of the target that shares everything but deletion
    ASSERT_EQ(platform::OpenFile(target, platform::Access::Read, platform::Share::ReadWrite,
                                 platform::Disposition::OpenExisting, holder),
              0);
    const std::string link = dir_ / "collegamento.txt";
    if (!test::MakeLink(target, link, false)) {
      if (test::RunsOnWine()) GTEST_SKIP() << "Wine makes no symbolic links";
      FAIL() << "no link made";
    }

    EXPECT_EQ(c.remove(link), c.expected);
    holder.Close();
    EXPECT_EQ(test::ReadFileBytes(target), "da non toccare");
    uint32_t attributes = 0;
    EXPECT_EQ(platform::GetAttributes(target, attributes), 0);
    EXPECT_EQ((attributes & platform::attr::ReadOnly) != 0, c.targetReadOnly);
    EXPECT_EQ(test::IsLink(link), c.linkStays);
    if (c.linkStays) {
      EXPECT_EQ(platform::DeleteFile(link), 0);
    }
    ASSERT_EQ(platform::SetAttributes(target, platform::attr::Normal), 0);
  }
}

TEST_F(SecureDelete, DestroyDirKeepsHiddenFilesAndSubfolders) {
  const std::string folder = dir_ / "cartella";
  ASSERT_EQ(platform::CreateFolder(folder), 0);
  test::WriteFileBytes(folder + platform::kPathSeparator + "normale.txt", "n");
  const std::string hidden = folder + platform::kPathSeparator + "nascosto.txt";
  test::WriteFileBytes(hidden, "h");
  if (!Mark(hidden, platform::attr::Hidden)) GTEST_SKIP() << "no hidden attribute on this file system";
  ASSERT_EQ(platform::CreateFolder(folder + platform::kPathSeparator + "sotto"), 0);
  test::WriteFileBytes(folder + platform::kPathSeparator + "sotto" + platform::kPathSeparator + "dentro.txt", "d");

  EXPECT_FALSE(CGenCrypt::DestroyDir(folder));
  EXPECT_FALSE(test::PathExists(folder + platform::kPathSeparator + "normale.txt"));
  EXPECT_EQ(test::ReadFileBytes(hidden), "h");
  EXPECT_TRUE(test::PathExists(folder + platform::kPathSeparator + "sotto" + platform::kPathSeparator + "dentro.txt"));
}

TEST_F(SecureDelete, DestroyDirStopsAtAReadOnlyFile) {
  const std::string folder = dir_ / "cartella";
  ASSERT_EQ(platform::CreateFolder(folder), 0);
  const auto inFolder = [&folder](const std::string& name) { return folder + platform::kPathSeparator + name; };
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) test::WriteFileBytes(inFolder(name), name);
  ASSERT_TRUE(Mark(inFolder("c.txt"), platform::attr::ReadOnly));
  // The order the directory search lists them in decides which are reached.
  BoundedArray<std::string> names;
  const int32_t count = KorCommon::ListFiles(inFolder("*.*"), platform::attr::Normal, names);
  ASSERT_EQ(count, 5);
  std::vector<std::string> listed(names.Items().begin(), names.Items().begin() + count);
  const auto readOnlyAt = std::find(listed.begin(), listed.end(), "c.txt") - listed.begin();

  EXPECT_TRUE(CGenCrypt::DestroyDir(folder));
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const std::string& name = listed[static_cast<size_t>(i)];
    EXPECT_EQ(test::PathExists(inFolder(name)), i >= readOnlyAt) << name;
    if (i >= readOnlyAt) {
      EXPECT_EQ(test::ReadFileBytes(inFolder(name)), name);
    }
  }
}

TEST(SecureDelFlag, AnyAssignmentTurnsItOn) {
  CGenCrypt cipher(test::CommittedConfig());
  EXPECT_FALSE(cipher.SecureDel());
  cipher.SecureDel(false);
  EXPECT_TRUE(cipher.SecureDel());
  cipher.SecureDel(true);
  EXPECT_TRUE(cipher.SecureDel());
}

}  // namespace
}  // namespace vlm
