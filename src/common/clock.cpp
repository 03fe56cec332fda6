/*
 * Serves the system clock as one function-local static built on first use.
 */
#include "common/clock.h"

#include "platform/locale.h"

namespace vlm {

Date SystemClock::Now() const { return platform::LocalNow(); }

const Clock& DefaultClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace vlm
