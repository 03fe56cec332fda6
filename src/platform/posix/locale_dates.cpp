// Dates on POSIX: the fixed general date format (no regional date settings to follow),
// local time from the C library, and the input language from the locale environment.
#include <ctime>

#include "platform/date_serial.h"
#include "platform/fixed_date_text.h"
#include "platform/locale.h"
#include "platform/posix/languages.h"

namespace vlm::platform {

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
  return std::string(posix::EnglishLanguageNameOfLocale(posix::SessionLocaleName()));
}

}  // namespace vlm::platform
