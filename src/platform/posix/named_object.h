#pragma once
// Per-user named kernel objects on POSIX: shared-memory objects whose names carry the
// user id, so the objects of two users never meet, and whose owner is checked, so an
// object planted by another user is refused. flock() on them stands in for the named
// mutexes and the holder counts of Windows: such a lock ends with the process however it
// ends.
#include <string>
#include <string_view>

#include "platform/unique_handle.h"

namespace vlm::platform::named_object {

struct fd_traits {
  using type = int;
  static type invalid() noexcept { return -1; }
  static void close(type fd) noexcept;  // keeps errno
};
using unique_fd = unique_handle<fd_traits>;

// The object name "/velmoran-<uid>-<kind>-<name>", the name escaped so that any text
// (slashes included) makes one valid name and different texts never meet.
[[nodiscard]] std::string ObjectName(std::string_view kind, std::string_view name);

// shm_open with close-on-exec and mode 0600; refuses (EACCES) an object of another user.
// errno tells the failure.
[[nodiscard]] unique_fd Open(const std::string& objectName, int flags);

// True when `fd` is still the object that carries `objectName` (not unlinked or replaced).
[[nodiscard]] bool StillNamed(int fd, const std::string& objectName);

// Opens objectName, creating it when missing, and takes the flock `operation` on it. An
// owner may unlink the object while another process waits for its lock: such a lock is
// taken again on the object that carries the name now. Invalid on failure, errno set
// (EWOULDBLOCK when a non-blocking lock is held elsewhere).
[[nodiscard]] unique_fd OpenLocked(const std::string& objectName, int operation);

}  // namespace vlm::platform::named_object
