#include "admin/store_hand_over.h"

#include "admin/adm_failure.h"
#include "common/channel.h"

namespace vlm::adm {

namespace {
// Values under which nobody holds the store: a fresh channel, a store handed over or given
// back and not yet taken, a checker that is ending.
bool NobodyHolds(const std::string& value) {
  return value.empty() || value == channel::kFree || value == channel::kLockPlease || value == channel::kShutCk;
}

// "1 secondo", "5 secondi", "0,5 secondi".
std::string Seconds(int32_t ms) {
  const int32_t tenths = (ms + 50) / 100;
  if (tenths == 10) return "1 secondo";
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "," + std::to_string(tenths % 10) : "") + " secondi";
}

// Asks the checker for the store and waits for its "Free". `found` is what the channel
// said before this program touched it.
void AskChecker(ChannelPort& channel, const HandOverRules& rules, const std::string& found) {
  channel.Write(channel::kUnlockPlease);
  for (int32_t waited = 0; waited < rules.timeoutMs; waited += rules.pollMs) {
    rules.pause(rules.pollMs);
    if (channel.Read() == channel::kFree) {
      channel.Write(kAdmClaim);
      return;
    }
  }
  // Nobody answered: the channel says again what it said, unless an answer came just now.
  const std::string last = channel.Read();
  if (last == channel::kFree) {
    channel.Write(kAdmClaim);
    return;
  }
  if (last == channel::kUnlockPlease) channel.Write(found);
  Fail(Exit::Busy, "Il controllo attivit\xE0 (VelmoranCk) non ha ceduto l'archivio utenti entro " +
                       Seconds(rules.timeoutMs) + ". Riprovare; se si ripete, riavviare il controllo attivit\xE0.");
}
}  // namespace

StoreClaim& StoreClaim::operator=(StoreClaim&& other) noexcept {
  if (this != &other) {
    Release();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

void StoreClaim::Release() noexcept {
  if (!channel_) return;
  try {
    if (channel_->Read() == kAdmClaim) channel_->Write(channel::kLockPlease);
  } catch (...) {
    // A channel that cannot be read cannot be answered either.
  }
  channel_.reset();
}

StoreClaim TakeStore(std::shared_ptr<ChannelPort> channel, const HandOverRules& rules) {
  if (!channel) return StoreClaim();
  const std::string found = channel->Read();
  if (found != channel::kGLockCk && !NobodyHolds(found) && !rules.force) {
    Fail(Exit::Busy, "L'archivio utenti \xE8 in uso da un altro programma (canale: \"" + found +
                         "\"). Riprovare pi\xF9 tardi, oppure usare --forza se quel programma non \xE8 pi\xF9 in "
                         "esecuzione.");
  }
  // From here on every way out gives the store back.
  StoreClaim claim(channel);
  if (found == channel::kGLockCk) {
    AskChecker(*channel, rules, found);
    return claim;
  }
  channel->Write(kAdmClaim);
  // A checker may have taken the store between the reading and the claim.
  if (rules.storeLockedByOthers && rules.storeLockedByOthers()) AskChecker(*channel, rules, found);
  return claim;
}

}  // namespace vlm::adm
