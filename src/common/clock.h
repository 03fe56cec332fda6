#pragma once
// Where "now" comes from. Production code asks a Clock; tests hand in a ManualClock so
// that no test waits for time to pass.
#include "common/datetime.h"

namespace vlm {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time, to the second.
  [[nodiscard]] virtual Date Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  [[nodiscard]] Date Now() const override;
};

// The process's system clock.
[[nodiscard]] const Clock& DefaultClock();

class ManualClock final : public Clock {
 public:
  explicit ManualClock(Date start) : now_(start) {}
  [[nodiscard]] Date Now() const override { return now_; }
  void Set(Date now) { now_ = now; }
  void AdvanceSeconds(double seconds) { now_ += seconds / 86400.0; }

 private:
  Date now_;
};

}  // namespace vlm
