#include "common/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "common/datetime.h"

namespace vlm {
namespace {

// The system clock is local time: it agrees with the C library's local time, not UTC.
TEST(Clock, SystemClockReadsLocalTime) {
  const std::time_t before = std::time(nullptr);
  const Date now = DefaultClock().Now();
  const std::time_t after = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &before);
#else
  localtime_r(&before, &local);
#endif
  const Date expected = MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                 local.tm_min, local.tm_sec);
  EXPECT_GE(SecondsBetween(expected, now), 0);
  EXPECT_LE(SecondsBetween(expected, now), after - before + 1);
  EXPECT_EQ(&DefaultClock(), &DefaultClock());
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  ManualClock clock(MakeDate(2004, 10, 29, 23, 59, 30));
  EXPECT_EQ(clock.Now(), MakeDate(2004, 10, 29, 23, 59, 30));
  clock.AdvanceSeconds(45);
  EXPECT_EQ(FormatTime(clock.Now()), "00:00:15");
  EXPECT_EQ(Day(clock.Now()), 30);
  clock.Set(kZeroDate);
  EXPECT_EQ(clock.Now(), kZeroDate);
}

}  // namespace
}  // namespace vlm
