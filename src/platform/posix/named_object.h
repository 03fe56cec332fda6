#pragma once
// Per-user named kernel objects on POSIX: files in a folder that only their user can
// write ($XDG_RUNTIME_DIR, /run/user/<uid>, or a 0700 folder of the user's own), so
// another user can neither create nor take the names. Every object is checked to be a
// regular file of this user, so one that is not is refused, never taken for a holder.
// flock() on them stands in for the named mutexes and the holder counts of Windows:
// such a lock ends with the process however it ends.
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

// The object name "velmoran-<kind>-<name>" in the user's folder, the name escaped so
// that any text (slashes included) makes one valid name and different texts never meet.
[[nodiscard]] std::string ObjectName(std::string_view kind, std::string_view name);

// The folder of this user's objects, made and checked at the first use: empty when none
// is fit, `error` then holds why (an errno value).
[[nodiscard]] std::string Folder(int& error);

// Opens the object in the user's folder with close-on-exec, without following a
// symbolic link, mode 0600 when created; refuses (EACCES) an object that is not a
// regular file of this user. errno tells the failure.
[[nodiscard]] unique_fd Open(const std::string& objectName, int flags);

// Removes the name of the object (nothing when there is no folder).
void Remove(const std::string& objectName) noexcept;

// True when `fd` is still the object that carries `objectName` (not unlinked or replaced).
[[nodiscard]] bool StillNamed(int fd, const std::string& objectName);

// Opens objectName, creating it when missing, and takes the flock `operation` on it. An
// owner may unlink the object while another process waits for its lock: such a lock is
// taken again on the object that carries the name now. Invalid on failure, errno set
// (EWOULDBLOCK when a non-blocking lock is held elsewhere).
[[nodiscard]] unique_fd OpenLocked(const std::string& objectName, int operation);

}  // namespace vlm::platform::named_object
