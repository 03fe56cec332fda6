#pragma once
// The lock screen of a session without a display: the terminal. The form goes to
// standard error (where the prompts of hidden input go too), the fields come from
// standard input; a secret field is read without echo at a terminal, and as a plain
// line from a pipe.
#include <memory>

#include "platform/lock_screen.h"

namespace vlm::platform::posix {

[[nodiscard]] std::unique_ptr<LockScreen> OpenTerminalLockScreen();

}  // namespace vlm::platform::posix
