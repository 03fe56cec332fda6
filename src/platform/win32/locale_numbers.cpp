// Number separators on Windows: the user's regional settings, read at every call so a
// change in the control panel takes effect at once.
#include <windows.h>

#include <charconv>

#include "platform/locale.h"

namespace vlm::platform {
namespace {

// The one-character setting `item`; nothing (0) when it is empty or longer.
char SingleCharSetting(LCTYPE item) {
  char text[8] = {};
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, item, text, static_cast<int>(sizeof text));
  return length == 2 ? text[0] : '\0';  // the length counts the terminating zero
}

}  // namespace

char DecimalSeparator() {
  const char separator = SingleCharSetting(LOCALE_SDECIMAL);
  return separator != '\0' ? separator : '.';
}

char ThousandsSeparator() { return SingleCharSetting(LOCALE_STHOUSAND); }

std::errc ReadDecimal(const std::string& text, double& value) {
  return std::from_chars(text.data(), text.data() + text.size(), value).ec;
}

}  // namespace vlm::platform
