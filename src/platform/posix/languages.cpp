// The language table shared by the keyboard language of the locale functions and the
// language names of the window layer.
#include "platform/posix/languages.h"

#include <cstdlib>

namespace vlm::platform::posix {
namespace {

struct Language {
  std::string_view code;     // ISO 639-1, as in locale names
  uint16_t languageId;       // Windows identifier of the language in its main country
  std::string_view englishName;
};

// Others give an empty name, as a failed locale lookup does on Windows.
constexpr Language kLanguages[] = {
    {"it", 0x0410, "Italian"},  {"en", 0x0409, "English"},    {"de", 0x0407, "German"},
    {"fr", 0x040C, "French"},   {"es", 0x0C0A, "Spanish"},    {"pt", 0x0816, "Portuguese"},
    {"nl", 0x0413, "Dutch"},    {"sl", 0x0424, "Slovenian"},  {"ro", 0x0418, "Romanian"},
    {"pl", 0x0415, "Polish"},   {"el", 0x0408, "Greek"},      {"sq", 0x041C, "Albanian"},
    {"hr", 0x041A, "Croatian"}, {"ca", 0x0403, "Catalan"},    {"sv", 0x041D, "Swedish"},
    {"da", 0x0406, "Danish"},
};

constexpr uint16_t PrimaryLanguage(uint16_t languageId) { return languageId & 0x03FF; }
constexpr uint16_t SubLanguage(uint16_t languageId) { return languageId >> 10; }

// Croatian shares its primary language with Serbian and Bosnian; only its own
// sublanguages (neutral, Croatia, Bosnia) name it.
bool IsOtherLanguageOfSharedPrimary(uint16_t languageId) {
  constexpr uint16_t kCroatianPrimary = 0x001A;
  const uint16_t sub = SubLanguage(languageId);
  return PrimaryLanguage(languageId) == kCroatianPrimary && sub != 0 && sub != 1 && sub != 4;
}

// The language part of a locale name such as "it_IT.UTF-8" or "de_DE@euro".
std::string_view LanguageCode(std::string_view localeName) {
  return localeName.substr(0, localeName.find_first_of("_.@"));
}

const Language* FindByLocale(std::string_view localeName) {
  const std::string_view code = LanguageCode(localeName);
  for (const Language& language : kLanguages) {
    if (language.code == code) return &language;
  }
  return nullptr;
}

}  // namespace

std::string_view SessionLocaleName() {
  const char* name = std::getenv("LC_ALL");
  if (name == nullptr || *name == '\0') name = std::getenv("LANG");
  return name == nullptr ? std::string_view{} : std::string_view{name};
}

uint16_t LanguageIdOfLocale(std::string_view localeName) {
  const Language* language = FindByLocale(localeName);
  return language == nullptr ? 0 : language->languageId;
}

std::string_view EnglishLanguageName(uint16_t languageId) {
  if (IsOtherLanguageOfSharedPrimary(languageId)) return {};
  for (const Language& language : kLanguages) {
    if (PrimaryLanguage(language.languageId) == PrimaryLanguage(languageId)) return language.englishName;
  }
  return {};
}

std::string_view EnglishLanguageNameOfLocale(std::string_view localeName) {
  const Language* language = FindByLocale(localeName);
  return language == nullptr ? std::string_view{} : language->englishName;
}

}  // namespace vlm::platform::posix
