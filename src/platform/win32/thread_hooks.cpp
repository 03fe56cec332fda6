// Hooks of the program's own thread on Windows (WH_MOUSE, WH_KEYBOARD). One of each kind
// at a time; the mouse hook's trampoline turns the platform's 64-bit MOUSEHOOKSTRUCT
// into the 20-byte MouseRecord the product's hooks read, and CallNextHook gives the next
// hook the platform's record again.
#include <windows.h>

#include "platform/window.h"

namespace vlm::platform {
namespace {

struct HookSlot {
  HHOOK handle = nullptr;
  HookProc proc = nullptr;
};

HookSlot g_mouse;
HookSlot g_keyboard;

// The record made for the mouse hook call under way, and the platform's lParam it came
// from; calls may nest when a hook pumps messages.
struct MouseCall {
  const MouseRecord* record;
  LPARAM native;
  const MouseCall* outer;
};
const MouseCall* g_mouseCall = nullptr;

LRESULT CALLBACK MouseTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  const HookProc proc = g_mouse.proc;
  if (code < 0 || proc == nullptr || lParam == 0) return CallNextHookEx(nullptr, code, wParam, lParam);
  const auto* native = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  const MouseRecord record{native->pt.x, native->pt.y,
                           static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(native->hwnd)),
                           static_cast<uint32_t>(native->wHitTestCode), static_cast<uint32_t>(native->dwExtraInfo)};
  const MouseCall call{&record, lParam, g_mouseCall};
  g_mouseCall = &call;
  const LRESULT result = proc(code, wParam, reinterpret_cast<std::intptr_t>(&record));
  g_mouseCall = call.outer;
  return result;
}

LRESULT CALLBACK KeyboardTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  const HookProc proc = g_keyboard.proc;
  if (code < 0 || proc == nullptr) return CallNextHookEx(nullptr, code, wParam, lParam);
  return proc(code, wParam, lParam);
}

HookSlot& SlotOf(ThreadHookKind kind) { return kind == ThreadHookKind::Mouse ? g_mouse : g_keyboard; }

}  // namespace

void thread_hook_traits::close(type h) noexcept {
  const DWORD saved = GetLastError();
  const auto handle = reinterpret_cast<HHOOK>(h);
  UnhookWindowsHookEx(handle);
  for (HookSlot* slot : {&g_mouse, &g_keyboard}) {
    if (slot->handle == handle) *slot = {};
  }
  SetLastError(saved);
}

unique_thread_hook InstallThreadHook(ThreadHookKind kind, HookProc proc) {
  HookSlot& slot = SlotOf(kind);
  if (proc == nullptr || slot.handle != nullptr) {
    SetLastError(proc == nullptr ? ERROR_INVALID_PARAMETER : ERROR_ALREADY_EXISTS);
    return unique_thread_hook{};
  }
  const bool mouse = kind == ThreadHookKind::Mouse;
  HHOOK handle = SetWindowsHookExA(mouse ? WH_MOUSE : WH_KEYBOARD, mouse ? MouseTrampoline : KeyboardTrampoline,
                                   nullptr, GetCurrentThreadId());
  if (handle == nullptr) return unique_thread_hook{};
  slot = {handle, proc};
  return unique_thread_hook{reinterpret_cast<std::intptr_t>(handle)};
}

std::intptr_t CallNextHook(std::intptr_t hook, int32_t code, std::uintptr_t wParam, std::intptr_t lParam) {
  const auto handle = reinterpret_cast<HHOOK>(hook);
  if (handle == g_mouse.handle && g_mouseCall != nullptr &&
      lParam == reinterpret_cast<std::intptr_t>(g_mouseCall->record)) {
    lParam = g_mouseCall->native;
  }
  return CallNextHookEx(handle, code, wParam, lParam);
}

bool DeliverThreadKey(std::uintptr_t /*virtualKey*/, std::intptr_t /*keyFlags*/) { return false; }

bool DeliverThreadMouse(uint32_t /*mouseMessage*/, const MouseRecord& /*record*/) { return false; }

}  // namespace vlm::platform
