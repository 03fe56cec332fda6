#pragma once
// The platform's date type: days since 30 December 1899 as a double, the fraction being
// the time of day. Pure arithmetic, shared by both backends and the common module.
#include <cstdint>
#include <optional>

namespace vlm::platform {

struct DateParts {
  int32_t year = 1899, month = 12, day = 30;
  int32_t hour = 0, minute = 0, second = 0;
};

// The date type's range: 1 January 100 to 31 December 9999.
inline constexpr int32_t kMinYear = 100;
inline constexpr int32_t kMaxYear = 9999;

// Serial day number of a calendar date (proleptic Gregorian; 30 Dec 1899 is 0). Months
// and days outside their usual range carry over (month 13 is January of the next year,
// day 0 the last day of the month before).
[[nodiscard]] int64_t DaySerial(int32_t year, int32_t month, int32_t day) noexcept;
// Date serial of the parts, rounded to whole seconds. Hours, minutes and seconds outside
// their range carry over into the day as well.
[[nodiscard]] double ToSerial(const DateParts& parts) noexcept;
// Calendar parts of a serial, rounded to the nearest second. Negative serials follow the
// platform's rule: the integer part is the day, the fraction counts forward as the time.
// A serial outside the date type's range (or not a number) gives the parts of 0.
[[nodiscard]] DateParts FromSerial(double serial) noexcept;

// The serial as whole seconds on one straight time line (0 is 30 Dec 1899 00:00), so
// that dates on both sides of the zero date can be compared and moved; nothing when the
// serial lies outside the date type's range.
[[nodiscard]] std::optional<int64_t> ToLinearSeconds(double serial) noexcept;
// Back from the straight time line to a serial; nothing outside the date type's range.
[[nodiscard]] std::optional<double> FromLinearSeconds(int64_t seconds) noexcept;

}  // namespace vlm::platform
