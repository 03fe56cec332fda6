#pragma once
// What an installer needs beyond plain file access: the kind of an entry without following
// a link, moves that never replace and move a link itself, and the free space of a folder.
// Results are run-time error numbers, as in platform/file_system.h.
#include <cstdint>
#include <string>

namespace vlm::platform {

// A link is a symbolic link on POSIX and any reparse point (link, junction) on Windows.
enum class EntryKind : uint8_t { Missing, File, Link, Other };

// The kind of the entry at `path` itself, never of what a link points at.
[[nodiscard]] int32_t KindOfEntry(const std::string& path, EntryKind& kind);

// Renames `from` to `to` in the same folder; refused (58) when `to` exists. A link is moved
// as itself. A file held by another opener that refuses deletion is refused (75).
[[nodiscard]] int32_t MoveEntry(const std::string& from, const std::string& to);

// Removes the entry at `path`: a link itself, a file as DeleteFile does; 75 for anything
// else (a folder, a device, a named pipe).
[[nodiscard]] int32_t RemoveEntry(const std::string& path);

// Bytes that the caller may still write on the volume of `folder`.
[[nodiscard]] int32_t FreeDiskBytes(const std::string& folder, uint64_t& bytes);

}  // namespace vlm::platform
