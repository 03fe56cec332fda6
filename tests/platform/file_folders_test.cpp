// The system folders the product keeps its files in.
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/folders.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

#ifndef _WIN32
using test::ScopedEnv;

// The trailing separator in the system folder's variable is dropped from the result ("sys/deep/"
// gives "sys/deep"). Asking for each folder creates it, nested levels included.
TEST(PosixFolders, TheVariablesNameTheFoldersWhichAreCreatedOnFirstUse) {
  test::TempDir dir;
  ScopedEnv system("VELMORAN_SYSTEM_DIR", dir / "sys/deep/");
  ScopedEnv windows("VELMORAN_WINDOWS_DIR", dir / "win");
  ScopedEnv registry("VELMORAN_REGISTRY_DIR", dir / "reg");
  EXPECT_EQ(SystemFolder(), dir / "sys/deep");
  EXPECT_EQ(WindowsFolder(), dir / "win");
  EXPECT_EQ(RegistryFolder(), dir / "reg");
  for (const char* made : {"sys/deep", "win", "reg"}) EXPECT_TRUE(test::PathExists(dir / made)) << made;
}

// With the product's own variables given as nullptr, the folders default to the XDG ones: system32
// and windows go under the data home, registry under the config home.
TEST(PosixFolders, DefaultsLiveUnderTheXdgFolders) {
  test::TempDir dir;
  ScopedEnv system("VELMORAN_SYSTEM_DIR", nullptr);
  ScopedEnv windows("VELMORAN_WINDOWS_DIR", nullptr);
  ScopedEnv registry("VELMORAN_REGISTRY_DIR", nullptr);
  ScopedEnv data("XDG_DATA_HOME", dir / "data");
  ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
  EXPECT_EQ(SystemFolder(), dir / "data/velmoran/system32");
  EXPECT_EQ(WindowsFolder(), dir / "data/velmoran/windows");
  EXPECT_EQ(RegistryFolder(), dir / "config/velmoran/registry");

  // Once XDG_DATA_HOME is also nullptr, the data home falls back to HOME/.local/share, and that
  // path is created on first use.
  ScopedEnv noData("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", dir / "home");
  EXPECT_EQ(SystemFolder(), dir / "home/.local/share/velmoran/system32");
  EXPECT_TRUE(test::PathExists(dir / "home/.local/share/velmoran/system32"));
}
#else
// The Windows folders are expected to end without a backslash and to be existing directories.
TEST(WindowsFolders, AreTheSystemsOwnWithoutTrailingSeparator) {
  for (const std::string& folder : {SystemFolder(), WindowsFolder()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    uint32_t attributes = 0;
    ASSERT_EQ(GetAttributes(folder, attributes), 0) << folder;
    EXPECT_NE(attributes & attr::Directory, 0u) << folder;
  }
}
#endif

}  // namespace
}  // namespace vlm::platform
