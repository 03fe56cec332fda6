#include "platform/posix/x11_languages.h"

#include <charconv>

namespace vlm::platform::posix::x11 {
namespace {

struct Layout {
  std::string_view name;
  uint16_t id;
};

// Xkb layouts are mostly named after countries, so "gb" and "us" both mean English.
constexpr Layout kLayouts[] = {
    {"us", 0x0409}, {"gb", 0x0809}, {"ie", 0x1809}, {"it", 0x0410}, {"de", 0x0407}, {"at", 0x0C07},
    {"ch", 0x0807}, {"fr", 0x040C}, {"be", 0x080C}, {"ca", 0x0C0C}, {"es", 0x0C0A}, {"latam", 0x080A},
    {"pt", 0x0816}, {"br", 0x0416}, {"nl", 0x0413}, {"si", 0x0424}, {"ro", 0x0418}, {"pl", 0x0415},
    {"gr", 0x0408}, {"al", 0x041C}, {"hr", 0x041A}, {"se", 0x041D}, {"dk", 0x0406}, {"no", 0x0414},
    {"fi", 0x040B}, {"cz", 0x0405}, {"sk", 0x041B}, {"hu", 0x040E}, {"ru", 0x0419}, {"tr", 0x041F},
};

uint16_t LanguageIdOfLayout(std::string_view name) {
  for (const Layout& entry : kLayouts) {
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
    if (const uint16_t id = LanguageIdOfLayout(layout)) return id;
  }
  return 0;
}

}  // namespace vlm::platform::posix::x11
