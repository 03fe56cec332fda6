#include "common/datetime.h"

#include <cstdio>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "platform/date_serial.h"
#include "platform/locale.h"

namespace vlm {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A double that is no date of the date type cannot have been converted to one: the
// platform reports that as an overflow.
int64_t CheckedSeconds(Date d) {
  const auto seconds = platform::ToLinearSeconds(d);
  if (!seconds) Raise(err::Overflow);
  return *seconds;
}

platform::DateParts PartsOf(Date d) {
  (void)CheckedSeconds(d);
  return platform::FromSerial(d);
}

// A computed date beyond the date type's range is an invalid argument of the call.
Date DateOfSeconds(int64_t seconds) {
  const auto serial = platform::FromLinearSeconds(seconds);
  if (!serial) Raise(err::InvalidCall);
  return *serial;
}

std::string TwoDigits(int32_t a, int32_t b, int32_t c, char separator) {
  char text[16];
  if (separator == '\0') {
    std::snprintf(text, sizeof text, "%02d%02d%02d", a, b, c);
  } else {
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", a, separator, b, separator, c);
  }
  return text;
}

}  // namespace

Date MakeDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
              int32_t second) {
  // Fields out of their range carry over; only the resulting date must fit the type.
  const Date serial = platform::ToSerial({year, month, day, hour, minute, second});
  if (!platform::ToLinearSeconds(serial)) Raise(err::InvalidCall);
  return serial;
}

int32_t Year(Date d) { return PartsOf(d).year; }
int32_t Month(Date d) { return PartsOf(d).month; }
int32_t Day(Date d) { return PartsOf(d).day; }
int32_t Hour(Date d) { return PartsOf(d).hour; }
int32_t Minute(Date d) { return PartsOf(d).minute; }
int32_t Second(Date d) { return PartsOf(d).second; }

Date AddDays(Date d, int32_t days) {
  return DateOfSeconds(CheckedSeconds(d) + int64_t{days} * kSecondsPerDay);
}

int64_t SecondsBetween(Date from, Date to) { return CheckedSeconds(to) - CheckedSeconds(from); }

std::string FormatGeneralDate(Date d) {
  (void)CheckedSeconds(d);
  return platform::FormatGeneralDate(d);
}

std::optional<Date> ParseDate(const std::string& text) { return platform::ParseDate(text); }

std::string FormatYYMMDD(Date d) {
  const auto p = PartsOf(d);
  return TwoDigits(p.year % 100, p.month, p.day, '\0');
}

std::string FormatTime(Date d) {
  const auto p = PartsOf(d);
  return TwoDigits(p.hour, p.minute, p.second, ':');
}

}  // namespace vlm
