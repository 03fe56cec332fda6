#pragma once
// Texts read as numbers, the two ways the product's settings are read.
//
// Leading number: blanks (spaces, tabs, line breaks) at the start are skipped, then the
// longest prefix that forms a number is taken: an optional sign, digits with an optional
// "." as the decimal point whatever the regional settings say, and an optional exponent
// ("E" or "D", optional sign, digits); or "&H" and hexadecimal digits, or "&O" and octal
// digits (either letter case). A text without such a prefix gives 0.
//
// Regional number: the whole text, blanks around it allowed, must be a number in the
// user's regional format (platform DecimalSeparator / ThousandsSeparator): optional sign,
// digits that may be grouped by the thousands separator, the decimal separator and more
// digits, and an optional exponent; or a whole "&H" / "&O" number.
#include <cstdint>
#include <string_view>

namespace vlm {

// The leading number of a text (0 when there is none). Raises 6 (overflow) when it lies
// beyond the range of a double.
[[nodiscard]] double LeadingNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5
// gives 4). Raises 6 (overflow) when the result does not fit a signed 32-bit integer.
[[nodiscard]] int32_t RoundToInt32(double value);

// The whole text as a number in the user's regional format. Raises 13 (type mismatch)
// when it is not a number (the empty text included), 6 beyond the range of a double.
[[nodiscard]] double RegionalNumber(std::string_view text);
// The same with the given separators; '\0' as thousands separator allows no grouping.
[[nodiscard]] double RegionalNumber(std::string_view text, char decimalSeparator, char thousandsSeparator);

}  // namespace vlm
