#pragma once
// The lock screen on the X server (see platform/lock_screen.h) and its keyboard rules.
#include <memory>
#include <optional>

#include "platform/lock_screen.h"
#include "platform/posix/lock_form_editor.h"

namespace vlm::platform::posix {

// The surface on the display of $DISPLAY; nothing when there is none or the window
// cannot be made.
[[nodiscard]] std::unique_ptr<LockScreen> OpenX11LockScreen();

struct FormKeyPress {
  FormKey key;
  char character = 0;
};

// What a key symbol does in a form: Tab, Shift+Tab, Up and Down move between the
// fields, BackSpace erases, Return and the keypad's Enter enter, and a symbol with a
// Windows-1252 character types it (Latin-1, the euro sign, and the Unicode symbols of
// the code page's other characters). Nothing for every other key.
[[nodiscard]] std::optional<FormKeyPress> FormKeyOfSymbol(unsigned long keysym);

}  // namespace vlm::platform::posix
