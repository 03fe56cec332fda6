#pragma once
// A running program's own file cannot be written or deleted on Windows. On POSIX it can,
// so a product program holds its own file, from its start, with an open that lets others
// read it only (the sharing of file_system.h): the product's other programs, the upgrade
// among them, then find it in use as on Windows.
#include <cstdint>

namespace vlm::platform {

// Holds the running program's file until the program ends. 0, or the error of the open;
// on Windows nothing to do (0). Calling it again keeps the first hold.
[[nodiscard]] int32_t HoldOwnProgramFile();

}  // namespace vlm::platform
