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

// The same with the modifiers of the key event (its X state mask): Ctrl+U empties the
// field; every other chord with Ctrl or Alt (Mod1) does nothing, so that Ctrl+C or Alt+X
// types no letter. AltGr (Mod5, ISO_Level3_Shift) is a typing key and passes.
[[nodiscard]] std::optional<FormKeyPress> FormKeyOfEvent(unsigned long keysym, unsigned int state);

}  // namespace vlm::platform::posix
