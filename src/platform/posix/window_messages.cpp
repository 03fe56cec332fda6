// Messages of the in-process windows: registered message numbers, direct calls of the
// procedures and the default handling.
#include <cctype>
#include <map>

#include "platform/posix/window_table.h"

namespace vlm::platform {

namespace {

constexpr uint32_t kFirstRegisteredMessage = 0xC000;
constexpr uint32_t kLastRegisteredMessage = 0xFFFF;

std::string FoldCase(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

uint32_t RegisterWindowMessage(const std::string& name) {
  static std::map<std::string, uint32_t> registered;
  if (name.empty()) return 0;
  const std::string key = FoldCase(name);
  if (const auto found = registered.find(key); found != registered.end()) return found->second;
  const uint32_t number = kFirstRegisteredMessage + static_cast<uint32_t>(registered.size());
  if (number > kLastRegisteredMessage) return 0;
  registered.emplace(key, number);
  return number;
}

std::intptr_t CallWindowProc(std::intptr_t proc, WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                             std::intptr_t lParam) {
  if (proc == 0) return 0;
  return reinterpret_cast<WindowProc>(proc)(hWnd, uMsg, wParam, lParam);
}

std::intptr_t SendMessage(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  const posix::LocalWindow* window = posix::FindLocalWindow(hWnd);
  if (window == nullptr) return 0;
  // The procedure may destroy the window or make others: nothing of the table is held
  // across the call.
  const std::intptr_t proc = window->proc;
  return CallWindowProc(proc, hWnd, uMsg, wParam, lParam);
}

std::intptr_t DefWindowProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {
  if (uMsg == kWmClose) (void)DestroyWindow(hWnd);
  return 0;
}

}  // namespace vlm::platform
