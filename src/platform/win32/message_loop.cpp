// Messages, timers and the message loop of the program's thread on Windows.
#include "platform/win32/user32.h"
#include "platform/window.h"

namespace vlm::platform {
namespace {
HWND AsHwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
}  // namespace

uint32_t RegisterWindowMessage(const std::string& name) { return RegisterWindowMessageA(name.c_str()); }

std::intptr_t SendMessage(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  return SendMessageA(AsHwnd(hWnd), uMsg, wParam, lParam);
}

bool PostMessage(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  return PostMessageA(AsHwnd(hWnd), uMsg, wParam, lParam) != FALSE;
}

bool SetTimer(WindowHandle hWnd, std::uintptr_t id, uint32_t intervalMs) {
  return ::SetTimer(AsHwnd(hWnd), id, intervalMs, nullptr) != 0;
}

bool KillTimer(WindowHandle hWnd, std::uintptr_t id) { return ::KillTimer(AsHwnd(hWnd), id) != FALSE; }

int32_t RunMessageLoop() {
  MSG msg{};
  for (;;) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int32_t>(msg.wParam);  // WM_QUIT
    if (got == -1) return -1;                                // no message queue to read
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PostQuitMessage(int32_t exitCode) { ::PostQuitMessage(exitCode); }

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit request for the thread's main message loop.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace vlm::platform
