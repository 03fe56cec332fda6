#pragma once
// The lock screen of a session without a display: the terminal. The form goes to
// standard error (where the prompts of hidden input go too), the fields come from
// standard input; a secret field is read without echo at a terminal, and as a plain
// line from a pipe. While a form is asked, Ctrl-C, Ctrl-\ and Ctrl-Z do not end or stop
// the program (the terminal only drops the line typed so far), and Ctrl-U empties the
// line as the terminal always does.
#include <memory>
#include <string>

#include "platform/lock_screen.h"

namespace vlm::platform::posix {

[[nodiscard]] std::unique_ptr<LockScreen> OpenTerminalLockScreen();

// A line as typed into a field: control characters and the escape sequences of chords
// and special keys (Alt+X arrives as ESC x, an arrow as ESC [ A) type nothing.
[[nodiscard]] std::string TypedText(const std::string& line);

}  // namespace vlm::platform::posix
