#pragma once
// The product's date-time: a double counting days since 30 December 1899, the fraction
// being the time of day; local time, one-second resolution; 0 is the zero date that
// stands for an absent date.
//
// A Date argument that is no date of the type (outside 1 Jan 100 .. 31 Dec 9999, or not
// a number) raises the overflow error (6); a computed date beyond that range raises the
// invalid-call error (5).
#include <cstdint>
#include <optional>
#include <string>

namespace vlm {

using Date = double;
inline constexpr Date kZeroDate = 0.0;

// Fields outside their range carry over (month 13 is January of the next year, day 0
// the last day of the month before, minute 60 the next hour); the year is taken as given.
[[nodiscard]] Date MakeDate(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                            int32_t minute = 0, int32_t second = 0);
[[nodiscard]] int32_t Year(Date d);
[[nodiscard]] int32_t Month(Date d);
[[nodiscard]] int32_t Day(Date d);
[[nodiscard]] int32_t Hour(Date d);
[[nodiscard]] int32_t Minute(Date d);
[[nodiscard]] int32_t Second(Date d);

// `d` moved by whole days, keeping the time of day.
[[nodiscard]] Date AddDays(Date d, int32_t days);
// Whole seconds from `from` to `to` (negative when `to` is earlier).
[[nodiscard]] int64_t SecondsBetween(Date from, Date to);

// The general date text under the user's regional settings, and its reading back: what
// one machine writes it reads back unchanged.
[[nodiscard]] std::string FormatGeneralDate(Date d);
[[nodiscard]] std::optional<Date> ParseDate(const std::string& text);

// "yymmdd": two-digit year, month and day.
[[nodiscard]] std::string FormatYYMMDD(Date d);
// "hh:mm:ss".
[[nodiscard]] std::string FormatTime(Date d);

}  // namespace vlm
