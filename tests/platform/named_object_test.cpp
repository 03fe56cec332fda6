// The per-user objects of POSIX (single-instance names, shared blocks and their guards)
// live in a folder that only their user can write: another user can neither take a name
// nor plant an object, and an object that is not the user's own is reported, never taken
// for a running instance.
#ifndef _WIN32
#include "platform/posix/named_object.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/process.h"
#include "platform/process_test_support.h"
#include "platform/shared_memory.h"
#include "support/another_user.h"
#include "support/test_support.h"

namespace vlm::platform {
namespace {

using test::UniqueName;

std::string UserFolder() {
  int error = 0;
  const std::string folder = named_object::Folder(error);
  EXPECT_EQ(error, 0);
  return folder;
}

std::string InFolder(std::string_view kind, const std::string& name) {
  return UserFolder() + "/" + named_object::ObjectName(kind, name);
}

TEST(UserObjects, LiveInAFolderOfTheUserThatNobodyElseMayEnter) {
  const std::string folder = UserFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;

  const std::string name = UniqueName("vlm-folder");
  unique_instance guard;
  int32_t error = -1;
  ASSERT_EQ(ClaimSingleInstance(name, guard, error), InstanceClaim::Claimed);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(::lstat(InFolder("i", name).c_str(), &info), 0) << "the claim is an object of that folder";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// What the old names in /dev/shm allowed: a second user took the names first, and the
// checker and the lock screen ended as if already running.
TEST(UserObjects, AnotherUserCannotTakeTheNamesOfThisUser) {
  if (!test::CanActAsAnotherUser()) GTEST_SKIP() << "acting as a second user needs root";
  const std::string name = UniqueName("vlm-squat");
  const std::string folder = UserFolder();
  const std::string uid = std::to_string(::geteuid());
  const std::string oldNames[] = {"/velmoran-" + uid + "-i-" + name, "/velmoran-" + uid + "-g-" + name,
                                  "/velmoran-" + uid + "-m-" + name};
  const int squatter = test::AsAnotherUser([&] {
    int planted = 0;
    for (const std::string& old : oldNames) {
      const int fd = ::shm_open(old.c_str(), O_RDWR | O_CREAT, 0644);
      if (fd >= 0) ::close(fd), ++planted;
    }
    // The folder of the user refuses every new name.
    for (const char* kind : {"i", "g", "m"}) {
      const std::string path = folder + "/" + named_object::ObjectName(kind, name);
      if (::open(path.c_str(), O_RDWR | O_CREAT, 0644) >= 0 || errno != EACCES) return 10;
    }
    return planted;
  });
  ASSERT_EQ(squatter, 3) << "the second user plants the old names and is kept out of the folder";

  unique_instance guard;
  int32_t error = -1;
  EXPECT_EQ(ClaimSingleInstance(name, guard, error), InstanceClaim::Claimed) << error;
  uint32_t lastError = 1;
  const unique_mapping block = CreateSharedMapping(name, 4096, lastError);
  EXPECT_TRUE(block) << lastError;
  for (const std::string& old : oldNames) ::shm_unlink(old.c_str());
}

// An object under the user's own name that is not the user's own regular file: another
// user's (placed by root), a FIFO, a symbolic link. Each is an error that is told, never a
// running instance, and nothing hangs.
TEST(UserObjects, AnObjectThatIsNotTheUsersOwnFileIsAnErrorNotARunningInstance) {
  const struct {
    const char* what;
    std::function<int(const std::string&)> plant;  // 0 when planted
  } cases[] = {
      {"of another user",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
         if (fd < 0) return -1;
         ::close(fd);
         return ::geteuid() == 0 ? ::chown(path.c_str(), test::kAnotherUid, test::kAnotherGid) : -2;
       }},
      {"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }},
      {"a symbolic link", [](const std::string& path) { return ::symlink("/tmp", path.c_str()); }},
  };
  bool withoutAnotherUser = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = UniqueName("vlm-planted");
    const std::string instancePath = InFolder("i", name);
    const int planted = c.plant(instancePath);
    if (planted == -2) {
      ::unlink(instancePath.c_str());
      withoutAnotherUser = true;
      continue;
    }
    ASSERT_EQ(planted, 0) << errno;

    unique_instance guard;
    int32_t error = 0;
    EXPECT_EQ(ClaimSingleInstance(name, guard, error), InstanceClaim::Failed);
    EXPECT_NE(error, 0);
    EXPECT_EQ(test::RunHelper("vlm_proc_instance", {name}), 3);

    // The guard of a shared block: the block cannot be had, and says why.
    const std::string guardPath = InFolder("g", name);
    ASSERT_EQ(c.plant(guardPath), 0);
    uint32_t lastError = 0;
    EXPECT_FALSE(CreateSharedMapping(name, 4096, lastError));
    EXPECT_NE(lastError, 0u);
    ::unlink(instancePath.c_str());
    ::unlink(guardPath.c_str());
  }
  if (withoutAnotherUser) GTEST_SKIP() << "giving a file to another user needs root: that case did not run";
}

}  // namespace
}  // namespace vlm::platform
#endif
