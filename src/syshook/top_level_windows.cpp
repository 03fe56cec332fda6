#include "top_level_windows.h"

namespace vlm::syshook {

bool IsTopLevelWindow(HWND hWnd) { return GetAncestor(hWnd, GA_PARENT) == GetDesktopWindow(); }

void TopLevelWindows::Fill() {
  windows_.clear();
  EnumWindows(
      [](HWND hWnd, LPARAM self) -> BOOL {
        try {
          reinterpret_cast<TopLevelWindows*>(self)->windows_.insert(hWnd);
          return TRUE;
        } catch (...) {  // out of memory: nothing may cross the system's frames
          return FALSE;
        }
      },
      reinterpret_cast<LPARAM>(this));
}

void TopLevelWindows::Clear() noexcept { windows_.clear(); }

bool TopLevelWindows::AddIfTopLevel(HWND hWnd) {
  if (!IsTopLevelWindow(hWnd)) return false;
  windows_.insert(hWnd);
  return true;
}

bool TopLevelWindows::Remove(HWND hWnd) { return windows_.erase(hWnd) != 0; }

}  // namespace vlm::syshook
