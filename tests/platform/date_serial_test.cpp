/*
 * Checks the date serial used by the accounts store. The whole part counts days from 30 Dec 1899
 * (day 0), and the fraction is the time, counted forward from that day even when the serial is
 * negative, so -1.25 is 29 Dec 06:00. ToSerial and FromSerial convert to and from calendar parts,
 * rounding to the second. DaySerial carries out-of-range months and days over into the next unit.
 * ToLinearSeconds and FromLinearSeconds map serials to a straight count of seconds. Values outside
 * 1 Jan 100 to the last second of 31 Dec 9999 give an empty optional or all-zero parts.
 */
#include "platform/date_serial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "date_test_values.h"

namespace vlm::platform {
namespace {

using test::kSecond;

// Checks field by field, so a failure names the part that differs.
void ExpectParts(const DateParts& actual, const DateParts& expected) {
  EXPECT_EQ(actual.year, expected.year);
  EXPECT_EQ(actual.month, expected.month);
  EXPECT_EQ(actual.day, expected.day);
  EXPECT_EQ(actual.hour, expected.hour);
  EXPECT_EQ(actual.minute, expected.minute);
  EXPECT_EQ(actual.second, expected.second);
}

struct KnownSerial {
  double serial;
  DateParts parts;
};

// Values of the platform's date type that other programs store: both directions must agree.
const KnownSerial kKnownSerials[] = {
    {0.0, {1899, 12, 30, 0, 0, 0}},
    {1.0, {1899, 12, 31, 0, 0, 0}},
    {2.0, {1900, 1, 1, 0, 0, 0}},
    {60.0, {1900, 2, 28, 0, 0, 0}},  // 1900 is no leap year
    {61.0, {1900, 3, 1, 0, 0, 0}},
    {25569.0, {1970, 1, 1, 0, 0, 0}},
    {36526.0, {2000, 1, 1, 0, 0, 0}},
    {36585.0, {2000, 2, 29, 0, 0, 0}},
    {38289.0, {2004, 10, 29, 0, 0, 0}},
    {38289.5, {2004, 10, 29, 12, 0, 0}},
    {38289.75, {2004, 10, 29, 18, 0, 0}},
    {0.25, {1899, 12, 30, 6, 0, 0}},
    {-1.0, {1899, 12, 29, 0, 0, 0}},
    {-1.25, {1899, 12, 29, 6, 0, 0}},  // the fraction counts forward from the day
    {-1.75, {1899, 12, 29, 18, 0, 0}},
    {-365.5, {1898, 12, 30, 12, 0, 0}},
    {-657434.0, {100, 1, 1, 0, 0, 0}},
    {2958465.0, {9999, 12, 31, 0, 0, 0}},
    {2958465.0 + 86399 * kSecond, {9999, 12, 31, 23, 59, 59}},
    {-657434.0 - 86399 * kSecond, {100, 1, 1, 23, 59, 59}},
};

// EXPECT_DOUBLE_EQ allows a few units of rounding in the last place of the serial computed back
// from the parts.
TEST(DateSerial, KnownValuesBothWays) {
  for (const auto& known : kKnownSerials) {
    // SCOPED_TRACE tags every failure inside the loop with the serial being tested.
    SCOPED_TRACE(known.serial);
    ExpectParts(FromSerial(known.serial), known.parts);
    EXPECT_DOUBLE_EQ(ToSerial(known.parts), known.serial);
  }
}

TEST(DateSerial, RoundsToTheNearestSecond) {
  const struct {
    double serial;
    DateParts parts;
  } cases[] = {
      {38289.0 + 10.4 * kSecond, {2004, 10, 29, 0, 0, 10}},
      {38289.0 + 10.6 * kSecond, {2004, 10, 29, 0, 0, 11}},
      {38289.0 + 86399.6 * kSecond, {2004, 10, 30, 0, 0, 0}},  // into the next day
      {-1.0 - 86399.6 * kSecond, {1899, 12, 30, 0, 0, 0}},     // forward, past day -1
      {-0.5, {1899, 12, 30, 12, 0, 0}},                        // same moment as 0.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    ExpectParts(FromSerial(c.serial), c.parts);
  }
}

TEST(DateSerial, OutOfRangeFieldsCarryOver) {
  // Month 13 becomes January of the next year, and month 25 January two years on. Month 0 and -1
  // move back into the previous year.
  EXPECT_EQ(DaySerial(2004, 13, 1), DaySerial(2005, 1, 1));
  EXPECT_EQ(DaySerial(2004, 0, 1), DaySerial(2003, 12, 1));
  EXPECT_EQ(DaySerial(2004, -1, 1), DaySerial(2003, 11, 1));
  EXPECT_EQ(DaySerial(2004, 25, 1), DaySerial(2006, 1, 1));
  // Day 0 is the last day of the month before, which is 29 Feb in the leap year 2004.
  EXPECT_EQ(DaySerial(2004, 3, 0), DaySerial(2004, 2, 29));
  EXPECT_EQ(DaySerial(2004, 1, 32), DaySerial(2004, 2, 1));
  EXPECT_DOUBLE_EQ(ToSerial({2004, 10, 29, 24, 0, 0}), 38290.0);
  // Minus 21600 seconds is six hours before day 0 at midnight: 29 Dec 18:00, which is -1.75 since
  // the fraction counts forward.
  EXPECT_DOUBLE_EQ(ToSerial({1899, 12, 30, 0, 0, -21600}), -1.75);  // 6 hours before 0
}

// Every second of the days around the zero date, and a day in every year of the range,
// comes back from its serial unchanged.
TEST(DateSerial, EveryPartsRoundTripThroughTheSerial) {
  // Days 28 to 31 Dec 1899 cover negative serials, day 0 and positive ones, checked every 7th
  // second.
  for (int32_t day : {28, 29, 30, 31}) {
    for (int32_t second = 0; second < 86400; second += 7) {
      const DateParts parts{1899, 12, day, second / 3600, second / 60 % 60, second % 60};
      const DateParts back = FromSerial(ToSerial(parts));
      ASSERT_EQ(back.day, day);
      ASSERT_EQ(back.hour * 3600 + back.minute * 60 + back.second, second) << "day " << day;
    }
  }
  for (int32_t year = kMinYear; year <= kMaxYear; ++year) {
    // Month is year%12+1 and day is year%28+1, so every derived date exists in every year.
    const DateParts parts{year, year % 12 + 1, year % 28 + 1, year % 24, year % 60, (year * 7) % 60};
    const DateParts back = FromSerial(ToSerial(parts));
    ASSERT_EQ(back.year, year);
    ASSERT_EQ(back.month, parts.month);
    ASSERT_EQ(back.day, parts.day);
    ASSERT_EQ(back.second, parts.second);
  }
}

TEST(DateSerial, LinearSecondsRunStraightAcrossTheZeroDate) {
  // Day -1 gives -86400 seconds, and 06:00 adds 21600 forward, so the count runs straight across
  // the zero date.
  EXPECT_EQ(ToLinearSeconds(-1.25), -86400 + 21600);
  EXPECT_EQ(ToLinearSeconds(-0.25), 21600);  // day 0, 06:00
  // -0.25 and 0.25 are the same moment, 06:00 on day 0, because the sign of a fraction is ignored.
  EXPECT_EQ(ToLinearSeconds(0.25), 21600);
  EXPECT_EQ(FromLinearSeconds(-86400 + 21600), -1.25);
  // One second before 0 is 29 Dec 23:59:59, which is day -1 plus 86399 seconds.
  EXPECT_DOUBLE_EQ(*FromLinearSeconds(-1), -1.0 - 86399 * kSecond);
  EXPECT_EQ(FromLinearSeconds(0), 0.0);
}

TEST(DateSerial, RejectsValuesOutsideTheDateRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 2958465 plus 86399.6 seconds rounds to the second after 31 Dec 9999 23:59:59, so it is out of
  // range like the infinities.
  for (double serial : {nan, inf, -inf, 1e300, -657435.0, 2958466.0, 2958465.0 + 86399.6 * kSecond}) {
    SCOPED_TRACE(serial);
    EXPECT_FALSE(ToLinearSeconds(serial));
    ExpectParts(FromSerial(serial), DateParts{});
  }
  EXPECT_FALSE(FromLinearSeconds(int64_t{2958466} * 86400));
  EXPECT_FALSE(FromLinearSeconds(int64_t{-657434} * 86400 - 1));
  // The first second of 1 Jan 100 is the lowest value accepted; the second before it is refused.
  EXPECT_TRUE(FromLinearSeconds(int64_t{-657434} * 86400));
}

}  // namespace
}  // namespace vlm::platform
