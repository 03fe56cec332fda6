/*
 * Converts between calendar dates and the platform's date serials by way of two counts: days from
 * 1 January 1970 for the civil-date arithmetic, and whole seconds from 30 December 1899 for the
 * straight time line. ToSerial and FromSerial both pass through seconds, so rounding and
 * carry-over happen in one place. ToLinearSeconds and FromLinearSeconds refuse seconds outside
 * years 100 to 9999, and FromSerial turns such input into the parts of 0.
 */
#include "platform/date_serial.h"

#include <cmath>

#include "common/rounding.h"

namespace vlm::platform {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// 30 December 1899 counted from 1 January 1970, the epoch of the civil-date formulas.
constexpr int64_t kSerialEpochFromUnixDays = -25569;

int64_t FloorDiv(int64_t a, int64_t b) noexcept {
  int64_t q = a / b;
  // Rounds toward minus infinity where C++ division truncates: -7 / 2 gives -4, not -3, which the
  // formulas need for negative days and years.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) noexcept {
  // Counts the year from March, so that February's leap day falls last; 1 January 1970 becomes
  // month 11 of 1969 with day of year 306, which yields 0.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, DateParts& parts) noexcept {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  parts.year = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  parts.month = static_cast<int32_t>(m);
  parts.day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
}

int64_t SecondsOfParts(const DateParts& p) noexcept {
  return DaySerial(p.year, p.month, p.day) * kSecondsPerDay + int64_t{p.hour} * 3600 +
         int64_t{p.minute} * 60 + p.second;
}

// The serial of a point on the straight time line; before the zero date the day is
// counted down while its time still counts up, as the platform stores it.
double SerialOfSeconds(int64_t seconds) noexcept {
  const int64_t day = FloorDiv(seconds, kSecondsPerDay);
  const double fraction = static_cast<double>(seconds - day * kSecondsPerDay) / kSecondsPerDay;
  const auto whole = static_cast<double>(day);
  // -43200 seconds, noon of 29 December 1899, gives day -1 and fraction 0.5, so serial -1.5: the
  // integer part is the day and the fraction still counts forward.
  return day >= 0 ? whole + fraction : whole - fraction;
}

int64_t FirstValidSecond() noexcept { return DaySerial(kMinYear, 1, 1) * kSecondsPerDay; }
int64_t LastValidSecond() noexcept { return DaySerial(kMaxYear + 1, 1, 1) * kSecondsPerDay - 1; }

}  // namespace

int64_t DaySerial(int32_t year, int32_t month, int32_t day) noexcept {
  const int64_t months = int64_t{month} - 1;
  const int64_t y = int64_t{year} + FloorDiv(months, 12);
  // Normalises the month to 1..12 first: month 13 of 2020 becomes January 2021, and month 0
  // becomes December of the year before. An out-of-range day then carries over by plain addition.
  const int64_t m = months - FloorDiv(months, 12) * 12 + 1;
  return DaysFromCivil(y, m, 1) + (int64_t{day} - 1) - kSerialEpochFromUnixDays;
}

double ToSerial(const DateParts& parts) noexcept { return SerialOfSeconds(SecondsOfParts(parts)); }

DateParts FromSerial(double serial) noexcept {
  const int64_t seconds = ToLinearSeconds(serial).value_or(0);
  const int64_t day = FloorDiv(seconds, kSecondsPerDay);
  const int64_t time = seconds - day * kSecondsPerDay;
  DateParts parts;
  CivilFromDays(day + kSerialEpochFromUnixDays, parts);
  parts.hour = static_cast<int32_t>(time / 3600);
  parts.minute = static_cast<int32_t>(time / 60 % 60);
  parts.second = static_cast<int32_t>(time % 60);
  return parts;
}

std::optional<int64_t> ToLinearSeconds(double serial) noexcept {
  // A coarse bound first, so that nothing below converts an out-of-range double.
  constexpr double kCoarseLimit = 4.0e6;
  if (!std::isfinite(serial) || std::fabs(serial) > kCoarseLimit) return std::nullopt;
  const double day = std::trunc(serial);
  // The fraction's absolute value is the time for negative serials too, so -1.5 gives day -1 plus
  // 43200 seconds, -43200 in all. A time that rounds up to 86400 carries into the next day.
  const int64_t time = RoundHalfAway(std::fabs(serial - day) * kSecondsPerDay);
  const int64_t seconds = static_cast<int64_t>(day) * kSecondsPerDay + time;
  if (seconds < FirstValidSecond() || seconds > LastValidSecond()) return std::nullopt;
  return seconds;
}

std::optional<double> FromLinearSeconds(int64_t seconds) noexcept {
  if (seconds < FirstValidSecond() || seconds > LastValidSecond()) return std::nullopt;
  return SerialOfSeconds(seconds);
}

}  // namespace vlm::platform
