#include "common/datetime.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/app_error.h"
#include "common/error_numbers.h"

namespace vlm {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

int32_t RaisedNumber(void (*call)()) {
  try {
    call();
  } catch (const AppError& e) {
    return e.Number();
  }
  return 0;
}

TEST(DateTime, MakeDateAndItsParts) {
  const struct {
    int32_t y, mo, d, h, mi, s;
    Date serial;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, kZeroDate},
      {1900, 1, 1, 0, 0, 0, 2.0},
      {2004, 10, 29, 0, 0, 0, 38289.0},
      {2004, 10, 29, 18, 0, 0, 38289.75},
      {1899, 12, 29, 6, 0, 0, -1.25},
      {100, 1, 1, 0, 0, 0, -657434.0},
      {9999, 12, 31, 23, 59, 59, 2958465.0 + 86399 * kSecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_DOUBLE_EQ(MakeDate(c.y, c.mo, c.d, c.h, c.mi, c.s), c.serial);
    EXPECT_EQ(Year(c.serial), c.y);
    EXPECT_EQ(Month(c.serial), c.mo);
    EXPECT_EQ(Day(c.serial), c.d);
    EXPECT_EQ(Hour(c.serial), c.h);
    EXPECT_EQ(Minute(c.serial), c.mi);
    EXPECT_EQ(Second(c.serial), c.s);
  }
  EXPECT_DOUBLE_EQ(MakeDate(2004, 12, 32), MakeDate(2005, 1, 1));
  EXPECT_DOUBLE_EQ(MakeDate(2004, 10, 29, 13, 60), MakeDate(2004, 10, 29, 14, 0));
}

TEST(DateTime, MovesAndMeasuresAcrossTheZeroDate) {
  EXPECT_DOUBLE_EQ(AddDays(MakeDate(1899, 12, 31, 6), -2), -1.25);
  EXPECT_DOUBLE_EQ(AddDays(-1.25, 1), 0.25);
  EXPECT_DOUBLE_EQ(AddDays(MakeDate(2004, 3, 1, 13, 5, 7), -1), MakeDate(2004, 2, 29, 13, 5, 7));
  EXPECT_DOUBLE_EQ(AddDays(MakeDate(2004, 10, 29), -30), MakeDate(2004, 9, 29));

  EXPECT_EQ(SecondsBetween(-1.25, 0.25), 86400);
  EXPECT_EQ(SecondsBetween(-1.75, -1.25), -43200);  // 18:00 to 06:00 of the same day
  EXPECT_EQ(SecondsBetween(-0.5, 0.5), 0);          // the same moment written twice
  EXPECT_EQ(SecondsBetween(MakeDate(2004, 10, 29, 23, 59, 50), MakeDate(2004, 10, 30, 0, 0, 5)), 15);
  EXPECT_EQ(SecondsBetween(38289.0, 38289.0 + 0.4 * kSecond), 0);  // whole seconds only
}

TEST(DateTime, DatesOutsideTheTypeRaise) {
  const struct {
    void (*call)();
    int32_t error;
  } cases[] = {
      {[] { (void)MakeDate(10000, 1, 1); }, err::InvalidCall},
      {[] { (void)MakeDate(99, 12, 31); }, err::InvalidCall},
      {[] { (void)MakeDate(9999, 12, 31, 24); }, err::InvalidCall},
      {[] { (void)AddDays(MakeDate(9999, 12, 31), 1); }, err::InvalidCall},
      {[] { (void)AddDays(MakeDate(100, 1, 1), -1); }, err::InvalidCall},
      {[] { (void)Year(std::numeric_limits<double>::quiet_NaN()); }, err::Overflow},
      {[] { (void)Day(3.0e6); }, err::Overflow},
      {[] { (void)SecondsBetween(0.0, -1.0e6); }, err::Overflow},
      {[] { (void)FormatYYMMDD(1.0e9); }, err::Overflow},
      {[] { (void)FormatGeneralDate(std::numeric_limits<double>::infinity()); }, err::Overflow},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(RaisedNumber(cases[i].call), cases[i].error) << "case " << i;
  }
}

TEST(DateTime, ShortTexts) {
  const struct {
    Date date;
    const char* yymmdd;
    const char* time;
  } cases[] = {
      {MakeDate(2004, 10, 29, 13, 5, 7), "041029", "13:05:07"},
      {MakeDate(2000, 1, 1), "000101", "00:00:00"},
      {MakeDate(1999, 12, 31, 23, 59, 59), "991231", "23:59:59"},
      {MakeDate(100, 1, 1), "000101", "00:00:00"},
      {-1.25, "991229", "06:00:00"},
      {kZeroDate, "991230", "00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatYYMMDD(c.date), c.yymmdd) << c.date;
    EXPECT_EQ(FormatTime(c.date), c.time) << c.date;
  }
}

TEST(DateTime, GeneralDateTextRoundTrips) {
  for (Date d : {kZeroDate, MakeDate(2004, 10, 29), MakeDate(2004, 10, 29, 13, 5, 7), MakeDate(1899, 12, 30, 6),
                 -1.25, MakeDate(100, 1, 1, 0, 0, 1), MakeDate(9999, 12, 31, 23, 59, 59)}) {
    const auto back = ParseDate(FormatGeneralDate(d));
    ASSERT_TRUE(back) << FormatGeneralDate(d);
    EXPECT_EQ(SecondsBetween(d, *back), 0) << FormatGeneralDate(d);
  }
  EXPECT_FALSE(ParseDate("non una data"));
}

}  // namespace
}  // namespace vlm
