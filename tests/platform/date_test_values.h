#pragma once
// Short ways to write date serials in the date tests.
#include <cstdint>

#include "platform/date_serial.h"

namespace vlm::platform::test {

// One second as a fraction of a day.
inline constexpr double kSecond = 1.0 / 86400.0;

inline double At(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0) {
  return ToSerial({y, mo, d, h, mi, s});
}

}  // namespace vlm::platform::test
