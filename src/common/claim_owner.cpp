/*
 * Maps the three known channel values to "Vlmr-Claim-<value>" and asks the platform whether that
 * instance name is held, or holds it.
 */
#include "common/claim_owner.h"

#include "common/channel.h"

namespace vlm::claims {

std::string OwnerInstance(const std::string& value) {
  if (value == channel::kAdmInUse || value == channel::kLogonInUse || value == channel::kShutCk) {
    return "Vlmr-Claim-" + value;
  }
  return {};
}

bool IsStale(const std::string& value) {
  const std::string owner = OwnerInstance(value);
  return !owner.empty() && !platform::InstanceRunning(owner);
}

Presence::Presence(const std::string& value) {
  const std::string owner = OwnerInstance(value);
  // HoldInstance's result is discarded; Held reports what the guard got.
  if (!owner.empty()) (void)platform::HoldInstance(owner, guard_);
}

}  // namespace vlm::claims
