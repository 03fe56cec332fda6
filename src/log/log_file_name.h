#pragma once
// Names of the daily log files: folder, prefix ("L" enciphered, "F" plain), the day as
// "yymmdd", ".", extension; for example L041029.txt for 29 October 2004.
#include <cstdint>
#include <optional>
#include <string>

#include "common/datetime.h"

namespace vlm::log_detail {

inline constexpr char kCryptPrefix[] = "L";
inline constexpr char kPlainPrefix[] = "F";
inline constexpr size_t kDayDigits = 6;

// `folder` ends with the separator. Raises the date type's error for a date outside it.
[[nodiscard]] std::string DayFileName(const std::string& folder, const std::string& prefix, Date day,
                                      const std::string& extension);

// True for the base name (no folder, no extension) of a log file of either mode: "L" or
// "F" followed by exactly six digits.
[[nodiscard]] bool IsLogName(const std::string& base);

// The day of the "yymmdd" digits: two-digit years 00 to 29 are 2000 to 2029, 30 to 99 are
// 1930 to 1999 (the platform's window). Nothing unless all six are digits of a real day.
[[nodiscard]] std::optional<Date> DayOfDigits(const std::string& yymmdd);

// The number the digits at the start of `text` make (0 when it starts with none); a
// value beyond 64 bits saturates, which still compares as "newer" than any day.
[[nodiscard]] int64_t LeadingDigitsValue(const std::string& text);

}  // namespace vlm::log_detail
