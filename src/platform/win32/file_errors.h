#pragma once
// Win32 error codes to the run-time error numbers of the file-system interface: one table
// for the whole Windows backend.
#include <cstdint>

namespace vlm::platform::win32 {

// What the failed call was doing: a sharing or lock violation is "in use" (70) when
// opening and an access error (75) when deleting or replacing.
enum class FileOp : uint8_t { Open, Delete, Other };

[[nodiscard]] int32_t ErrorFromWin32(unsigned long code, FileOp op = FileOp::Other);
// The thread's last error, mapped.
[[nodiscard]] int32_t LastFileError(FileOp op = FileOp::Other);

}  // namespace vlm::platform::win32
