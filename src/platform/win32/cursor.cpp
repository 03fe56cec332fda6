#include "platform/cursor.h"

#include <windows.h>

namespace vlm::platform {

void SetBusyCursor(bool busy, std::intptr_t window) {
  HCURSOR cursor = ::LoadCursorA(nullptr, busy ? IDC_WAIT : IDC_ARROW);
  if (window != 0) {
    // The class cursor is what the window shows on every mouse move from now on.
    ::SetClassLongPtrA(reinterpret_cast<HWND>(window), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  }
  ::SetCursor(cursor);
}

}  // namespace vlm::platform
