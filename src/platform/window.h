#pragma once
// Windows, window procedures, properties, messages and timers of the program's one
// user-interface thread.
//
// Windows: user32 (CreateWindowExA, SetWindowLongPtrA with GWLP_WNDPROC,
// CallWindowProcA, SetPropA/GetPropA/RemovePropA, GetWindowTextA,
// RegisterWindowMessageA, SendMessageA/PostMessageA, SetTimer/KillTimer,
// GetMessageA/DispatchMessageA, SetWindowsHookExA for the thread's own hooks).
// POSIX: an in-process table of windows with the same behaviour: procedures,
// properties, texts, a message queue, timers, registered message numbers from 0xC000,
// and thread hooks that DeliverThreadKey / DeliverThreadMouse feed. The message loop
// waits on the timers, the queue and the event sources of the backend (the X server
// connection), so a program written against this header runs unchanged on both.
//
// A window's procedure sees the messages sent or posted to it after CreateHiddenWindow
// returned; what Windows sends while it creates the window goes to DefWindowProc.
//
// Handles are numbers of the platform (0 is no window). On POSIX the in-process windows
// take numbers from kFirstLocalWindow up, which no X server window id reaches, so a
// handle of either kind can be asked for its text.
//
// Everything here must be called on the thread that runs the message loop.
#include <cstdint>
#include <string>

#include "platform/unique_handle.h"

namespace vlm::platform {

using WindowHandle = std::intptr_t;
// Same binary shape as the Windows window procedure on 64-bit Windows, where there is
// one calling convention, so the backend hands it to user32 as it is.
using WindowProc = std::intptr_t (*)(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                                     std::intptr_t lParam);

inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmDestroy = 0x0002;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmQuit = 0x0012;
inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmUser = 0x0400;
inline constexpr WindowHandle kFirstLocalWindow = 0x40000000;

struct window_traits {
  using type = WindowHandle;
  static type invalid() noexcept { return 0; }
  static void close(type h) noexcept;  // DestroyWindow
};
using unique_window = unique_handle<window_traits>;

// A hidden top-level window (never shown unless ShowWindow says so) whose procedure is
// `proc`; with a parent, a hidden child window of it. 0 or the platform's error.
// Handles are never reused while the process runs on POSIX.
[[nodiscard]] int32_t CreateHiddenWindow(const std::string& caption, WindowProc proc, WindowHandle parent,
                                         unique_window& window);
[[nodiscard]] bool IsWindow(WindowHandle hWnd);
// Sends kWmDestroy to the window and then to each of its children (the parent first,
// as Windows does, so children still exist while the parent handles it), then removes
// them, children first. What window_traits::close calls.
bool DestroyWindow(WindowHandle hWnd);
// ShowWindow with SW_HIDE / SW_SHOW.
void ShowWindow(WindowHandle hWnd, bool visible);

// The title into a buffer of `bufferChars` characters (terminator included), like
// GetWindowTextA: the count of characters copied, 0 for no title or no window. POSIX:
// in-process windows give their caption; other handles are X server windows, whose name
// is read from the server (and, for a window that was just destroyed, from the names
// the backend remembered while it lived).
[[nodiscard]] int32_t GetWindowText(WindowHandle hWnd, std::string& text, int32_t bufferChars);
[[nodiscard]] bool SetWindowText(WindowHandle hWnd, const std::string& text);

// Installs `proc` as the window's procedure; the previous one, as an opaque value for
// CallWindowProc and SetWindowProc, or 0 on failure (SetWindowLongPtrA, GWLP_WNDPROC).
[[nodiscard]] std::intptr_t SetWindowProc(WindowHandle hWnd, std::intptr_t proc);
[[nodiscard]] std::intptr_t GetWindowProc(WindowHandle hWnd);
[[nodiscard]] inline std::intptr_t ProcValue(WindowProc proc) { return reinterpret_cast<std::intptr_t>(proc); }
// Calls a procedure value got from SetWindowProc/GetWindowProc (CallWindowProcA).
std::intptr_t CallWindowProc(std::intptr_t proc, WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam,
                             std::intptr_t lParam);
// The platform's default handling: kWmClose destroys the window; on POSIX every other
// message answers 0.
std::intptr_t DefWindowProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam);

// Named values kept per window (SetPropA, GetPropA, RemovePropA); names compare in any
// letter case, as the platform's atoms do. GetProp gives 0 for a missing name;
// RemoveProp gives the value it removed, 0 when there was none.
[[nodiscard]] bool SetProp(WindowHandle hWnd, const std::string& name, std::intptr_t value);
[[nodiscard]] std::intptr_t GetProp(WindowHandle hWnd, const std::string& name);
std::intptr_t RemoveProp(WindowHandle hWnd, const std::string& name);

// The number of a registered message name: the same number for the same name (any
// letter case) for the whole session, from 0xC000 up; 0 on failure.
[[nodiscard]] uint32_t RegisterWindowMessage(const std::string& name);

// Calls the window's procedure now and returns its answer (0 for no window).
std::intptr_t SendMessage(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam);
// Queues a message for the message loop.
[[nodiscard]] bool PostMessage(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam);

// A timer of the window: kWmTimer with wParam = id every `intervalMs` (at least 10 ms)
// while the message loop runs (SetTimer replaces a timer of the same window and id).
// A timer that fell behind fires once, not once per missed interval; posted messages
// go first. KillTimer stops it; destroying the window stops its timers.
[[nodiscard]] bool SetTimer(WindowHandle hWnd, std::uintptr_t id, uint32_t intervalMs);
bool KillTimer(WindowHandle hWnd, std::uintptr_t id);

// Runs the thread's messages until PostQuitMessage; the code given to it. A quit request
// is taken once the posted messages before it ran.
int32_t RunMessageLoop();
void PostQuitMessage(int32_t exitCode);
// Handles what is pending (queued messages, due timers, the backend's event sources)
// without waiting, and leaves a quit request for RunMessageLoop. platform::PumpEvents
// runs this too.
void PumpMessages();

// Screen coordinates to the client coordinates of a window (ScreenToClient). POSIX: the
// in-process windows have no place on a screen; they count as sitting at (0, 0), so the
// coordinates stay as they are (false for no window).
[[nodiscard]] bool ScreenToClient(WindowHandle hWnd, int32_t& x, int32_t& y);

// True when the key with this virtual-key code is down now (GetAsyncKeyState's most
// significant bit). POSIX: the X server's key map; false without a display.
[[nodiscard]] bool IsKeyDown(int32_t virtualKey);

// Language identifier of the thread's keyboard layout (low 16 bits of
// GetKeyboardLayout(0)); POSIX: the X keyboard's current group mapped to a Windows
// language identifier, else the session locale's.
[[nodiscard]] uint16_t KeyboardLanguageId();
// English name of a language identifier (GetLocaleInfoA, LOCALE_SENGLANGUAGE): the count
// of characters written including the terminator, 0 when the lookup fails. POSIX: a
// table of the languages a workstation of the product is likely to use (posix/languages.h).
[[nodiscard]] int32_t LanguageName(uint16_t languageId, std::string& name);

// Registers a window for the shell's notifications: the registered message "SHELLHOOK"
// with wParam = shell code, lParam = the window concerned (shell32 ordinal 181,
// RegisterShellHook). POSIX: notifications made from the X server's top-level windows
// (1 created, 2 destroyed, 4 activated, 6 retitled) and keyboard group changes (8).
[[nodiscard]] bool RegisterShellHook(WindowHandle hWnd, bool registerIt);

// --- Hooks of the program's own thread (SetWindowsHookExA with no module) -------------
enum class ThreadHookKind { Mouse, Keyboard };  // WH_MOUSE, WH_KEYBOARD
using HookProc = std::intptr_t (*)(int32_t code, std::uintptr_t wParam, std::intptr_t lParam);

struct thread_hook_traits {
  using type = std::intptr_t;
  static type invalid() noexcept { return 0; }
  static void close(type h) noexcept;  // UnhookWindowsHookEx
};
using unique_thread_hook = unique_handle<thread_hook_traits>;

// Installs a hook for the calling thread; invalid on failure, and while a hook of the
// same kind is installed (the product needs one of each). The procedure receives
// wParam as the platform gives it (the message number for the mouse, the virtual-key
// code for the keyboard); lParam is, for the mouse, the address of a MouseRecord made
// from the platform's record (its 64-bit layout differs) and, for the keyboard, the
// key flags (repeat count, bit 30 previous state, bit 31 release). The hook is called
// with code 0 (HC_ACTION) for each event. Closing the handle removes the hook.
[[nodiscard]] unique_thread_hook InstallThreadHook(ThreadHookKind kind, HookProc proc);
// Passes the event on to the next hook of the thread (CallNextHookEx) and gives its
// answer; a mouse hook passes the lParam it received. 0 when no other hook follows.
std::intptr_t CallNextHook(std::intptr_t hook, int32_t code, std::uintptr_t wParam, std::intptr_t lParam);

// A mouse event as the product's hooks pass it on (the 32-bit MOUSEHOOKSTRUCT layout):
// screen X and Y, window under the pointer, hit-test code, extra information.
struct MouseRecord {
  int32_t x;
  int32_t y;
  uint32_t window;
  uint32_t hitTest;
  uint32_t extraInfo;
};
static_assert(sizeof(MouseRecord) == 20);

// Input of the program's own windows for the thread hooks. Windows delivers it itself;
// on POSIX the X server sends none to the in-process windows, so a caller (a test, or
// the backend) hands it here: the keyboard and mouse hooks run as on Windows, and the
// result is true when a hook swallowed the event. Windows: returns false, does nothing.
bool DeliverThreadKey(std::uintptr_t virtualKey, std::intptr_t keyFlags);
bool DeliverThreadMouse(uint32_t mouseMessage, const MouseRecord& record);

}  // namespace vlm::platform
