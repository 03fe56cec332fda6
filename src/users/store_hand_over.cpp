#include "users/store_hand_over.h"

#include "common/audit.h"
#include "common/channel.h"
#include "common/error_numbers.h"
#include "common/mapped_file.h"
#include "platform/file_system.h"

namespace vlm {

namespace {
// Values under which nobody holds the store: a fresh channel, a store handed over or given
// back and not yet taken, a checker that is ending.
bool NobodyHolds(const std::string& value) {
  return value.empty() || value == channel::kFree || value == channel::kLockPlease || value == channel::kShutCk;
}

class MappedChannel final : public ChannelPort {
 public:
  [[nodiscard]] bool Open() { return file_.Create(channel::kName) == 0; }
  [[nodiscard]] std::string Read() override { return file_.Item(); }
  void Write(const std::string& value) override { file_.SetItem(value); }

 private:
  CMappedFile file_;
};

// Asks the checker for the store and waits for its "Free"; false when no answer came in
// time. `found` is what the channel said before this program touched it.
bool AskChecker(ChannelPort& channel, const HandOverRules& rules, const std::string& found) {
  channel.Write(channel::kUnlockPlease);
  for (int32_t waited = 0; waited < rules.timeoutMs; waited += rules.pollMs) {
    rules.pause(rules.pollMs);
    if (channel.Read() == channel::kFree) {
      channel.Write(rules.claim);
      return true;
    }
  }
  // Nobody answered: the channel says again what it said, unless an answer came just now.
  const std::string last = channel.Read();
  if (last == channel::kFree) {
    channel.Write(rules.claim);
    return true;
  }
  // The answer may still come between that reading and this writing, the store already
  // let go: "GLockCk" written back would then stand over an unguarded store for good. A
  // guarding checker is asked to take the store back instead, which it does whatever it
  // did meanwhile, writing "GLockCk" itself.
  if (last == channel::kUnlockPlease) channel.Write(found == channel::kGLockCk ? channel::kLockPlease : found);
  return false;
}
}  // namespace

std::shared_ptr<ChannelPort> OpenCommandChannel() {
  auto channel = std::make_shared<MappedChannel>();
  if (!channel->Open()) return nullptr;
  return channel;
}

bool StoreLockedByOthers(const std::string& storePath) {
  platform::File probe;
  return platform::OpenFile(storePath, platform::Access::Write, platform::Share::ReadWrite,
                            platform::Disposition::OpenExisting, probe) == err::PermissionDenied;
}

StoreClaim& StoreClaim::operator=(StoreClaim&& other) noexcept {
  if (this != &other) {
    Release();
    channel_ = std::move(other.channel_);
    claim_ = std::move(other.claim_);
    owner_ = std::move(other.owner_);
  }
  return *this;
}

void StoreClaim::Release() noexcept {
  if (!channel_) return;
  try {
    if (channel_->Read() == claim_) channel_->Write(channel::kLockPlease);
  } catch (...) {
    // A channel that cannot be read cannot be answered either.
  }
  channel_.reset();
  owner_.reset();  // only now: the value may stand until "Lock-Please" replaced it
}

HandOverResult TakeStore(std::shared_ptr<ChannelPort> channel, const HandOverRules& rules) {
  HandOverResult result;
  if (!channel) return result;
  result.found = channel->Read();
  if (result.found != channel::kGLockCk && !NobodyHolds(result.found) && !rules.force) {
    result.overStaleClaim = rules.claimStale && rules.claimStale(result.found);
    if (!result.overStaleClaim) {
      result.failure = HandOverFailure::OtherProgram;
      return result;
    }
    audit::Record(audit::StoreTakenOverStaleClaim(result.found));
  }
  // From here on every way out gives the store back.
  StoreClaim claim(channel, rules.claim);
  bool taken = true;
  if (result.found == channel::kGLockCk) {
    taken = AskChecker(*channel, rules, result.found);
  } else {
    channel->Write(rules.claim);
    // A checker may have taken the store between the reading and the claim.
    if (rules.storeLockedByOthers && rules.storeLockedByOthers()) taken = AskChecker(*channel, rules, result.found);
  }
  if (taken) {
    result.claim = std::move(claim);
  } else {
    result.failure = HandOverFailure::NoAnswer;
  }
  return result;
}

std::string SecondsText(int32_t ms) {
  const int32_t tenths = (ms + 50) / 100;
  if (tenths == 10) return "1 secondo";
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "," + std::to_string(tenths % 10) : "") + " secondi";
}

}  // namespace vlm
