#pragma once
// The X server's part of the POSIX window layer: names of the server's windows.
#include <string>

#include "platform/window.h"

namespace vlm::platform::posix {

// Title of an X server window, or of one destroyed moments ago whose name was seen while
// it lived; false when unknown (no display, no such window, no name).
[[nodiscard]] bool XWindowTitle(WindowHandle hWnd, std::string& title);

}  // namespace vlm::platform::posix
