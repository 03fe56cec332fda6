#pragma once
// The version of a program file: the fixed block of its version resource.
//
// Windows: the system's version library (GetFileVersionInfoSizeA, GetFileVersionInfoA and
// VerQueryValueA with the root query "\").
// POSIX: the file's own bytes: the version resource of a Windows program file (PE32 and
// PE32+), or the version section of the product's ELF programs (elf_version_section.h).
#include <optional>
#include <string>

#include "platform/fixed_file_info.h"

namespace vlm::platform {

// Nothing when the file is missing, unreadable or carries no version.
[[nodiscard]] std::optional<FixedFileInfo> ReadFileVersion(const std::string& path);

}  // namespace vlm::platform
