#pragma once
// HookModule: the two hooks of the program's own thread (mouse and keyboard) and the
// control that receives what they see, as messages 1028 and 1029 injected through the
// control's SubClasser. One hook of each kind at most; everything runs on the thread
// of the message loop.
#include <cstdint>

#include "platform/window.h"

namespace vlm {

class MBHook;

namespace HookModule {

inline constexpr uint32_t kLocalMouseMessage = platform::kWmUser + 4;  // 1028
inline constexpr uint32_t kLocalKeybMessage = platform::kWmUser + 5;   // 1029

// The control that receives local events and its ParentWnd (the window named in them).
void SetHookTarget(platform::WindowHandle parentWnd, MBHook* control) noexcept;
// Forgets `control` if it is the target, so no hook reaches a control that ended.
void ClearHookTarget(const MBHook* control) noexcept;

void StartLocalMouseHook();
void StopLocalMouseHook() noexcept;
void StartLocalKeybHook();
void StopLocalKeybHook() noexcept;
[[nodiscard]] bool LocalMouseHookInstalled() noexcept;
[[nodiscard]] bool LocalKeybHookInstalled() noexcept;

// Set by a LocalKeyPress handler to swallow the key.
[[nodiscard]] bool& LocalKeyCancel() noexcept;

std::intptr_t LocalMouseProc(int32_t code, std::uintptr_t wParam, std::intptr_t lParam);
std::intptr_t LocalKeybProc(int32_t code, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace HookModule
}  // namespace vlm
