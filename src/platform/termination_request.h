#pragma once
// A request from outside to end a hidden program, delivered to its main window as a
// close message (kWmClose) on the message loop's thread, so that the program ends the
// way it ends when its window is closed.
//
// Windows: the session's end arrives as window messages of its own; nothing to install.
// POSIX: SIGTERM (the session ends, or kill), SIGHUP (the terminal goes) and SIGINT
// (Ctrl-C) post kWmClose to the window once; the default handling is then back, so a
// second signal ends the program at once.
#include "platform/window.h"

namespace vlm::platform {

// False when the request cannot be installed (the program then ends as the signal says).
[[nodiscard]] bool CloseOnTerminationRequest(WindowHandle hWnd);

}  // namespace vlm::platform
