#pragma once
// Titles of the X server's windows as the product's texts (Windows-1252).
#include <string>

#include "platform/posix/x11_connection.h"

namespace vlm::platform::posix::x11 {

// The window's _NET_WM_NAME (UTF-8), else its WM_NAME; false when the window has
// neither or is gone.
[[nodiscard]] bool ReadWindowTitle(const Server& server, Window window, std::string& title);

}  // namespace vlm::platform::posix::x11
