// The built upgrade program on an installation that it cannot fully replace: a full disk,
// an original that cannot be moved aside, a link in place of a program. It changes all or
// nothing, says which, and never writes through a link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#ifndef _WIN32
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

#include "support/file_link.h"
#include "support/wine.h"
#include "upgrade_program_run.h"

namespace vlm {
namespace {

using test::ProgramFile;
using test::Text;
namespace boxes = test::upgrade_boxes;
namespace fs = std::filesystem;

const std::string kNothingChanged = "Nessun file dell'installazione \xE8 stato modificato.";
const std::string kRestored = "L'installazione precedente \xE8 stata ripristinata.";

class AtomicUpgradeProgram : public ::testing::Test, protected test::SilentUpgradeSetting {
 protected:
  void SetUp() override { PrepareSetting(); }
  void TearDown() override { ClearChannel(); }

  // An installation of version 1.2.0 with old programs, registered in App Paths.
  void Install() {
    test::WriteFileBytes(Text(install_ / ProgramFile("VelmoranCk")), "old checker");
    test::WriteFileBytes(Text(install_ / ProgramFile("VelmoranAdm")), "old administration program");
    test::WriteFileBytes(Text(install_ / ProgramFile("Velmoran")), "old logon program");
    test::WriteFileBytes(Text(install_ / kPackageVersionFile), "1.2.0");
    appPaths_.Register(Text(install_ / ProgramFile("Velmoran")));
  }

  // The folder after an upgrade that failed leaves it as `before`, with no staged file.
  void ExpectUnchanged(const std::map<std::string, std::string>& before) {
    EXPECT_THAT(test::Differences(test::FolderFiles(install_), before), ::testing::IsEmpty());
    for (const fs::directory_entry& entry : fs::directory_iterator(install_)) {
      EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    }
  }
};

TEST_F(AtomicUpgradeProgram, FullDiskChangesNothingAndSaysSo) {
  Install();
  const std::map<std::string, std::string> before = test::FolderFiles(install_);
  // The upgrade's own view of the free space: a disk with 1000 bytes left.
  const test::ScopedEnv fullDisk("VELMORAN_UPGRADE_FREE_BYTES", "1000");

  EXPECT_EQ(runner_.Run(), test::kUpgradeFailed);

  EXPECT_EQ(runner_.Boxes(), boxes::Failed("Disco pieno\r\n" + kNothingChanged));
  ExpectUnchanged(before);
}

#ifndef _WIN32
// A real full disk: the installation folder is a small tmpfs that holds the old files and
// not the new ones.
TEST_F(AtomicUpgradeProgram, FullTmpfsChangesNothingAndSaysSo) {
  if (::mount("velmoran-test", Text(install_).c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
    if (errno == EPERM) GTEST_SKIP() << "this process may not mount a tmpfs (no CAP_SYS_ADMIN)";
    FAIL() << "mount: " << std::strerror(errno);
  }
  struct Unmount {
    std::string path;
    ~Unmount() { (void)::umount2(path.c_str(), MNT_DETACH); }
  } unmount{Text(install_)};
  Install();
  const std::map<std::string, std::string> before = test::FolderFiles(install_);

  EXPECT_EQ(runner_.Run(), test::kUpgradeFailed);

  EXPECT_EQ(runner_.Boxes(), boxes::Failed("Disco pieno\r\n" + kNothingChanged));
  ExpectUnchanged(before);
}
#endif

TEST_F(AtomicUpgradeProgram, AnOriginalThatCannotBeMovedBringsEveryOriginalBack) {
  Install();
  const std::map<std::string, std::string> before = test::FolderFiles(install_);
  // The logon program, the last program replaced, held open by a reader that refuses its
  // deletion: it can be written, not moved aside.
  platform::File holder;
  ASSERT_EQ(platform::OpenFile(Text(install_ / ProgramFile("Velmoran")), platform::Access::Read,
                               platform::Share::ReadWrite, platform::Disposition::OpenExisting, holder),
            0);

  EXPECT_EQ(runner_.Run(), test::kUpgradeFailed);
  holder.Close();

  EXPECT_EQ(runner_.Boxes(), boxes::Failed("Errore di accesso al percorso/file\r\n" + kRestored));
  ExpectUnchanged(before);
}

TEST_F(AtomicUpgradeProgram, ALinkInPlaceOfAProgramIsReplacedAndItsTargetLeftAlone) {
  Install();
  const fs::path outside = dir_ / "outside.txt";
  test::WriteFileBytes(Text(outside), "a file outside the installation");
  const fs::path administration = install_ / ProgramFile("VelmoranAdm");
  fs::remove(administration);
  std::string error;
  const bool linked = test::MakeFileLink(Text(outside), Text(administration), error);
  if (!linked && test::RunsOnWine()) GTEST_SKIP() << "Wine cannot create a symbolic link here: " << error;
  ASSERT_TRUE(linked) << error;
  const fs::perms rights = fs::status(outside).permissions();
  std::map<std::string, std::string> expected = test::FolderFiles(install_);
  for (const auto& [name, bytes] : test::PayloadFiles()) expected[name] = bytes;
  expected.try_emplace("Velmoran.cfg", test::ShippedConfiguration());

  EXPECT_EQ(runner_.Run(), test::kUpgradeSucceeded);

  EXPECT_EQ(runner_.Boxes(), boxes::Succeeded());
  EXPECT_EQ(test::ReadFileBytes(Text(outside)), "a file outside the installation");
  EXPECT_EQ(fs::status(outside).permissions(), rights) << "the link's target was made runnable";
  EXPECT_FALSE(fs::is_symlink(administration));
  EXPECT_THAT(test::Differences(test::FolderFiles(install_), expected), ::testing::IsEmpty());
}

}  // namespace
}  // namespace vlm
