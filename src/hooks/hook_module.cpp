#include "hooks/hook_module.h"

#include "hooks/mb_hook.h"

namespace vlm::HookModule {
namespace {

struct ModuleState {
  platform::unique_thread_hook MouseHookHandle;
  platform::unique_thread_hook KeybHookHandle;
  MBHook* HookControl = nullptr;
  platform::WindowHandle HookParentWnd = 0;
  bool LocalKeyCancel = false;
};

// Never destroyed: a hook still installed when the process ends goes with the thread, and
// closing it from a static destructor could outlive the window layer's own state.
ModuleState& State() noexcept {
  static ModuleState* const state = new ModuleState;
  return *state;
}

// Hands a local event to the control as if its window had received it.
void DispatchToControl(uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  ModuleState& s = State();
  if (s.HookControl != nullptr) s.HookControl->SubClasser().DispatchMsg(s.HookParentWnd, message, wParam, lParam);
}

// Bit 30: the key was already down (a repeat); bit 31: the key is being released.
constexpr uint32_t kRepeatOrReleaseBits = 0xC0000000u;

}  // namespace

void SetHookTarget(platform::WindowHandle parentWnd, MBHook* control) noexcept {
  State().HookParentWnd = parentWnd;
  State().HookControl = control;
}

void ClearHookTarget(const MBHook* control) noexcept {
  ModuleState& s = State();
  if (s.HookControl != control) return;
  s.HookControl = nullptr;
  s.HookParentWnd = 0;
}

void StartLocalMouseHook() {
  ModuleState& s = State();
  if (!s.MouseHookHandle) s.MouseHookHandle = platform::InstallThreadHook(platform::ThreadHookKind::Mouse, &LocalMouseProc);
}

void StopLocalMouseHook() noexcept { State().MouseHookHandle.reset(); }

void StartLocalKeybHook() {
  ModuleState& s = State();
  if (!s.KeybHookHandle) s.KeybHookHandle = platform::InstallThreadHook(platform::ThreadHookKind::Keyboard, &LocalKeybProc);
}

void StopLocalKeybHook() noexcept { State().KeybHookHandle.reset(); }

bool LocalMouseHookInstalled() noexcept { return State().MouseHookHandle.valid(); }
bool LocalKeybHookInstalled() noexcept { return State().KeybHookHandle.valid(); }

bool& LocalKeyCancel() noexcept { return State().LocalKeyCancel; }

std::intptr_t LocalMouseProc(int32_t code, std::uintptr_t wParam, std::intptr_t lParam) {
  if (code >= 0) DispatchToControl(kLocalMouseMessage, wParam, lParam);
  return platform::CallNextHook(State().MouseHookHandle.get(), code, wParam, lParam);
}

std::intptr_t LocalKeybProc(int32_t code, std::uintptr_t wParam, std::intptr_t lParam) {
  ModuleState& s = State();
  if (code >= 0 && (static_cast<uint32_t>(lParam) & kRepeatOrReleaseBits) == 0) {
    s.LocalKeyCancel = false;
    DispatchToControl(kLocalKeybMessage, wParam, lParam);
    if (s.LocalKeyCancel) return 1;
  }
  return platform::CallNextHook(s.KeybHookHandle.get(), code, wParam, lParam);
}

}  // namespace vlm::HookModule
