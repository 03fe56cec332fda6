#include "admin/store_hand_over.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "admin/adm_failure.h"
#include "admin/failure_of.h"
#include "common/channel.h"

namespace vlm::adm {
namespace {

// A channel whose other end is scripted: `answer` runs at every pause, as the checker's
// tick would between two readings of the program.
class ScriptedChannel final : public ChannelPort {
 public:
  explicit ScriptedChannel(std::string value) : value_(std::move(value)) {}
  std::string Read() override { return value_; }
  void Write(const std::string& value) override {
    value_ = value;
    written.push_back(value);
  }
  void Set(const std::string& value) { value_ = value; }

  std::vector<std::string> written;  // what the program wrote, in order

 private:
  std::string value_;
};

struct Fixture {
  explicit Fixture(const std::string& start) : channel(std::make_shared<ScriptedChannel>(start)) {
    rules.pollMs = 50;
    rules.timeoutMs = 1000;
    rules.pause = [this](int32_t ms) {
      waitedMs += ms;
      if (answer) answer(*channel);
    };
  }
  std::shared_ptr<ScriptedChannel> channel;
  HandOverRules rules;
  std::function<void(ScriptedChannel&)> answer;
  int32_t waitedMs = 0;
};

// The checker's reaction to "Unlock-Please" at its tick after `ticks` pauses.
std::function<void(ScriptedChannel&)> CheckerAnswersAfter(int ticks) {
  return [ticks, seen = 0](ScriptedChannel& channel) mutable {
    if (channel.Read() == channel::kUnlockPlease && ++seen >= ticks) channel.Set(channel::kFree);
  };
}

TEST(StoreHandOver, AGuardingCheckerIsAskedAndTheStoreGivenBackAtTheEnd) {
  Fixture f(channel::kGLockCk);
  f.answer = CheckerAnswersAfter(3);
  {
    StoreClaim claim = TakeStore(f.channel, f.rules);
    EXPECT_TRUE(claim.HoldsChannel());
    EXPECT_EQ(f.channel->Read(), kAdmClaim) << "a \"Free\" left in place would be taken back by the checker";
    EXPECT_EQ(f.waitedMs, 150);
  }
  EXPECT_EQ(f.channel->written, (std::vector<std::string>{channel::kUnlockPlease, kAdmClaim, channel::kLockPlease}));
}

TEST(StoreHandOver, AStoreNobodyHoldsIsClaimedAtOnce) {
  for (const char* start : {"", channel::kFree, channel::kLockPlease, channel::kShutCk}) {
    SCOPED_TRACE(start);
    Fixture f(start);
    { const StoreClaim claim = TakeStore(f.channel, f.rules); }
    EXPECT_EQ(f.waitedMs, 0);
    EXPECT_EQ(f.channel->written, (std::vector<std::string>{kAdmClaim, channel::kLockPlease}));
  }
}

TEST(StoreHandOver, ACheckerThatTookTheStoreMeanwhileIsAskedForIt) {
  Fixture f(channel::kFree);
  bool locked = true;
  f.rules.storeLockedByOthers = [&] { return locked; };
  f.answer = [&](ScriptedChannel& channel) {
    if (channel.Read() == channel::kUnlockPlease) {
      locked = false;
      channel.Set(channel::kFree);
    }
  };
  { const StoreClaim claim = TakeStore(f.channel, f.rules); }
  EXPECT_EQ(f.channel->written,
            (std::vector<std::string>{kAdmClaim, channel::kUnlockPlease, kAdmClaim, channel::kLockPlease}));
}

TEST(StoreHandOver, NoAnswerInTimeRestoresTheChannelAndFails) {
  Fixture f(channel::kGLockCk);
  EXPECT_EQ(FailureOf([&] { (void)TakeStore(f.channel, f.rules); }), Exit::Busy);
  EXPECT_EQ(f.waitedMs, 1000);
  EXPECT_EQ(f.channel->Read(), channel::kGLockCk);
  EXPECT_EQ(f.channel->written, (std::vector<std::string>{channel::kUnlockPlease, channel::kGLockCk}));
}

TEST(StoreHandOver, AnAnswerJustAtTheEndStillCounts) {
  Fixture f(channel::kGLockCk);
  f.answer = CheckerAnswersAfter(20);  // the last pause
  f.rules.timeoutMs = 1000;
  int pauses = 0;
  f.rules.pause = [&](int32_t) {
    // The answer arrives after the last reading of the wait, before the final look.
    if (++pauses == 20) f.channel->Set(channel::kFree);
  };
  { const StoreClaim claim = TakeStore(f.channel, f.rules); }
  EXPECT_EQ(f.channel->written, (std::vector<std::string>{channel::kUnlockPlease, kAdmClaim, channel::kLockPlease}));
}

TEST(StoreHandOver, AnotherProgramsStoreIsLeftAloneUnlessForced) {
  for (const char* value : {"AltroProgramma", channel::kUnlockPlease, kAdmClaim}) {
    SCOPED_TRACE(value);
    Fixture f(value);
    EXPECT_EQ(FailureOf([&] { (void)TakeStore(f.channel, f.rules); }), Exit::Busy);
    EXPECT_TRUE(f.channel->written.empty());
    EXPECT_EQ(f.channel->Read(), value);

    f.rules.force = true;
    { const StoreClaim claim = TakeStore(f.channel, f.rules); }
    EXPECT_EQ(f.channel->written, (std::vector<std::string>{kAdmClaim, channel::kLockPlease}));
  }
}

TEST(StoreHandOver, TheStoreIsGivenBackOnlyWhileTheChannelStillSaysSo) {
  Fixture f("");
  {
    const StoreClaim claim = TakeStore(f.channel, f.rules);
    f.channel->Set(channel::kShutCk);  // the upgrade spoke meanwhile
  }
  EXPECT_EQ(f.channel->Read(), channel::kShutCk);
}

TEST(StoreHandOver, WithoutAChannelTheStoreIsUsedDirectly) {
  HandOverRules rules;
  const StoreClaim claim = TakeStore(nullptr, rules);
  EXPECT_FALSE(claim.HoldsChannel());
}

}  // namespace
}  // namespace vlm::adm
