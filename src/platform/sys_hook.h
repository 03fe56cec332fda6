#pragma once
// The global keyboard, mouse and shell notifications of the desktop, delivered as
// window messages to one window of this program:
//   1025 (kWmUser + 1) for each key press anywhere, wParam = virtual-key code;
//   1026 (kWmUser + 2) for mouse events anywhere, lParam = address of a MouseRecord
//        (window.h) that stays readable while the message is handled (on Windows, until
//        a thousand later mouse events have come): each button and wheel event, and
//        pointer motion as four moves a round of about a second at most (the idle clock
//        resets on every fourth mouse event; a moving pointer makes a hundred a second).
//        On POSIX the moves of a round that ends while the motion goes on carry the
//        position of its beginning or of the last button press, which costs no request;
//   1027 (kWmUser + 3) for shell events, wParam = 1 top-level window created,
//        2 destroyed, 4 activated; lParam = the window concerned.
// The messages arrive on the thread that runs the message loop (Windows: posted by the
// hook library's own thread, so a busy receiver never delays the system's input).
//
// Windows: the hook library "SysHook.dll" beside the program, loaded by name at the first
// call, with the exports SetHandle, Start_KeybHook, Stop_KeybHook, Start_MouseHook,
// Stop_MouseHook, Start_ShellHook and Stop_ShellHook.
// POSIX: the X server of $DISPLAY (XInput2 raw key and button presses of the whole
// screen; pointer motion from the server's idle counter; top-level windows created,
// destroyed and activated), read by the message loop.
//
// The Start functions return false when the notifications cannot start (no library, no
// display, the hook refused); callers that must not rely on them can then say so.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/window.h"

namespace vlm::platform::SysHook {

// The hook library's file, which ships beside the programs; empty where the
// notifications need no file of the product (POSIX).
#ifdef _WIN32
inline constexpr char kLibraryFile[] = "SysHook.dll";
#else
inline constexpr char kLibraryFile[] = "";
#endif

inline constexpr uint32_t kKeyboardMessage = kWmUser + 1;
inline constexpr uint32_t kMouseMessage = kWmUser + 2;
inline constexpr uint32_t kShellMessage = kWmUser + 3;

// The window that receives the notifications from now on.
void SetHandle(WindowHandle hWnd);
[[nodiscard]] bool Start_KeybHook();
void Stop_KeybHook();
[[nodiscard]] bool Start_MouseHook();
void Stop_MouseHook();
[[nodiscard]] bool Start_ShellHook();
void Stop_ShellHook();

// Why the notifications did not start, in a few Italian words for the event log.
[[nodiscard]] std::string FailureReason();

// Milliseconds since the system last saw keyboard or mouse input anywhere on the
// desktop (Windows: GetLastInputInfo), to tell hooks that stopped; nothing on POSIX.
[[nodiscard]] std::optional<uint32_t> MillisecondsSinceInput();

}  // namespace vlm::platform::SysHook
