// POSIX: the X server's lock window when there is a display, else the terminal.
#include "platform/lock_screen.h"

#include "platform/posix/lock_screen_terminal.h"
#include "platform/posix/lock_screen_x11.h"

namespace vlm::platform {

std::unique_ptr<LockScreen> OpenLockScreen() {
  if (std::unique_ptr<LockScreen> window = posix::OpenX11LockScreen()) return window;
  return posix::OpenTerminalLockScreen();
}

}  // namespace vlm::platform
