/*
 * Converts date serials to and from the fixed general date text. Formatting splits a serial with
 * FromSerial and prints one of three layouts. Parsing moves a Reader cursor through ReadDate and
 * ReadTime, which fill a DateParts; IsRealDate then checks the parts before ToSerial turns them
 * back into a serial.
 */
#include "platform/fixed_date_text.h"

#include <cstdio>
#include <string_view>

#include "platform/date_serial.h"

namespace vlm::platform {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A small cursor over the text: each reader consumes what it accepts.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  [[nodiscard]] bool AtEnd() const { return pos_ == text_.size(); }
  [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Skip() { ++pos_; }

  bool SkipBlanks() {
    const size_t start = pos_;
    while (Peek() == ' ') ++pos_;
    return pos_ > start;
  }

  // Between 1 and `max_digits` digits; their count goes to `count`.
  std::optional<int32_t> Number(size_t max_digits, size_t* count = nullptr) {
    int32_t value = 0;
    size_t digits = 0;
    // Stops after max_digits even when more digits follow and leaves them for the next reader:
    // "123/4/2020" reads day 12, then finds '3' where a separator belongs and fails.
    while (digits < max_digits && IsDigit(Peek())) {
      value = value * 10 + (Peek() - '0');
      ++pos_;
      ++digits;
    }
    if (count != nullptr) *count = digits;
    if (digits == 0) return std::nullopt;
    return value;
  }

  bool Accept(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

int32_t ExpandTwoDigitYear(int32_t year) { return year < 30 ? 2000 + year : 1900 + year; }

bool IsDateSeparator(char c) { return c == '/' || c == '-' || c == '.'; }

// "d/m/y" with one kind of separator; fills day, month and year.
bool ReadDate(Reader& in, DateParts& parts) {
  const auto day = in.Number(2);
  // Whichever separator follows the day is the only one accepted after the month, so "5-3-24"
  // reads but "5-3/24" does not.
  const char separator = in.Peek();
  if (!day || !IsDateSeparator(separator)) return false;
  in.Skip();
  const auto month = in.Number(2);
  if (!month || !in.Accept(separator)) return false;
  size_t year_digits = 0;
  const auto year = in.Number(4, &year_digits);
  if (!year) return false;
  parts.day = *day;
  parts.month = *month;
  // Only a year written with one or two digits is expanded: "5/3/24" gives 2024, while "5/3/0024"
  // stays year 24.
  parts.year = year_digits <= 2 ? ExpandTwoDigitYear(*year) : *year;
  return true;
}

// "h:mm" or "h:mm:ss"; fills hour, minute and second.
bool ReadTime(Reader& in, DateParts& parts) {
  const auto hour = in.Number(2);
  if (!hour || !in.Accept(':')) return false;
  const auto minute = in.Number(2);
  if (!minute) return false;
  std::optional<int32_t> second = 0;
  if (in.Accept(':')) second = in.Number(2);
  if (!second) return false;
  parts.hour = *hour;
  parts.minute = *minute;
  parts.second = *second;
  return true;
}

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be from 1 to 12; IsRealDate tests it before calling here, so the table index
  // stays in range.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Unlike the arithmetic, a text must name a real date and time: nothing carries over.
bool IsRealDate(const DateParts& p) {
  return p.year >= kMinYear && p.year <= kMaxYear && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= DaysInMonth(p.year, p.month) && p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

}  // namespace

std::string FormatFixedGeneralDate(double serial) {
  if (!ToLinearSeconds(serial)) return {};
  const DateParts p = FromSerial(serial);
  // 30/12/1899 at midnight prints as "00:00:00", because this case is tested before the midnight
  // case.
  const bool zero_date_part = p.year == 1899 && p.month == 12 && p.day == 30;
  const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
  char text[32];
  if (zero_date_part) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  } else if (midnight) {
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", p.day, p.month, p.year);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
  }
  return text;
}

std::optional<double> ParseFixedDate(const std::string& text) {
  Reader in(text);
  in.SkipBlanks();
  DateParts parts;
  // The copy lets a failed date read rewind: "9:30" reads 9 as a day, finds ':' where a separator
  // belongs, and must start again as a time.
  const Reader start = in;
  if (ReadDate(in, parts)) {
    // A time may follow after at least one blank.
    if (in.SkipBlanks() && !in.AtEnd()) {
      // Blanks followed by more text commit the parse to a time. Trailing blanks alone end the
      // text. A date followed directly by other text fails the end check below.
      if (!ReadTime(in, parts)) return std::nullopt;
      in.SkipBlanks();
    }
  } else {
    in = start;
    parts = DateParts{};
    if (!ReadTime(in, parts)) return std::nullopt;
    in.SkipBlanks();
  }
  // Leftover text fails, and so do 29/2/2023 and 24:00, because IsRealDate lets no value carry
  // into the next unit.
  if (!in.AtEnd() || !IsRealDate(parts)) return std::nullopt;
  return ToSerial(parts);
}

}  // namespace vlm::platform
