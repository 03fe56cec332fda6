#pragma once
// CSubClass: lets an object see every message of a window, as its ProcMsg event, before
// the window's own procedure handles it. The bookkeeping lives on the window as named
// properties, and one shared procedure (MSubclass::SubclassWndProc) serves every
// subclassed window:
//   "Count"            number of subscribers attached to the window;
//   "<handle digits>"  the window procedure in place before the first subscriber;
//   "Obj#<n>"          address of the n-th subscriber, n = 1..Count.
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

  void SubClass(platform::WindowHandle hWnd);
  void UnSubClass();
  [[nodiscard]] platform::WindowHandle TargetWnd() const noexcept { return targetWnd_; }

  // Whether the current message goes on to the window's previous procedure after ProcMsg.
  [[nodiscard]] bool CallDef() const noexcept { return callDef_; }
  void CallDef(bool NewMsgResp) noexcept { callDef_ = NewMsgResp; }

  // Raises ProcMsg with the four arguments; 0. Never throws.
  std::intptr_t DispatchMsg(platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                            std::intptr_t lParam) noexcept;

 private:
  ProcMsgHandler procMsg_;
  platform::WindowHandle targetWnd_ = 0;
  bool callDef_ = true;
};

namespace MSubclass {
void AttachSubclass(CSubClass* subscriber, platform::WindowHandle hWnd);
void DetachSubclass(CSubClass* subscriber, platform::WindowHandle hWnd);
std::intptr_t SubclassWndProc(platform::WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                              std::intptr_t lParam);
}  // namespace MSubclass

}  // namespace vlm
