#pragma once
// Windows language identifiers of X keyboard layouts and of locale names.
#include <cstdint>
#include <string_view>

namespace vlm::platform::posix::x11 {

// The language of keyboard group `group` (0-based) in an Xkb symbols name such as
// "pc+us+it:2+inet(evdev)"; 0 when that group's layout is not known.
[[nodiscard]] uint16_t LanguageIdOfSymbols(std::string_view symbols, int group);

// The language of a locale name such as "it_IT.UTF-8" or "de_CH@euro"; 0 when unknown.
[[nodiscard]] uint16_t LanguageIdOfLocale(std::string_view locale);

}  // namespace vlm::platform::posix::x11
