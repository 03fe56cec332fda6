#pragma once
// Who stands behind a value of the command channel. A product program that writes its
// claim ("VelmoranAdm", "Velmoran") holds the claim's owner name for as long as the value
// may stand, and the upgrade program holds the owner name of "ShutCk" for its whole run;
// a value whose owner name nobody holds was left by a program that no longer runs.
// Values written by other programs have no owner name and are never taken as stale.
#include <string>

#include "platform/process.h"

namespace vlm::claims {

// The instance name behind `value`; empty for values of no known owner.
[[nodiscard]] std::string OwnerInstance(const std::string& value);

// True when `value` has an owner name that no running process holds.
[[nodiscard]] bool IsStale(const std::string& value);

// Holds the owner name of `value` (nothing for a value of no known owner).
class Presence {
 public:
  Presence() = default;
  explicit Presence(const std::string& value);
  [[nodiscard]] bool Held() const noexcept { return static_cast<bool>(guard_); }

 private:
  platform::unique_instance guard_;
};

}  // namespace vlm::claims
