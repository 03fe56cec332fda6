#pragma once
// The user's regional settings that the product's conversions rely on.
//
// Windows: the user's locale (GetLocaleInfoA; VarBstrFromDate / VarDateFromStr with the
// user's default locale for dates).
// POSIX: one fixed documented format, so what one machine writes it reads back:
//   decimal separator ".", thousands separator ",";
//   general date "dd/mm/yyyy hh:mm:ss" (date alone at midnight, time alone for a zero
//   date part); parsing accepts "d/m/yyyy", "d/m/yy" (00-29 as 2000-2029, 30-99 as
//   1930-1999) and "-" or "." in place of "/", optionally followed by "h:mm" or
//   "h:mm:ss", or a time alone.
#include <optional>
#include <string>
#include <system_error>

namespace vlm::platform {

// The user's decimal and thousands separators. Windows: LOCALE_SDECIMAL and
// LOCALE_STHOUSAND; a setting that is not a single character gives '.' for the decimal
// point and '\0' (no grouping) for the thousands. POSIX: always '.' and ','.
[[nodiscard]] char DecimalSeparator();
[[nodiscard]] char ThousandsSeparator();

// The double nearest to a decimal text that starts with a digit ("12.5e-3"), read up to
// the first character that cannot continue it, with '.' for the point whatever the
// settings, exactly as std::from_chars reads it: std::errc::result_out_of_range, with
// `value` untouched, for a number beyond a double or one that only zero could stand for.
// POSIX reads it with the C library, whose reading from_chars would otherwise bring in
// the maths library at the start of every program.
[[nodiscard]] std::errc ReadDecimal(const std::string& text, double& value);

// The general date text of a date serial under the user's regional settings: the short
// date, a blank and the long time; the time left out at exactly midnight; a value whose
// date part is zero written as its time alone.
[[nodiscard]] std::string FormatGeneralDate(double serial);

// Reads a date text the way the platform's date conversion does; nothing when the
// text is not a date.
[[nodiscard]] std::optional<double> ParseDate(const std::string& text);

// Local calendar time now, to the second.
[[nodiscard]] double LocalNow();

// English name of the language of this thread's keyboard layout (used by the window
// activity log); empty when the locale data has no name for it. POSIX has no keyboard
// layout to ask: the language of the session's locale (LC_ALL, else LANG, e.g.
// "it_IT.UTF-8" gives "Italian"), from a table of common languages.
[[nodiscard]] std::string KeyboardLanguageName();

}  // namespace vlm::platform
