// SysHook.dll: keyboard, mouse and shell activity of the whole desktop, sent as window
// messages to one window of the process that loaded the library.
//
// Low-level keyboard and mouse hooks and out-of-context event hooks are called by the
// system in the thread that installed them, while that thread waits for messages; nothing
// is injected into other processes and no state of the loading program changes besides
// the hooks themselves. Start and stop the hooks on the thread that runs the message loop
// of the receiving window: the messages are then direct calls of its procedure, and the
// mouse record handed by address lives until the procedure returns.
//
// Every export and hook procedure returns normally, whatever happens inside.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/sys_hook.h"
#include "top_level_windows.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

using vlm::platform::MouseRecord;  // the record's layout, shared with the receivers
using vlm::platform::SysHook::kKeyboardMessage;
using vlm::platform::SysHook::kMouseMessage;
using vlm::platform::SysHook::kShellMessage;
constexpr WPARAM kWindowCreated = 1;
constexpr WPARAM kWindowDestroyed = 2;
constexpr WPARAM kWindowActivated = 4;

std::atomic<HWND> g_target{nullptr};
HHOOK g_keyboardHook = nullptr;
HHOOK g_mouseHook = nullptr;
HWINEVENTHOOK g_windowLifeHook = nullptr;
HWINEVENTHOOK g_foregroundHook = nullptr;
vlm::syshook::TopLevelWindows g_topLevelWindows;

HINSTANCE ThisLibrary() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// Window handles are 32-bit numbers on every Windows; the record carries the low half.
uint32_t HandleBits(HWND hWnd) { return static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(hWnd)); }

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    const HWND target = g_target.load();
    if (code == HC_ACTION && target != nullptr && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
      const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      SendMessageA(target, kKeyboardMessage, event->vkCode, 0);
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    const HWND target = g_target.load();
    if (code == HC_ACTION && target != nullptr) {
      const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
      // On the stack of this call: the receiver reads it while SendMessage runs.
      MouseRecord record{event->pt.x, event->pt.y, HandleBits(WindowFromPoint(event->pt)), 0,
                         static_cast<uint32_t>(event->dwExtraInfo)};
      SendMessageA(target, kMouseMessage, wParam, reinterpret_cast<LPARAM>(&record));
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK ShellEventProc(HWINEVENTHOOK, DWORD event, HWND hWnd, LONG idObject, LONG idChild, DWORD,
                             DWORD) {
  try {
    const HWND target = g_target.load();
    if (target == nullptr || hWnd == nullptr || idObject != OBJID_WINDOW || idChild != CHILDID_SELF) return;
    WPARAM shellCode = 0;
    if (event == EVENT_OBJECT_CREATE && g_topLevelWindows.AddIfTopLevel(hWnd)) shellCode = kWindowCreated;
    if (event == EVENT_OBJECT_DESTROY && g_topLevelWindows.Remove(hWnd)) shellCode = kWindowDestroyed;
    if (event == EVENT_SYSTEM_FOREGROUND) shellCode = kWindowActivated;
    if (shellCode != 0) SendMessageA(target, kShellMessage, shellCode, reinterpret_cast<LPARAM>(hWnd));
  } catch (...) {
  }
}

int32_t StartInputHook(HHOOK& hook, int kind, HOOKPROC proc) {
  if (hook == nullptr) hook = SetWindowsHookExA(kind, proc, ThisLibrary(), 0);
  return hook != nullptr ? 1 : 0;
}

void StopInputHook(HHOOK& hook) {
  if (hook != nullptr && UnhookWindowsHookEx(hook)) hook = nullptr;
}

void StopEventHook(HWINEVENTHOOK& hook) {
  if (hook != nullptr && UnhookWinEvent(hook)) hook = nullptr;
}

HWINEVENTHOOK WatchEvents(DWORD first, DWORD last) {
  return SetWinEventHook(first, last, nullptr, ShellEventProc, 0, 0, WINEVENT_OUTOFCONTEXT);
}

}  // namespace

extern "C" {

// The receiving window. Only a window of this process is taken: the mouse record is an
// address of this process. The value is a 32-bit window handle, so callers that pass it
// as a 32-bit integer and callers that pass a window handle both work.
void WINAPI SetHandle(int32_t hWnd) {
  const HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(hWnd));
  DWORD processId = 0;
  const bool ours = window != nullptr && GetWindowThreadProcessId(window, &processId) != 0 &&
                    processId == GetCurrentProcessId();
  g_target.store(ours ? window : nullptr);
}

int32_t WINAPI Start_KeybHook() { return StartInputHook(g_keyboardHook, WH_KEYBOARD_LL, KeyboardProc); }
void WINAPI Stop_KeybHook() { StopInputHook(g_keyboardHook); }
int32_t WINAPI Start_MouseHook() { return StartInputHook(g_mouseHook, WH_MOUSE_LL, MouseProc); }
void WINAPI Stop_MouseHook() { StopInputHook(g_mouseHook); }

int32_t WINAPI Start_ShellHook() {
  if (g_windowLifeHook != nullptr) return 1;
  try {
    g_topLevelWindows.Fill();
  } catch (...) {
    return 0;
  }
  g_windowLifeHook = WatchEvents(EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY);
  g_foregroundHook = WatchEvents(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND);
  if (g_windowLifeHook != nullptr && g_foregroundHook != nullptr) return 1;
  StopEventHook(g_windowLifeHook);
  StopEventHook(g_foregroundHook);
  return 0;
}

void WINAPI Stop_ShellHook() {
  StopEventHook(g_windowLifeHook);
  StopEventHook(g_foregroundHook);
  g_topLevelWindows.Clear();
}

}  // extern "C"
