#pragma once
// Windows sharing modes among the product's own processes on POSIX.
//
// Each open records what it does and what it refuses to others as shared (read)
// open-file-description locks, one byte per fact, far beyond any data. Locks of one
// open file description never conflict with themselves, so a lock query on our own
// descriptor sees only the other openers, in this process or any other.
//
// An open first marks its own facts, then looks for conflicting facts of others, and
// gives up on a conflict: two racing openers may both fail, never both succeed.
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace vlm::platform::posix {

// Marks the facts of an open with `access` and `share` on `lockFd` (a descriptor open for
// reading on the file), then checks them against the other openers. 0, 70 on a sharing
// conflict, or the error of the lock call. On failure the caller closes the descriptor,
// which drops the marks.
[[nodiscard]] int32_t ClaimShare(int lockFd, Access access, Share share);

// 0 when no opener of the file at `path` refuses its deletion, 75 when one does. A file
// that cannot be opened to ask has no product opener to ask about: 0.
[[nodiscard]] int32_t CheckDeletable(const std::string& path);

}  // namespace vlm::platform::posix
