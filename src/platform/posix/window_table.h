#pragma once
// The in-process windows of the POSIX window layer, shared by its parts (the table, the
// messages and the message loop). Single-threaded: the message loop's thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace vlm::platform::posix {

struct LocalWindow {
  std::intptr_t proc = 0;
  WindowHandle parent = 0;
  std::string caption;
  bool visible = false;
  bool destroying = false;  // kWmDestroy sent; gone when its children are
  std::vector<std::pair<std::string, std::intptr_t>> properties;
};

// The window with this handle, or nullptr. The pointer is good only until the next call
// that may run a window procedure (which may create or destroy windows).
[[nodiscard]] LocalWindow* FindLocalWindow(WindowHandle hWnd);

// The message loop forgets the timers of a window that is gone (event_loop.cpp).
void ForgetTimersOf(WindowHandle hWnd);

}  // namespace vlm::platform::posix
