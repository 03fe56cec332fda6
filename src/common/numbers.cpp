#include "common/numbers.h"

#include <cmath>
#include <optional>
#include <string>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/rounding.h"
#include "platform/locale.h"

namespace vlm {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

int DigitValue(char c, int radix) {
  int value = 36;
  if (IsDigit(c)) value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// A decimal number taken apart: its digits without separators, where the decimal point
// stands among them, and the written exponent.
struct DecimalParts {
  bool negative = false;
  std::string integer_digits;
  std::string fraction_digits;
  std::string exponent;  // with its sign, "" when none
};

// Where the first significant digit stands: 1 for the units, 0 for the tenths, -1 for
// the hundredths and so on, the exponent included. Only used for numbers out of range,
// so a number without a significant digit never comes here.
long long DecimalMagnitude(const DecimalParts& parts) {
  constexpr long long kLimit = 1'000'000;  // far beyond any double; keeps the sum small
  long long exponent = 0;
  for (char c : parts.exponent) {
    if (IsDigit(c) && exponent < kLimit) exponent = exponent * 10 + (c - '0');
  }
  if (!parts.exponent.empty() && parts.exponent[0] == '-') exponent = -exponent;
  const size_t first_whole = parts.integer_digits.find_first_not_of('0');
  if (first_whole != std::string::npos) {
    return static_cast<long long>(parts.integer_digits.size() - first_whole) + exponent;
  }
  return -static_cast<long long>(parts.fraction_digits.find_first_not_of('0')) + exponent;
}

// The value of the parts. Raises overflow for a number beyond the range of a double;
// one too small for a double gives 0.
double ValueOf(const DecimalParts& parts) {
  std::string text = parts.integer_digits.empty() ? "0" : parts.integer_digits;
  if (!parts.fraction_digits.empty()) text += "." + parts.fraction_digits;
  if (!parts.exponent.empty()) text += "e" + parts.exponent;
  double value = 0.0;
  if (platform::ReadDecimal(text, value) == std::errc::result_out_of_range) {
    if (DecimalMagnitude(parts) > 0) Raise(err::Overflow);
    value = 0.0;
  }
  return parts.negative ? -value : value;
}

// Reads an exponent ("E"/"D", optional sign, digits) at `pos`; leaves `pos` as it was
// when there is none.
void ReadExponent(std::string_view text, size_t& pos, DecimalParts& parts) {
  if (pos >= text.size() || !IsExponentLetter(text[pos])) return;
  size_t next = pos + 1;
  std::string exponent;
  if (next < text.size() && (text[next] == '+' || text[next] == '-')) exponent += text[next++];
  const size_t digits_start = next;
  while (next < text.size() && IsDigit(text[next])) exponent += text[next++];
  if (next == digits_start) return;
  parts.exponent = exponent;
  pos = next;
}

// An "&H" or "&O" number at `pos`: its value, `pos` past its digits; nothing when the
// text there is no such number.
std::optional<double> ReadRadixNumber(std::string_view text, size_t& pos) {
  if (pos + 1 >= text.size() || text[pos] != '&') return std::nullopt;
  const char letter = text[pos + 1];
  const int radix = (letter == 'H' || letter == 'h') ? 16 : (letter == 'O' || letter == 'o') ? 8 : 0;
  if (radix == 0) return std::nullopt;
  size_t next = pos + 2;
  double value = 0.0;
  for (; next < text.size() && DigitValue(text[next], radix) >= 0; ++next) value = value * radix + DigitValue(text[next], radix);
  if (next == pos + 2) return std::nullopt;
  pos = next;
  return value;
}

// A decimal number at `pos` in the given format: the parts and `pos` past them; nothing
// when no digit is there.
std::optional<DecimalParts> ReadDecimal(std::string_view text, size_t& pos, char decimalSeparator,
                                        char thousandsSeparator) {
  DecimalParts parts;
  size_t next = pos;
  if (next < text.size() && (text[next] == '+' || text[next] == '-')) parts.negative = text[next++] == '-';
  for (; next < text.size(); ++next) {
    if (IsDigit(text[next])) {
      parts.integer_digits += text[next];
    } else if (thousandsSeparator == '\0' || text[next] != thousandsSeparator || parts.integer_digits.empty() ||
               text[next] == decimalSeparator) {
      break;
    }
  }
  if (next < text.size() && text[next] == decimalSeparator) {
    size_t after = next + 1;
    while (after < text.size() && IsDigit(text[after])) parts.fraction_digits += text[after++];
    // A lone separator after digits still belongs to the number ("5." is 5).
    if (!parts.integer_digits.empty() || !parts.fraction_digits.empty()) next = after;
  }
  if (parts.integer_digits.empty() && parts.fraction_digits.empty()) return std::nullopt;
  ReadExponent(text, next, parts);
  pos = next;
  return parts;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (const auto radix = ReadRadixNumber(text, pos)) return *radix;
  const auto parts = ReadDecimal(text, pos, '.', '\0');
  return parts ? ValueOf(*parts) : 0.0;
}

int32_t RoundToInt32(double value) {
  if (!std::isfinite(value)) Raise(err::Overflow);
  const double rounded = RoundHalfEven(value);
  if (rounded < -2147483648.0 || rounded > 2147483647.0) Raise(err::Overflow);
  return static_cast<int32_t>(rounded);
}

double RegionalNumber(std::string_view text) {
  return RegionalNumber(text, platform::DecimalSeparator(), platform::ThousandsSeparator());
}

double RegionalNumber(std::string_view text, char decimalSeparator, char thousandsSeparator) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view body = text.substr(begin, end - begin);
  size_t pos = 0;
  if (const auto radix = ReadRadixNumber(body, pos); radix && pos == body.size()) return *radix;
  pos = 0;
  const auto parts = ReadDecimal(body, pos, decimalSeparator, thousandsSeparator);
  if (!parts || pos != body.size()) Raise(err::TypeMismatch);
  return ValueOf(*parts);
}

}  // namespace vlm
