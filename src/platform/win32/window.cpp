// Windows of the program on Windows: one window class whose procedure hands every
// message to the procedure given at creation (kept in the window's user data), texts,
// procedures and properties.
#include "platform/win32/user32.h"
#include "platform/window.h"

namespace vlm::platform {
namespace {

// The one class that every window of CreateHiddenWindow uses.
constexpr char kClassName[] = "VelmoranWnd";

HWND AsHwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }

// The class procedure: what the window was created with, or the default handling while
// CreateWindowExA runs (before the procedure is stored).
LRESULT CALLBACK ClassWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The user data holds the WindowProc, which CreateHiddenWindow stores only after CreateWindowExA
  // returns, so the messages sent during creation find null.
  const auto proc = reinterpret_cast<WindowProc>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (proc == nullptr) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // WindowProc has the same shape as the platform's procedure, so it is called directly.
  return proc(reinterpret_cast<WindowHandle>(hwnd), msg, wParam, lParam);
}

// Registers the class once per process; false when the platform refused.
bool RegisterWindowClass() {
  // Registered once per process; the result, a failure too, is kept for every later call.
  static const bool registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ClassWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

int32_t LastErrorOr(DWORD fallback) {
  const DWORD error = GetLastError();
  // A zero error code becomes the fallback, so a failure never reports 0, which means success to
  // CreateHiddenWindow's callers.
  return static_cast<int32_t>(error != 0 ? error : fallback);
}

}  // namespace

void window_traits::close(type h) noexcept {
  // Saved and put back so that destruction during cleanup keeps the code of the call that failed.
  const DWORD saved = GetLastError();
  ::DestroyWindow(AsHwnd(h));
  SetLastError(saved);
}

int32_t CreateHiddenWindow(const std::string& caption, WindowProc proc, WindowHandle parent,
                           unique_window& window) {
  if (!RegisterWindowClass()) return LastErrorOr(ERROR_CANNOT_FIND_WND_CLASS);
  // Fixed single border, no minimise or maximise box; never shown unless asked.
  const DWORD style = parent != 0 ? WS_CHILD : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
  // A child window is placed at 0 with size 0. A top-level window leaves its place and size to the
  // system.
  const int place = parent != 0 ? 0 : CW_USEDEFAULT;
  // Cleared first so that LastErrorOr does not report an error left over from an earlier call.
  SetLastError(0);
  HWND hwnd = CreateWindowExA(0, kClassName, caption.c_str(), style, place, place, place, place, AsHwnd(parent),
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  if (hwnd == nullptr) return LastErrorOr(ERROR_INVALID_WINDOW_HANDLE);
  // From here on, ClassWindowProc passes each message to proc.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(proc));
  // The caller's window takes ownership only when creation succeeds.
  window.reset(reinterpret_cast<WindowHandle>(hwnd));
  return 0;
}

bool IsWindow(WindowHandle hWnd) { return ::IsWindow(AsHwnd(hWnd)) != FALSE; }

bool DestroyWindow(WindowHandle hWnd) { return ::DestroyWindow(AsHwnd(hWnd)) != FALSE; }

void ShowWindow(WindowHandle hWnd, bool visible) { ::ShowWindow(AsHwnd(hWnd), visible ? SW_SHOW : SW_HIDE); }

int32_t GetWindowText(WindowHandle hWnd, std::string& text, int32_t bufferChars) {
  // Cleared first, so every failure leaves the text empty.
  text.clear();
  if (bufferChars <= 0) return 0;
  std::string buffer(static_cast<std::size_t>(bufferChars), '\0');
  const int count = GetWindowTextA(AsHwnd(hWnd), buffer.data(), bufferChars);
  if (count <= 0) return 0;
  // The count excludes the terminator, so the text holds exactly the copied characters.
  text.assign(buffer.data(), static_cast<std::size_t>(count));
  return count;
}

bool SetWindowText(WindowHandle hWnd, const std::string& text) {
  return SetWindowTextA(AsHwnd(hWnd), text.c_str()) != FALSE;
}

std::intptr_t SetWindowProc(WindowHandle hWnd, std::intptr_t proc) {
  // The previous procedure comes back as the value that CallWindowProc and a later SetWindowProc
  // take.
  return SetWindowLongPtrA(AsHwnd(hWnd), GWLP_WNDPROC, proc);
}

std::intptr_t GetWindowProc(WindowHandle hWnd) { return GetWindowLongPtrA(AsHwnd(hWnd), GWLP_WNDPROC); }

std::intptr_t CallWindowProc(std::intptr_t proc, WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                             std::intptr_t lParam) {
  // An empty procedure value answers 0 without calling anything.
  if (proc == 0) return 0;
  return CallWindowProcA(reinterpret_cast<WNDPROC>(proc), AsHwnd(hWnd), uMsg, wParam, lParam);
}

std::intptr_t DefWindowProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  return DefWindowProcA(AsHwnd(hWnd), uMsg, wParam, lParam);
}

bool SetProp(WindowHandle hWnd, const std::string& name, std::intptr_t value) {
  return SetPropA(AsHwnd(hWnd), name.c_str(), reinterpret_cast<HANDLE>(value)) != FALSE;
}

std::intptr_t GetProp(WindowHandle hWnd, const std::string& name) {
  return reinterpret_cast<std::intptr_t>(GetPropA(AsHwnd(hWnd), name.c_str()));
}

std::intptr_t RemoveProp(WindowHandle hWnd, const std::string& name) {
  return reinterpret_cast<std::intptr_t>(RemovePropA(AsHwnd(hWnd), name.c_str()));
}

bool ScreenToClient(WindowHandle hWnd, int32_t& x, int32_t& y) {
  POINT point{x, y};
  if (!::ScreenToClient(AsHwnd(hWnd), &point)) return false;
  x = point.x;
  y = point.y;
  return true;
}

}  // namespace vlm::platform
