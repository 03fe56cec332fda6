#pragma once
// The top-level windows of the desktop that the shell notifications have seen. A
// window's destruction is notified when the window is already gone and can no longer be
// asked for its parent, so it is reported only for a window known to be top-level.
#include <windows.h>

#include <unordered_set>

namespace vlm::syshook {

// A window whose parent is the desktop (message-only and child windows are not).
[[nodiscard]] bool IsTopLevelWindow(HWND hWnd);

class TopLevelWindows {
 public:
  // Starts from the top-level windows that exist now.
  void Fill();
  void Clear() noexcept;
  // True when the window is top-level; it is then remembered.
  [[nodiscard]] bool AddIfTopLevel(HWND hWnd);
  // True when the window was remembered; it is forgotten.
  [[nodiscard]] bool Remove(HWND hWnd);

 private:
  std::unordered_set<HWND> windows_;
};

}  // namespace vlm::syshook
