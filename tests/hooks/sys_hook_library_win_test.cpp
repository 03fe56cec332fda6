// Where the Windows binding takes the hook library from: only the folder it is given,
// never the search path, and a folder without a usable library binds nothing.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/win32/sys_hook_library.h"
#include "support/test_support.h"

namespace vlm::platform::detail {
namespace {

std::string TestFolder() {
  const std::string path = ModulePath();
  return path.substr(0, path.find_last_of("\\/"));
}

TEST(SysHookLibrary, BindsTheLibraryOfTheGivenFolder) {
  // The build puts the library beside the test programs; the binding takes either form
  // of the folder.
  for (const std::string& folder : {TestFolder(), TestFolder() + "\\"}) {
    SysHookLibrary library(folder);
    ASSERT_TRUE(library.Loaded()) << folder;
    EXPECT_TRUE(library.StartKeyboard());
    library.StopKeyboard();
  }
}

TEST(SysHookLibrary, AFolderWithoutAUsableLibraryBindsNothing) {
  test::TempDir empty;
  test::TempDir notALibrary;
  test::WriteFileBytes(notALibrary / kSysHookFileName, "MZ but nothing a loader accepts");
  // The current folder holds a real library: none of these may pick it up.
  ASSERT_TRUE(SetCurrentDirectoryA(TestFolder().c_str()));
  for (const std::string& folder : {empty.Path(), notALibrary.Path(), std::string()}) {
    SysHookLibrary library(folder);
    EXPECT_FALSE(library.Loaded()) << folder;
    EXPECT_FALSE(library.StartKeyboard());
    EXPECT_FALSE(library.StartMouse());
    EXPECT_FALSE(library.StartShell());
    library.SetHandle(0);  // unbound: nothing happens
    library.StopKeyboard();
    library.StopMouse();
    library.StopShell();
  }
}

}  // namespace
}  // namespace vlm::platform::detail
#endif  // _WIN32
