// Dates on POSIX: the fixed general date format (no regional date settings to follow),
// local time from the C library, and the input language from the locale environment.
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/date_serial.h"
#include "platform/fixed_date_text.h"
#include "platform/locale.h"

namespace vlm::platform {
namespace {

struct LanguageEntry {
  std::string_view code;
  std::string_view english_name;
};

// The languages a workstation of the product is likely to be set to; others give an
// empty name, as a failed locale lookup does on Windows.
constexpr LanguageEntry kLanguages[] = {
    {"it", "Italian"},  {"en", "English"},   {"de", "German"},  {"fr", "French"},
    {"es", "Spanish"},  {"pt", "Portuguese"}, {"nl", "Dutch"},   {"sl", "Slovenian"},
    {"ro", "Romanian"}, {"pl", "Polish"},    {"el", "Greek"},   {"sq", "Albanian"},
    {"hr", "Croatian"}, {"ca", "Catalan"},   {"sv", "Swedish"}, {"da", "Danish"},
};

// The language part of a locale name such as "it_IT.UTF-8" or "de_DE@euro".
std::string_view LanguageCode(std::string_view locale_name) {
  return locale_name.substr(0, locale_name.find_first_of("_.@"));
}

}  // namespace

std::string FormatGeneralDate(double serial) { return FormatFixedGeneralDate(serial); }

std::optional<double> ParseDate(const std::string& text) { return ParseFixedDate(text); }

double LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0.0;
  return ToSerial({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   // A leap second reads as the last second of its minute.
                   local.tm_sec > 59 ? 59 : local.tm_sec});
}

// The keyboard follows the session's locale here: LC_ALL when set, else LANG.
std::string KeyboardLanguageName() {
  const char* locale_name = std::getenv("LC_ALL");
  if (locale_name == nullptr || *locale_name == '\0') locale_name = std::getenv("LANG");
  if (locale_name == nullptr) return {};
  const std::string_view code = LanguageCode(locale_name);
  for (const auto& entry : kLanguages) {
    if (entry.code == code) return std::string(entry.english_name);
  }
  return {};
}

}  // namespace vlm::platform
