#pragma once
// Taking the user store from the activity checker through the command channel, and giving
// it back; shared by the product's programs that change the store. While a checker guards
// the store (the channel reads "GLockCk") the program asks with "Unlock-Please" and waits
// for "Free"; it then marks the channel with a value of its own, which the checker leaves
// alone (a "Free" left in place would make the checker take the store back at its next
// tick), and at the end writes "Lock-Please" so that the checker locks the store again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/claim_owner.h"

namespace vlm {

// The command channel as the hand-over sees it.
class ChannelPort {
 public:
  virtual ~ChannelPort() = default;
  [[nodiscard]] virtual std::string Read() = 0;
  virtual void Write(const std::string& value) = 0;
};

// The product's command channel; nothing when it cannot be opened.
[[nodiscard]] std::shared_ptr<ChannelPort> OpenCommandChannel();

// True while another process holds the store at `storePath` with its deny-write lock.
[[nodiscard]] bool StoreLockedByOthers(const std::string& storePath);

struct HandOverRules {
  std::string claim;         // the value the channel holds while this program works on the store
  int32_t pollMs = 50;       // how often the channel is read while waiting
  int32_t timeoutMs = 5000;  // how long the checker has to answer
  bool force = false;        // take the store although another program's value is in the channel
  std::function<void(int32_t)> pause;          // waits the given milliseconds
  std::function<bool()> storeLockedByOthers;   // true while another process holds the store's lock
  // True for a value whose program no longer runs: the store is then taken as from nobody
  // (and that is recorded). Unset: every other program's value means the store is in use.
  std::function<bool(const std::string&)> claimStale;
};

// The store held by this program. Its end gives the store back with "Lock-Please", unless
// the channel no longer carries this program's value (someone else has spoken since).
class StoreClaim {
 public:
  StoreClaim() = default;  // nothing held: no channel to speak through
  // Holds the claim's owner name (claim_owner.h) until the store is given back.
  StoreClaim(std::shared_ptr<ChannelPort> channel, std::string claim)
      : channel_(std::move(channel)), claim_(std::move(claim)), owner_(std::make_unique<claims::Presence>(claim_)) {}
  ~StoreClaim() { Release(); }
  StoreClaim(StoreClaim&& other) noexcept
      : channel_(std::move(other.channel_)), claim_(std::move(other.claim_)), owner_(std::move(other.owner_)) {}
  StoreClaim& operator=(StoreClaim&& other) noexcept;
  StoreClaim(const StoreClaim&) = delete;
  StoreClaim& operator=(const StoreClaim&) = delete;

  [[nodiscard]] bool HoldsChannel() const noexcept { return channel_ != nullptr; }
  void Release() noexcept;

 private:
  std::shared_ptr<ChannelPort> channel_;
  std::string claim_;
  std::unique_ptr<claims::Presence> owner_;
};

enum class HandOverFailure {
  None,
  OtherProgram,  // another program's value stands in the channel: the store is in use
  NoAnswer,      // the checker did not hand the store over in time (the channel says again what it said)
};

struct HandOverResult {
  StoreClaim claim;                                // held when `failure` is None
  HandOverFailure failure = HandOverFailure::None;
  std::string found;                               // what the channel said before this program spoke
  bool overStaleClaim = false;                     // `found` was the value of a program that no longer runs
};

// Takes the store: at once when nobody guards it, through the checker otherwise; without
// a channel the store is used directly (an empty claim).
[[nodiscard]] HandOverResult TakeStore(std::shared_ptr<ChannelPort> channel, const HandOverRules& rules);

// "1 secondo", "5 secondi", "0,5 secondi": a wait in milliseconds for a message.
[[nodiscard]] std::string SecondsText(int32_t ms);

}  // namespace vlm
