#pragma once
// How the directory search filters entries by attribute, on both backends.
#include <cstdint>

#include "platform/file_system.h"

namespace vlm::platform {

// The attr:: bits the interface reports; any other bit of the system is dropped.
inline constexpr uint32_t kKnownAttributeBits =
    attr::ReadOnly | attr::Hidden | attr::System | attr::Directory | attr::Archive | attr::ReparsePoint;

// An entry is reported when every hidden, system and folder bit it has is asked for by
// `mask`: plain, read-only and archive entries always are.
[[nodiscard]] constexpr bool EntryWanted(uint32_t attributes, uint32_t mask) {
  return (attributes & (attr::Hidden | attr::System | attr::Directory) & ~mask) == 0;
}

}  // namespace vlm::platform
