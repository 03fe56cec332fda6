#include "platform/posix/x11_languages.h"

#include <charconv>

namespace vlm::platform::posix::x11 {
namespace {

struct NamedLanguage {
  std::string_view name;
  uint16_t id;
};

// Xkb layouts are mostly named after countries, so "gb" and "us" both mean English.
constexpr NamedLanguage kLayouts[] = {
    {"us", 0x0409}, {"gb", 0x0809}, {"ie", 0x1809}, {"it", 0x0410}, {"de", 0x0407}, {"at", 0x0C07},
    {"ch", 0x0807}, {"fr", 0x040C}, {"be", 0x080C}, {"ca", 0x0C0C}, {"es", 0x0C0A}, {"latam", 0x080A},
    {"pt", 0x0816}, {"br", 0x0416}, {"nl", 0x0413}, {"si", 0x0424}, {"ro", 0x0418}, {"pl", 0x0415},
    {"gr", 0x0408}, {"al", 0x041C}, {"hr", 0x041A}, {"se", 0x041D}, {"dk", 0x0406}, {"no", 0x0414},
    {"fi", 0x040B}, {"cz", 0x0405}, {"sk", 0x041B}, {"hu", 0x040E}, {"ru", 0x0419}, {"tr", 0x041F},
};

// Locales by language, with the regions whose identifier differs from the language's first.
constexpr NamedLanguage kLocales[] = {
    {"en_GB", 0x0809}, {"en_IE", 0x1809}, {"en", 0x0409},    {"it_CH", 0x0810}, {"it", 0x0410},
    {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de", 0x0407},    {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr", 0x040C},    {"es_MX", 0x080A}, {"es", 0x0C0A},    {"pt_BR", 0x0416},
    {"pt", 0x0816},    {"nl_BE", 0x0813}, {"nl", 0x0413},    {"sl", 0x0424},    {"ro", 0x0418},
    {"pl", 0x0415},    {"el", 0x0408},    {"sq", 0x041C},    {"hr", 0x041A},    {"ca", 0x0403},
    {"sv", 0x041D},    {"da", 0x0406},    {"nb", 0x0414},    {"fi", 0x040B},    {"cs", 0x0405},
    {"sk", 0x041B},    {"hu", 0x040E},    {"ru", 0x0419},    {"tr", 0x041F},
};

template <std::size_t N>
uint16_t Find(const NamedLanguage (&table)[N], std::string_view name) {
  for (const NamedLanguage& entry : table) {
    if (entry.name == name) return entry.id;
  }
  return 0;
}

}  // namespace

uint16_t LanguageIdOfSymbols(std::string_view symbols, int group) {
  while (!symbols.empty()) {
    const std::size_t end = symbols.find('+');
    const std::string_view part = symbols.substr(0, end);
    symbols = end == std::string_view::npos ? std::string_view() : symbols.substr(end + 1);
    // "it(nodeadkeys):2": layout, variant, group number (the first group's is left out).
    const std::string_view layout = part.substr(0, part.find_first_of("(:"));
    int number = 1;
    if (const std::size_t colon = part.find(':'); colon != std::string_view::npos) {
      const std::string_view digits = part.substr(colon + 1);
      if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc()) continue;
    }
    if (number != group + 1) continue;
    if (const uint16_t id = Find(kLayouts, layout)) return id;
  }
  return 0;
}

uint16_t LanguageIdOfLocale(std::string_view locale) {
  const std::string_view region = locale.substr(0, locale.find_first_of(".@"));
  if (const uint16_t id = Find(kLocales, region)) return id;
  return Find(kLocales, region.substr(0, region.find('_')));
}

}  // namespace vlm::platform::posix::x11
