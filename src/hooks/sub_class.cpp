#include "hooks/sub_class.h"

#include <utility>

namespace vlm {

CSubClass::CSubClass(ProcMsgHandler procMsg) : procMsg_(std::move(procMsg)) {}

CSubClass::~CSubClass() { UnSubClass(); }

void CSubClass::SubClass(platform::WindowHandle hWnd) {
  UnSubClass();
  targetWnd_ = hWnd;
  attached_ = MSubclass::AttachSubclass(this, hWnd);
}

void CSubClass::UnSubClass() {
  if (!attached_) return;
  attached_ = false;
  MSubclass::DetachSubclass(this, targetWnd_);
}

std::intptr_t CSubClass::DispatchMsg(platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                                     std::intptr_t lParam) noexcept {
  try {
    if (procMsg_) procMsg_(hWnd, uMsg, wParam, lParam);
  } catch (...) {
    // Dropped: nothing may leave a window procedure.
  }
  return 0;
}

}  // namespace vlm
