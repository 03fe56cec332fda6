#pragma once
// The mouse pointer: the hourglass while the program is busy.
#include <cstdint>

namespace vlm::platform {

// Shows the hourglass (busy) or the normal arrow, over `window` when it is a window
// handle, else for the whole screen. No-op on POSIX.
void SetBusyCursor(bool busy, std::intptr_t window);

}  // namespace vlm::platform
