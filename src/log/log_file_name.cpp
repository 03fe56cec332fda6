/*
 * Builds and reads the names of the daily log files. DayFileName joins folder, prefix, the day's
 * six digits, a dot and the extension. DayOfDigits turns those digits back into a date and rejects
 * days that do not exist. IsLogName checks a base name against the log pattern of either mode, and
 * LeadingDigitsValue reads a number from the start of a text.
 */
#include "log/log_file_name.h"

#include <limits>

namespace vlm::log_detail {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Reads two characters without checking them, so callers must first make sure both are digits.
int32_t TwoDigitsAt(const std::string& text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }
}  // namespace

std::string DayFileName(const std::string& folder, const std::string& prefix, Date day,
                        const std::string& extension) {
  return folder + prefix + FormatYYMMDD(day) + "." + extension;
}

std::optional<Date> DayOfDigits(const std::string& yymmdd) {
  if (yymmdd.size() != kDayDigits) return std::nullopt;
  for (char c : yymmdd) {
    if (!IsDigit(c)) return std::nullopt;
  }
  const int32_t yy = TwoDigitsAt(yymmdd, 0);
  const int32_t month = TwoDigitsAt(yymmdd, 2);
  const int32_t day = TwoDigitsAt(yymmdd, 4);
  const int32_t year = yy < 30 ? 2000 + yy : 1900 + yy;
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  // MakeDate carries day 31 of a 30-day month over; a real day comes back unchanged.
  const Date date = MakeDate(year, month, day);
  // For example, "040931" asks for 31 September; MakeDate carries it over to 1 October, so the
  // month is 10, not 9, and no date is returned.
  if (Month(date) != month || Day(date) != day) return std::nullopt;
  return date;
}

int64_t LeadingDigitsValue(const std::string& text) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    const int digit = c - '0';
    // This is the same test as value * 10 + digit > kMax, done without overflowing, so a long run
    // of digits stops at kMax instead of wrapping around.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

bool IsLogName(const std::string& base) {
  if (base.size() != 1 + kDayDigits) return false;
  if (base.front() != kCryptPrefix[0] && base.front() != kPlainPrefix[0]) return false;
  for (size_t i = 1; i < base.size(); ++i) {
    if (base[i] < '0' || base[i] > '9') return false;
  }
  return true;
}

}  // namespace vlm::log_detail
