#pragma once
// The platform's date type: days since 30 December 1899 as a double, the fraction being
// the time of day. Pure arithmetic, shared by both backends and the common module.
#include <cstdint>

namespace vlm::platform {

struct DateParts {
  int32_t year = 1899, month = 12, day = 30;
  int32_t hour = 0, minute = 0, second = 0;
};

// Serial day number of a calendar date (proleptic Gregorian; 30 Dec 1899 is 0).
[[nodiscard]] int64_t DaySerial(int32_t year, int32_t month, int32_t day) noexcept;
// Date serial of the parts, rounded to whole seconds.
[[nodiscard]] double ToSerial(const DateParts& parts) noexcept;
// Calendar parts of a serial, rounded to the nearest second. Negative serials follow the
// platform's rule: the integer part is the day, the fraction counts forward as the time.
[[nodiscard]] DateParts FromSerial(double serial) noexcept;

}  // namespace vlm::platform
