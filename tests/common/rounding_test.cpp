#include "common/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vlm {
namespace {

// Halves, the doubles either side of them, negatives, zeros of both signs and the largest
// doubles that still have a fraction: each function gives what the maths library gives.
const double kValues[] = {
    0.0,   -0.0,  0.3,   -0.3,  0.5,   -0.5,  0.7,   -0.7,  1.5,   -1.5,  2.5,   -2.5,
    3.5,   -3.5,  254.5, 253.5, 127.49999999999999,   0.49999999999999994,  -0.49999999999999994,
    0.5000000000000001,   -0.5000000000000001,        1e-20, -1e-20, 1e-310, -1e-310,
    86399.5,              86399.49999999999,          86399.99999999999,    123456.5,  -123456.5,
    4503599627370495.5,   -4503599627370495.5,        4503599627370497.0,   9007199254740994.0,
    1e18,  -1e18,
};

TEST(Rounding, HalvesAwayFromZeroAsLlround) {
  for (const double v : kValues) EXPECT_EQ(RoundHalfAway(v), std::llround(v)) << v;
}

TEST(Rounding, HalvesToEvenAsNearbyintSignOfZeroIncluded) {
  for (const double v : kValues) {
    const double expected = std::nearbyint(v);
    EXPECT_EQ(RoundHalfEven(v), expected) << v;
    EXPECT_EQ(std::signbit(RoundHalfEven(v)), std::signbit(expected)) << v;
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(RoundHalfEven(inf), inf);
  EXPECT_EQ(RoundHalfEven(-inf), -inf);
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Rounding, OddWholeNumbersAsFmod) {
  for (const double whole : {0.0, -0.0, 1.0, -1.0, 2.0, 3.0, -3.0, 254.0, 255.0, 4503599627370495.0,
                             4503599627370496.0, 9007199254740991.0, 9007199254740992.0, 1e300, -1e300}) {
    EXPECT_EQ(IsOddWhole(whole), std::fmod(whole, 2.0) != 0.0) << whole;
  }
}

}  // namespace
}  // namespace vlm
