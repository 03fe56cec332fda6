#pragma once
// Windows virtual-key codes of X key symbols, both ways. Keys without an entry (most
// punctuation, whose code depends on the layout) have code 0.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace vlm::platform::posix::x11 {

// The code of the key `keycode` as the keyboard's first group shows it: its unshifted
// symbol, or its shifted one when that has a code and the unshifted has none (the digit
// row of layouts whose unshifted symbols are punctuation).
[[nodiscard]] uint8_t VirtualKeyOfKeycode(Display* display, unsigned keycode);
[[nodiscard]] uint8_t VirtualKeyOfKeysym(KeySym keysym);

// The symbols that make a key with this code down (VK_SHIFT: either shift key;
// VK_LSHIFT: the left one). Empty for codes without X keys (mouse buttons included).
[[nodiscard]] std::vector<KeySym> KeysymsOfVirtualKey(int32_t virtualKey);

}  // namespace vlm::platform::posix::x11
