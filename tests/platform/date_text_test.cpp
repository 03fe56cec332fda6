// The fixed general date format of the POSIX build: shared code, so tested in both builds.
#include <gtest/gtest.h>

#include <limits>

#include "platform/date_serial.h"
#include "date_test_values.h"
#include "platform/fixed_date_text.h"

namespace vlm::platform {
namespace {

using test::At;
using test::kSecond;

// Writes day/month/year with the year in four digits, and the time as hh:mm:ss. Day 0 is written
// as its time alone and midnight as its date alone. NaN and anything past the range give an empty
// string. -0.25 is day 0 at 06:00, so it shows the time only.
TEST(FixedDateText, FormatsShortDateAndLongTime) {
  const struct {
    double serial;
    const char* text;
  } cases[] = {
      {0.0, "00:00:00"},  // the zero date is its time alone
      {0.5, "12:00:00"},
      {-0.25, "06:00:00"},
      {1.0, "31/12/1899"},
      {38289.0, "29/10/2004"},  // midnight: the date alone
      {At(2004, 10, 29, 13, 5, 7), "29/10/2004 13:05:07"},
      {At(2004, 10, 29, 0, 0, 1), "29/10/2004 00:00:01"},
      {-1.25, "29/12/1899 06:00:00"},
      {-657434.0, "01/01/0100"},
      {2958465.0 + 86399 * kSecond, "31/12/9999 23:59:59"},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {2958466.0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixedGeneralDate(c.serial), c.text) << c.serial;
  }
}

// The separators /, - and . are accepted, and one-digit fields are accepted. A two-digit year from
// 00 to 29 falls in 2000s and from 30 to 99 in 1900s. The seconds may be left out, and spaces
// around the fields are skipped. A time alone gives a fraction of day 0.
TEST(FixedDateText, ParsesTheDocumentedForms) {
  const struct {
    const char* text;
    double serial;
  } cases[] = {
      {"29/10/2004", 38289.0},
      {"29-10-2004", 38289.0},
      {"29.10.2004", 38289.0},
      {"9/1/2004", At(2004, 1, 9)},
      {"29/10/04", 38289.0},
      {"1/2/29", At(2029, 2, 1)},  // the two-digit year window
      {"1/2/30", At(1930, 2, 1)},
      {"1/2/99", At(1999, 2, 1)},
      {"1/2/00", At(2000, 2, 1)},
      {"1/1/100", -657434.0},
      {"01/01/0100", -657434.0},
      {"29/02/2000", At(2000, 2, 29)},
      {"29/10/2004 13:05", At(2004, 10, 29, 13, 5, 0)},
      {"29/10/2004 13:05:07", At(2004, 10, 29, 13, 5, 7)},
      {"  29/10/2004   7:05:07  ", At(2004, 10, 29, 7, 5, 7)},
      {"29/12/1899 06:00:00", -1.25},
      {"13:05:07", 13 * 3600 * kSecond + 5 * 60 * kSecond + 7 * kSecond},
      {"00:00:00", 0.0},
      {"6:00", 0.25},
      {" 23:59:59 ", 86399 * kSecond},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseFixedDate(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_DOUBLE_EQ(*parsed, c.serial) << c.text;
  }
}

// Refused are mixed separators, days that do not exist (1900 is no leap year), years below 100,
// hour 24, minute or second 60, incomplete times, and any trailing text or comma.
TEST(FixedDateText, RefusesWhatIsNoDate) {
  for (const char* text : {"", "   ", "abc", "13", "29/10", "29/10/", "29/10-2004", "29/10/2004x",
                           "29/10/200412", "31/02/2004", "29/02/2003", "29/02/1900", "0/10/2004",
                           "29/0/2004", "29/13/2004", "1/1/0099", "29/10/2004 24:00",
                           "29/10/2004 12:60", "29/10/2004 12:00:60", "29/10/2004 12", "12:00:00 x",
                           "12:", "12:00:", "29/10/2004 13:05 1", "29/10/2004,13:05"}) {
    EXPECT_FALSE(ParseFixedDate(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace vlm::platform
