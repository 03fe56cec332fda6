#pragma once
// Windows sharing modes among the product's own processes on POSIX.
//
// Each open records what it does and what it refuses to others as open-file-description
// locks far beyond any data, one place per fact. Reading is a shared (read) lock that
// every reader may take. Writing and every refusal are exclusive (write) locks, which
// the system grants only on a descriptor open for writing: a user who may only read a
// file can neither stop its writers nor pass for one. Several openers may hold the same
// fact at once, so each such fact has a row of places and an opener takes a free one;
// only write locks in a row count, so read locks that a reader puts there mean nothing.
// Locks of one open file description never conflict with themselves, so a lock query on
// our own descriptor sees only the other openers, in this process or any other.
//
// An open first marks its own facts, then looks for conflicting facts of others, and
// gives up on a conflict: two racing openers may both fail, never both succeed.
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace vlm::platform::posix {

// Marks the facts of an open with `access` and `share` on `lockFd` (a descriptor on the
// file, open for reading when `access` reads, and open for writing when the opener may
// write the file), then checks them against the other openers. On a descriptor that
// cannot write, the refusals of `share` are not recorded: only who may write a file may
// refuse it to others. 0, 70 on a sharing conflict, or the error of the lock call. On
// failure the caller closes the descriptor, which drops the marks.
[[nodiscard]] int32_t ClaimShare(int lockFd, Access access, Share share);

// The check of a writer that leaves no marks, for an append done in a single write: 0
// when no other opener refuses writing the file, 70 when one does, or the error of the
// lock query. `fd` is any descriptor on the file.
[[nodiscard]] int32_t CheckWritable(int fd);

// 0 when no opener of the file at `path` refuses its deletion, 75 when one does. A file
// that cannot be opened to ask has no product opener to ask about: 0.
[[nodiscard]] int32_t CheckDeletable(const std::string& path);

}  // namespace vlm::platform::posix
