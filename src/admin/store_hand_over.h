#pragma once
// Taking the user store from the activity checker through the command channel, and giving
// it back. While a checker guards the store (the channel reads "GLockCk") the program asks
// with "Unlock-Please" and waits for "Free"; it then marks the channel with a value of its
// own, which the checker leaves alone (a "Free" left in place would make the checker take
// the store back at its next tick), and at the end writes "Lock-Please" so that the
// checker locks the store again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vlm::adm {

// The value the channel holds while this program works on the store.
inline constexpr char kAdmClaim[] = "VelmoranAdm";

// The command channel as the hand-over sees it.
class ChannelPort {
 public:
  virtual ~ChannelPort() = default;
  [[nodiscard]] virtual std::string Read() = 0;
  virtual void Write(const std::string& value) = 0;
};

struct HandOverRules {
  int32_t pollMs = 50;       // how often the channel is read while waiting
  int32_t timeoutMs = 5000;  // how long the checker has to answer
  bool force = false;        // take the store although another program's value is in the channel
  std::function<void(int32_t)> pause;          // waits the given milliseconds
  std::function<bool()> storeLockedByOthers;   // true while another process holds the store's lock
};

// The store held by this program. Its end gives the store back with "Lock-Please", unless
// the channel no longer carries this program's value (someone else has spoken since).
class StoreClaim {
 public:
  StoreClaim() = default;  // nothing held: no channel to speak through
  explicit StoreClaim(std::shared_ptr<ChannelPort> channel) : channel_(std::move(channel)) {}
  ~StoreClaim() { Release(); }
  StoreClaim(StoreClaim&& other) noexcept : channel_(std::move(other.channel_)) {}
  StoreClaim& operator=(StoreClaim&& other) noexcept;
  StoreClaim(const StoreClaim&) = delete;
  StoreClaim& operator=(const StoreClaim&) = delete;

  [[nodiscard]] bool HoldsChannel() const noexcept { return channel_ != nullptr; }
  void Release() noexcept;

 private:
  std::shared_ptr<ChannelPort> channel_;
};

// Takes the store: at once when nobody guards it, through the checker otherwise. Ends
// with an Exit::Busy failure when another program works on the store, or when the
// checker does not hand the store over in time (the channel then gets back the value it
// had).
[[nodiscard]] StoreClaim TakeStore(std::shared_ptr<ChannelPort> channel, const HandOverRules& rules);

}  // namespace vlm::adm
