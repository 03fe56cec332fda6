#pragma once
// Runs a piece of a test as a second Unix user of the machine, as an attacker with an
// account of their own would act: a forked child that takes a uid and gid no other
// process of the test has. Only root can do so; AsAnotherUser is then false.
#ifndef _WIN32
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vlm::test {

// A uid and gid that no account of a test machine uses.
inline constexpr uid_t kAnotherUid = 54321;
inline constexpr gid_t kAnotherGid = 54321;

// True when this test may act as another user.
inline bool CanActAsAnotherUser() { return ::geteuid() == 0; }

// Runs `work` in a child as kAnotherUid; its result (0 to 255) is the child's exit code.
// -1 when the child could not be made or could not become that user.
inline int AsAnotherUser(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kAnotherGid, kAnotherGid, kAnotherGid) != 0 ||
        ::setresuid(kAnotherUid, kAnotherUid, kAnotherUid) != 0) {
      ::_exit(255);
    }
    ::_exit(work() & 0xFF);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace vlm::test
#endif
