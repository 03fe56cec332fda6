#pragma once
// Windows file attributes on POSIX: read-only is the absence of every write permission
// bit; hidden, system and archive live in a user extended attribute; a name starting
// with "." is hidden as well.
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace vlm::platform::posix {

inline constexpr const char* kAttributesXattr = "user.velmoran.attributes";

[[nodiscard]] inline bool IsReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The attr:: bits of the entry at `path` whose status is `st`.
[[nodiscard]] uint32_t AttributesOf(const std::string& path, const struct stat& st);

}  // namespace vlm::platform::posix
