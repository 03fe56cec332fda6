// The in-process windows: handles never reused, procedures, captions, parent and
// children, and per-window properties.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/posix/window_table.h"
#include "platform/posix/x11_desktop.h"

namespace vlm::platform {
namespace posix {
namespace {

struct WindowTable {
  std::unordered_map<WindowHandle, LocalWindow> windows;
  WindowHandle nextHandle = kFirstLocalWindow;
};

WindowTable& Table() {
  static WindowTable table;
  return table;
}

std::vector<WindowHandle> ChildrenOf(WindowHandle parent) {
  std::vector<WindowHandle> children;
  for (const auto& [handle, window] : Table().windows) {
    if (window.parent == parent) children.push_back(handle);
  }
  std::sort(children.begin(), children.end());  // the order they were made in
  return children;
}

using Property = std::pair<std::string, std::intptr_t>;

// Property names are atoms on Windows, which compare in any letter case.
Property* FindProperty(LocalWindow& window, const std::string& name) {
  for (Property& property : window.properties) {
    if (::strcasecmp(property.first.c_str(), name.c_str()) == 0) return &property;
  }
  return nullptr;
}

}  // namespace

LocalWindow* FindLocalWindow(WindowHandle hWnd) {
  auto& windows = Table().windows;
  const auto found = windows.find(hWnd);
  return found == windows.end() ? nullptr : &found->second;
}

}  // namespace posix

using posix::FindLocalWindow;

void window_traits::close(type h) noexcept {
  const int saved = errno;
  (void)DestroyWindow(h);
  errno = saved;
}

int32_t CreateHiddenWindow(const std::string& caption, WindowProc proc, WindowHandle parent,
                           unique_window& window) {
  if (parent != 0 && FindLocalWindow(parent) == nullptr) return EINVAL;
  posix::LocalWindow created;
  created.proc = ProcValue(proc != nullptr ? proc : &DefWindowProc);
  created.parent = parent;
  created.caption = caption;
  auto& table = posix::Table();
  const WindowHandle handle = table.nextHandle++;
  table.windows.emplace(handle, std::move(created));
  window.reset(handle);
  return 0;
}

bool IsWindow(WindowHandle hWnd) { return FindLocalWindow(hWnd) != nullptr; }

bool DestroyWindow(WindowHandle hWnd) {
  posix::LocalWindow* window = FindLocalWindow(hWnd);
  if (window == nullptr || window->destroying) return false;
  window->destroying = true;
  SendMessage(hWnd, kWmDestroy, 0, 0);
  for (const WindowHandle child : posix::ChildrenOf(hWnd)) (void)DestroyWindow(child);
  posix::Table().windows.erase(hWnd);
  posix::ForgetTimersOf(hWnd);
  return true;
}

void ShowWindow(WindowHandle hWnd, bool visible) {
  if (posix::LocalWindow* window = FindLocalWindow(hWnd)) window->visible = visible;
}

int32_t GetWindowText(WindowHandle hWnd, std::string& text, int32_t bufferChars) {
  text.clear();
  if (bufferChars <= 0) return 0;
  if (const posix::LocalWindow* window = FindLocalWindow(hWnd)) {
    text = window->caption;
  } else if (hWnd == 0 || hWnd >= kFirstLocalWindow || &posix::XWindowTitle == nullptr ||
             !posix::XWindowTitle(hWnd, text)) {
    text.clear();
    return 0;
  }
  // Like the platform's buffer: the terminator takes the last place.
  if (text.size() >= static_cast<std::size_t>(bufferChars)) text.resize(static_cast<std::size_t>(bufferChars) - 1);
  return static_cast<int32_t>(text.size());
}

bool SetWindowText(WindowHandle hWnd, const std::string& text) {
  posix::LocalWindow* window = FindLocalWindow(hWnd);
  if (window == nullptr) return false;
  window->caption = text;
  return true;
}

std::intptr_t SetWindowProc(WindowHandle hWnd, std::intptr_t proc) {
  posix::LocalWindow* window = FindLocalWindow(hWnd);
  if (window == nullptr) return 0;
  return std::exchange(window->proc, proc);
}

std::intptr_t GetWindowProc(WindowHandle hWnd) {
  const posix::LocalWindow* window = FindLocalWindow(hWnd);
  return window == nullptr ? 0 : window->proc;
}

bool SetProp(WindowHandle hWnd, const std::string& name, std::intptr_t value) {
  posix::LocalWindow* window = FindLocalWindow(hWnd);
  if (window == nullptr || name.empty()) return false;
  if (posix::Property* property = posix::FindProperty(*window, name)) {
    property->second = value;
  } else {
    window->properties.emplace_back(name, value);
  }
  return true;
}

std::intptr_t GetProp(WindowHandle hWnd, const std::string& name) {
  posix::LocalWindow* window = FindLocalWindow(hWnd);
  if (window == nullptr) return 0;
  const posix::Property* property = posix::FindProperty(*window, name);
  return property == nullptr ? 0 : property->second;
}

std::intptr_t RemoveProp(WindowHandle hWnd, const std::string& name) {
  posix::LocalWindow* window = FindLocalWindow(hWnd);
  if (window == nullptr) return 0;
  posix::Property* property = posix::FindProperty(*window, name);
  if (property == nullptr) return 0;
  const std::intptr_t value = property->second;
  window->properties.erase(window->properties.begin() + (property - window->properties.data()));
  return value;
}

bool ScreenToClient(WindowHandle hWnd, int32_t& /*x*/, int32_t& /*y*/) {
  // In-process windows sit at (0, 0) of a screen they are never shown on.
  return FindLocalWindow(hWnd) != nullptr;
}

}  // namespace vlm::platform
