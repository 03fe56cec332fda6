#pragma once
// The languages a workstation of the product is likely to use, by locale name and by
// Windows language identifier, with their English names: what POSIX offers in place of
// the Windows locale data (GetLocaleInfoA's LOCALE_SENGLANGUAGE).
#include <cstdint>
#include <string_view>

namespace vlm::platform::posix {

// The session's locale name: LC_ALL when set, else LANG; empty when neither is.
[[nodiscard]] std::string_view SessionLocaleName();

// The Windows language identifier of a locale name's language ("it_IT.UTF-8" gives
// 0x0410, the language's main country); 0 when the language is not in the table.
[[nodiscard]] uint16_t LanguageIdOfLocale(std::string_view localeName);

// English name of a Windows language identifier, matched by its primary language (any
// country, or none: 0x0009 and 0x0809 are English too); empty when unknown.
[[nodiscard]] std::string_view EnglishLanguageName(uint16_t languageId);

// English name of a locale name's language; empty when unknown.
[[nodiscard]] std::string_view EnglishLanguageNameOfLocale(std::string_view localeName);

}  // namespace vlm::platform::posix
