#pragma once
// The file version of a POSIX program of the product: the same fixed block as a Windows
// version resource, kept in an ELF section of its own, so both builds read their
// programs' versions the same way.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/fixed_file_info.h"

namespace vlm::platform {

inline constexpr char kVersionSectionName[] = ".vlmver";

// The fixed block at the start of the section kVersionSectionName of an ELF file (32 or
// 64 bits, either byte order). Nothing when the file has no such section or its headers
// are broken or point outside it.
[[nodiscard]] std::optional<FixedFileInfo> ElfFixedFileInfo(std::span<const uint8_t> file);

}  // namespace vlm::platform
