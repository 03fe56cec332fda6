#pragma once
// Doubles rounded to whole numbers without the C maths library's calls: a console program
// that needs nothing else from that library does not load it at every start.
#include <cmath>
#include <cstdint>

namespace vlm {

// Whether a whole number is odd.
[[nodiscard]] inline bool IsOddWhole(double whole) { return whole - 2.0 * std::floor(whole * 0.5) != 0.0; }

// The nearest whole number, halves away from zero, as std::llround gives it; `x` within
// the range of int64_t.
[[nodiscard]] inline int64_t RoundHalfAway(double x) {
  const double whole = std::trunc(x);
  const double rest = x - whole;  // exact: the fraction of a double is a double
  double rounded = whole;
  if (rest >= 0.5) rounded += 1.0;
  if (rest <= -0.5) rounded -= 1.0;
  return static_cast<int64_t>(rounded);
}

// The nearest whole number, halves to the even one, as std::nearbyint gives it under the
// default rounding mode (the sign of a zero result included).
[[nodiscard]] inline double RoundHalfEven(double x) {
  const double whole = std::trunc(x);
  const double rest = std::fabs(x - whole);
  if (rest > 0.5 || (rest == 0.5 && IsOddWhole(whole))) return whole + std::copysign(1.0, x);
  return whole;
}

}  // namespace vlm
