// SysHook.dll: keyboard, mouse and shell activity of the whole desktop, sent as window
// messages to one window of the process that loaded the library.
//
// Low-level keyboard and mouse hooks and out-of-context event hooks are called by the
// system in the thread that installed them, while that thread waits for messages; nothing
// is injected into other processes and no state of the loading program changes besides
// the hooks themselves.
//
// The low-level hooks live on a thread of their own with its own message loop, and post
// to the receiving window: a hook procedure returns within microseconds whatever the
// receiver's thread is doing (Windows silently removes a low-level hook that keeps the
// system waiting). The mouse record handed by address lies in a ring of records that stays
// valid until that many later mouse events have come. The shell's event hooks stay on the
// thread that starts them, which runs the receiving window's message loop.
//
// Pointer motion is not posted event by event: a moving mouse makes a hundred events a
// second, and the receiver's idle clock needs four mouse events (it resets on every
// fourth). The first moves of a round of a second are posted, up to four; the round's
// later moves are held, and when the round ends with moves held, four moves at the last
// position are posted and a new round begins. So a mouse that keeps moving costs the
// receiver four messages a second, and the last motion is still reported. Button and
// wheel events are posted each.
//
// Every export and hook procedure returns normally, whatever happens inside.
#include <windows.h>

#include <array>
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
// Owned by the hook thread once it runs.
HHOOK g_keyboardHook = nullptr;
HHOOK g_mouseHook = nullptr;
// Mouse records handed to the receiver by address, reused in turn.
constexpr std::size_t kMouseRecords = 1024;
std::array<MouseRecord, kMouseRecords> g_mouseRecords{};
std::atomic<std::size_t> g_nextMouseRecord{0};
// The round of pointer motion (hook thread only): its timer, the moves posted in it, and
// the last move held back.
constexpr UINT kRoundMs = 1000;
constexpr int kMovesPerRound = 4;
UINT_PTR g_roundTimer = 0;
int g_roundMoves = 0;
bool g_moveHeld = false;
POINT g_heldPoint{};
ULONG_PTR g_heldExtra = 0;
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
      PostMessageA(target, kKeyboardMessage, event->vkCode, 0);
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void PostMouse(HWND target, WPARAM message, POINT pt, ULONG_PTR extra) {
  MouseRecord& record = g_mouseRecords[g_nextMouseRecord.fetch_add(1) % kMouseRecords];
  record = MouseRecord{pt.x, pt.y, HandleBits(WindowFromPoint(pt)), 0, static_cast<uint32_t>(extra)};
  PostMessageA(target, kMouseMessage, message, reinterpret_cast<LPARAM>(&record));
}

void EndRound() {
  if (g_roundTimer != 0) KillTimer(nullptr, g_roundTimer);
  g_roundTimer = 0;
  g_roundMoves = 0;
  g_moveHeld = false;
}

// A move: posted while the round has room, held otherwise.
void Move(HWND target, POINT pt, ULONG_PTR extra) {
  if (g_roundTimer == 0) {
    g_roundTimer = SetTimer(nullptr, 0, kRoundMs, nullptr);
    g_roundMoves = 0;
  }
  if (g_roundMoves < kMovesPerRound || g_roundTimer == 0) {
    ++g_roundMoves;
    PostMouse(target, WM_MOUSEMOVE, pt, extra);
    return;
  }
  g_moveHeld = true;
  g_heldPoint = pt;
  g_heldExtra = extra;
}

// The round's second is over: moves held in it are reported, and they open the next round.
void RoundTimer() {
  const HWND target = g_target.load();
  if (!g_moveHeld || target == nullptr) {
    EndRound();
    return;
  }
  g_moveHeld = false;
  g_roundMoves = kMovesPerRound;
  for (int i = 0; i < kMovesPerRound; ++i) PostMouse(target, WM_MOUSEMOVE, g_heldPoint, g_heldExtra);
}

LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    const HWND target = g_target.load();
    if (code == HC_ACTION && target != nullptr) {
      const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
      if (wParam == WM_MOUSEMOVE) {
        Move(target, event->pt, event->dwExtraInfo);
      } else {
        PostMouse(target, wParam, event->pt, event->dwExtraInfo);
      }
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

// The hook thread: installs and removes the low-level hooks on request and waits for
// messages in between, which is when the system calls the hooks.
constexpr UINT kHookRequest = WM_APP + 1;

struct HookRequest {
  HHOOK* hook;
  int kind;
  HOOKPROC proc;  // nullptr: remove the hook
  int32_t result = 0;
  HANDLE done = nullptr;
};

HANDLE g_hookThread = nullptr;
DWORD g_hookThreadId = 0;

void Serve(HookRequest& request) {
  HHOOK& hook = *request.hook;
  if (request.proc != nullptr) {
    if (hook == nullptr) hook = SetWindowsHookExA(request.kind, request.proc, ThisLibrary(), 0);
    request.result = hook != nullptr ? 1 : 0;
  } else if (hook != nullptr && UnhookWindowsHookEx(hook)) {
    hook = nullptr;
    if (&hook == &g_mouseHook) EndRound();
  }
}

DWORD WINAPI HookThread(LPVOID ready) {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here on
  SetEvent(static_cast<HANDLE>(ready));
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == kHookRequest) {
      auto* request = reinterpret_cast<HookRequest*>(message.lParam);
      Serve(*request);
      SetEvent(request->done);
    } else if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == g_roundTimer) {
      RoundTimer();
    }
  }
  EndRound();
  for (HHOOK* hook : {&g_keyboardHook, &g_mouseHook}) {
    if (*hook != nullptr && UnhookWindowsHookEx(*hook)) *hook = nullptr;
  }
  return 0;
}

bool EnsureHookThread() {
  if (g_hookThread != nullptr) return true;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (ready == nullptr) return false;
  g_hookThread = CreateThread(nullptr, 0, HookThread, ready, 0, &g_hookThreadId);
  if (g_hookThread != nullptr) WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
  return g_hookThread != nullptr;
}

// The thread ends with the last low-level hook, so the library never goes while it runs.
void EndHookThreadWhenIdle() {
  if (g_hookThread == nullptr || g_keyboardHook != nullptr || g_mouseHook != nullptr) return;
  PostThreadMessageA(g_hookThreadId, WM_QUIT, 0, 0);
  WaitForSingleObject(g_hookThread, INFINITE);
  CloseHandle(g_hookThread);
  g_hookThread = nullptr;
  g_hookThreadId = 0;
}

int32_t AskHookThread(HHOOK& hook, int kind, HOOKPROC proc) {
  if (!EnsureHookThread()) return 0;
  HookRequest request{&hook, kind, proc};
  request.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (request.done == nullptr) return 0;
  if (PostThreadMessageA(g_hookThreadId, kHookRequest, 0, reinterpret_cast<LPARAM>(&request))) {
    WaitForSingleObject(request.done, INFINITE);
  }
  CloseHandle(request.done);
  EndHookThreadWhenIdle();
  return request.result;
}

int32_t StartInputHook(HHOOK& hook, int kind, HOOKPROC proc) { return AskHookThread(hook, kind, proc); }

void StopInputHook(HHOOK& hook) {
  if (g_hookThread != nullptr) (void)AskHookThread(hook, 0, nullptr);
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
