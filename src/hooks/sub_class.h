#pragma once
// CSubClass: lets an object see every message of a window, as its ProcMsg event, before
// the window's own procedure handles it. The bookkeeping lives on the window as named
// properties, and one shared procedure (MSubclass::SubclassWndProc) serves every
// subclassed window:
//   "Count"            number of subscribers attached to the window;
//   "<handle digits>"  the window procedure in place before the first subscriber;
//   "Obj#<n>"          address of the n-th subscriber, n = 1..Count.
// Property values are pointer-sized, so 64-bit procedures and addresses fit.
#include <cstdint>
#include <functional>

#include "platform/window.h"

namespace vlm {

class CSubClass {
 public:
  using ProcMsgHandler =
      std::function<void(platform::WindowHandle hWnd, uint32_t iMsg, std::uintptr_t wParam, std::intptr_t lParam)>;

  explicit CSubClass(ProcMsgHandler procMsg);
  // Detaches from the stored window.
  ~CSubClass();
  CSubClass(const CSubClass&) = delete;
  CSubClass& operator=(const CSubClass&) = delete;

  // Attaches to `hWnd` (first detaching from a window it was attached to, so it is never
  // attached twice). When the window's procedure cannot be replaced it stays detached.
  void SubClass(platform::WindowHandle hWnd);
  void UnSubClass();
  [[nodiscard]] platform::WindowHandle TargetWnd() const noexcept { return targetWnd_; }
  [[nodiscard]] bool Attached() const noexcept { return attached_; }

  // Whether the current message goes on to the window's previous procedure after ProcMsg.
  [[nodiscard]] bool CallDef() const noexcept { return callDef_; }
  void CallDef(bool NewMsgResp) noexcept { callDef_ = NewMsgResp; }

  // Raises ProcMsg with the four arguments; 0. An exception of the handler is dropped:
  // it would otherwise cross a window or hook procedure.
  std::intptr_t DispatchMsg(platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                            std::intptr_t lParam) noexcept;

 private:
  ProcMsgHandler procMsg_;
  platform::WindowHandle targetWnd_ = 0;
  bool attached_ = false;
  bool callDef_ = true;
};

namespace MSubclass {
// False when the window's procedure could not be replaced (nothing attached then).
bool AttachSubclass(CSubClass* subscriber, platform::WindowHandle hWnd);
// Nothing changes when `subscriber` is not attached to the window.
void DetachSubclass(CSubClass* subscriber, platform::WindowHandle hWnd);
std::intptr_t SubclassWndProc(platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                              std::intptr_t lParam);
}  // namespace MSubclass

}  // namespace vlm
