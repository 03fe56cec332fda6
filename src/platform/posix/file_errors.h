#pragma once
// errno to the run-time error numbers of the file-system interface: one table for the
// whole POSIX backend.
#include <cstdint>
#include <string>

namespace vlm::platform::posix {

// What the failed call was doing: a sharing conflict is "in use" (70) when opening and an
// access error (75) when deleting or replacing, as on Windows.
enum class FileOp : uint8_t { Open, Delete, Other };

[[nodiscard]] int32_t ErrorFromErrno(int error, FileOp op = FileOp::Other);

// Like ErrorFromErrno, but tells a missing file (53) from a missing folder on its way (76)
// for ENOENT, as Windows does.
[[nodiscard]] int32_t ErrorForPath(int error, const std::string& path, FileOp op = FileOp::Other);

}  // namespace vlm::platform::posix
