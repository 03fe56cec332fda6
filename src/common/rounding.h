#pragma once
// Doubles rounded to whole numbers. On POSIX without the C maths library's calls: a console
// program that needs nothing else from that library does not load it at every start. The
// Windows build links its runtime in, so it keeps the runtime's own functions (its llround
// takes the double just below a half up: 0.49999999999999994 gives 1 there).
#include <cmath>
#include <cstdint>

namespace vlm {

// Whether a whole number is odd, as std::fmod(whole, 2.0) != 0.0 tells.
[[nodiscard]] inline bool IsOddWhole(double whole) {
#ifdef _WIN32
  return std::fmod(whole, 2.0) != 0.0;
#else
  return whole - 2.0 * std::floor(whole * 0.5) != 0.0;
#endif
}

namespace rounding_detail {
// `x` without its fraction, or one further from zero when `further(rest, whole)` holds for
// the size of the fraction left out (exact: the fraction of a double is a double).
template <typename Further>
[[nodiscard]] double FromWhole(double x, Further further) {
  const double whole = std::trunc(x);
  return further(std::fabs(x - whole), whole) ? whole + std::copysign(1.0, x) : whole;
}
}  // namespace rounding_detail

// The nearest whole number, halves away from zero, as std::llround gives it; `x` within
// the range of int64_t.
[[nodiscard]] inline int64_t RoundHalfAway(double x) {
#ifdef _WIN32
  return std::llround(x);
#else
  return static_cast<int64_t>(rounding_detail::FromWhole(x, [](double rest, double) { return rest >= 0.5; }));
#endif
}

// The nearest whole number, halves to the even one, as std::nearbyint gives it under the
// default rounding mode (the sign of a zero result included).
[[nodiscard]] inline double RoundHalfEven(double x) {
#ifdef _WIN32
  return std::nearbyint(x);
#else
  return rounding_detail::FromWhole(
      x, [](double rest, double whole) { return rest > 0.5 || (rest == 0.5 && IsOddWhole(whole)); });
#endif
}

}  // namespace vlm
