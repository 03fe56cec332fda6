#pragma once
// The X server's part of the POSIX window layer: names of the server's windows.
#include <string>

#include "platform/window.h"

namespace vlm::platform::posix {

// Title of an X server window, or of one destroyed moments ago whose name was seen while
// it lived; false when unknown (no display, no such window, no name).
// Weak: a program that never talks to the X server (a console program) does not link
// the desktop's part, and so does not load the X libraries; the function is then absent
// (its address null) and no title is known. A program with a connection links it.
[[nodiscard]] __attribute__((weak)) bool XWindowTitle(WindowHandle hWnd, std::string& title);

}  // namespace vlm::platform::posix
