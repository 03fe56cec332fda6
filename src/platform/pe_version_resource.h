#pragma once
// The version resource of a Windows program file read from its bytes, without the
// system's loader: how the POSIX build reads the file versions of Windows programs.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/fixed_file_info.h"

namespace vlm::platform {

// The fixed block of the first version resource (type 16, first name, first language)
// of a PE32 or PE32+ file. Nothing when the file has none, or when any header, table or
// offset on the way is broken or points outside the file.
[[nodiscard]] std::optional<FixedFileInfo> PeFixedFileInfo(std::span<const uint8_t> file);

}  // namespace vlm::platform
