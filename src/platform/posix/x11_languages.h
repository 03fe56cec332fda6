#pragma once
// Windows language identifiers of X keyboard layouts.
#include <cstdint>
#include <string_view>

namespace vlm::platform::posix::x11 {

// The language of keyboard group `group` (0-based) in an Xkb symbols name such as
// "pc+us+it:2+inet(evdev)"; 0 when that group's layout is not known.
[[nodiscard]] uint16_t LanguageIdOfSymbols(std::string_view symbols, int group);

}  // namespace vlm::platform::posix::x11
