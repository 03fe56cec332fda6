/*
 * Tests TakeStore, which settles over a shared command channel whether this program may use the
 * user store. A ScriptedChannel stands for the channel, and the Fixture's pause hook plays the
 * checker at each wait, so no test sleeps. Each test sets HandOverRules (claim value, poll step,
 * timeout, pause, and optionally storeLockedByOthers, claimStale and force), calls TakeStore, and
 * checks the HandOverResult and the exact list of values written. The result gives the store back
 * when it leaves scope, so tests that check the final kLockPlease close a block first.
 */
#include "users/store_hand_over.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/channel.h"
#include "support/audit_sink.h"
#include "users/scripted_channel.h"

namespace vlm {
namespace {

constexpr char kClaim[] = "Velmoran";

// The other end answers at every pause, as the checker's tick would between two
// readings of the program.
using test::ScriptedChannel;

// The pause hook adds each wait to waitedMs and then lets `answer` act on the channel. A test can
// therefore read both the total time TakeStore waited and the other end's reply without any real
// delay.
struct Fixture {
  explicit Fixture(const std::string& start) : channel(std::make_shared<ScriptedChannel>(start)) {
    rules.claim = kClaim;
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
  // `seen` counts only the pauses that find kUnlockPlease on the channel. With ticks = 3, the
  // third such pause writes kFree, so the wait totals 3 × 50 = 150 ms, as the first test checks.
  return [ticks, seen = 0](ScriptedChannel& channel) mutable {
    if (channel.Read() == channel::kUnlockPlease && ++seen >= ticks) channel.Set(channel::kFree);
  };
}

// With the checker guarding the store, the writes follow one order. First kUnlockPlease asks the
// checker for the store; then the claim is written over the checker's kFree; kLockPlease is
// written when `taken` leaves its block.
TEST(StoreHandOver, AGuardingCheckerIsAskedAndTheStoreGivenBackAtTheEnd) {
  Fixture f(channel::kGLockCk);
  f.answer = CheckerAnswersAfter(3);
  {
    const HandOverResult taken = TakeStore(f.channel, f.rules);
    EXPECT_EQ(taken.failure, HandOverFailure::None);
    EXPECT_TRUE(taken.claim.HoldsChannel());
    EXPECT_EQ(f.channel->Read(), kClaim) << "a \"Free\" left in place would be taken back by the checker";
    EXPECT_EQ(f.waitedMs, 150);
  }
  EXPECT_EQ(f.channel->written, (std::vector<std::string>{channel::kUnlockPlease, kClaim, channel::kLockPlease}));
}

TEST(StoreHandOver, EachProgramMarksTheChannelWithItsOwnValue) {
  for (const char* claim : {"VelmoranAdm", "Velmoran"}) {
    SCOPED_TRACE(claim);
    Fixture f(channel::kGLockCk);
    f.rules.claim = claim;
    f.answer = CheckerAnswersAfter(1);
    {
      const HandOverResult taken = TakeStore(f.channel, f.rules);
      EXPECT_EQ(f.channel->Read(), claim);
    }
    EXPECT_EQ(f.channel->Read(), channel::kLockPlease);
  }
}

// These start values mean no one holds the store, so the claim is written without any pause.
TEST(StoreHandOver, AStoreNobodyHoldsIsClaimedAtOnce) {
  for (const char* start : {"", channel::kFree, channel::kLockPlease, channel::kShutCk}) {
    SCOPED_TRACE(start);
    Fixture f(start);
    { const HandOverResult taken = TakeStore(f.channel, f.rules); }
    EXPECT_EQ(f.waitedMs, 0);
    EXPECT_EQ(f.channel->written, (std::vector<std::string>{kClaim, channel::kLockPlease}));
  }
}

// storeLockedByOthers still reports a holder although the channel reads kFree. TakeStore therefore
// claims, then asks with kUnlockPlease, and claims again once the answer frees the store.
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
  { const HandOverResult taken = TakeStore(f.channel, f.rules); }
  EXPECT_EQ(f.channel->written,
            (std::vector<std::string>{kClaim, channel::kUnlockPlease, kClaim, channel::kLockPlease}));
}

// The timeout is 1000 ms and each poll step is 50 ms, so 20 pauses pass without a reply. The claim
// then holds nothing.
TEST(StoreHandOver, NoAnswerInTimeRestoresTheChannelAndFails) {
  Fixture f(channel::kGLockCk);
  const HandOverResult taken = TakeStore(f.channel, f.rules);
  EXPECT_EQ(taken.failure, HandOverFailure::NoAnswer);
  EXPECT_FALSE(taken.claim.HoldsChannel());
  EXPECT_EQ(f.waitedMs, 1000);
  // The checker is asked to take the store back: it may have let it go just after the wait.
  EXPECT_EQ(f.channel->Read(), channel::kLockPlease);
  EXPECT_EQ(f.channel->written, (std::vector<std::string>{channel::kUnlockPlease, channel::kLockPlease}));
}

// The 20th pause is the last of the 1000 ms wait. A kFree that appears there is still seen by one
// more reading, so the take succeeds.
TEST(StoreHandOver, AnAnswerJustAtTheEndStillCounts) {
  Fixture f(channel::kGLockCk);
  f.rules.timeoutMs = 1000;
  int pauses = 0;
  f.rules.pause = [&](int32_t) {
    // The answer arrives after the last reading of the wait, before the final look.
    if (++pauses == 20) f.channel->Set(channel::kFree);
  };
  {
    const HandOverResult taken = TakeStore(f.channel, f.rules);
    EXPECT_EQ(taken.failure, HandOverFailure::None);
  }
  EXPECT_EQ(f.channel->written, (std::vector<std::string>{channel::kUnlockPlease, kClaim, channel::kLockPlease}));
}

// A foreign value, a pending kUnlockPlease, or this program's own claim all count as another
// holder. Nothing is written and `found` reports the value. With `force` set, the claim is written
// anyway.
TEST(StoreHandOver, AnotherProgramsStoreIsLeftAloneUnlessForced) {
  for (const char* value : {"AltroProgramma", channel::kUnlockPlease, kClaim}) {
    SCOPED_TRACE(value);
    Fixture f(value);
    const HandOverResult busy = TakeStore(f.channel, f.rules);
    EXPECT_EQ(busy.failure, HandOverFailure::OtherProgram);
    EXPECT_EQ(busy.found, value);
    EXPECT_TRUE(f.channel->written.empty());
    EXPECT_EQ(f.channel->Read(), value);

    f.rules.force = true;
    { const HandOverResult taken = TakeStore(f.channel, f.rules); }
    EXPECT_EQ(f.channel->written, (std::vector<std::string>{kClaim, channel::kLockPlease}));
  }
}

// A value whose program no longer runs is taken over and recorded; a live one, or one of
// no known owner, keeps the store where it is.
TEST(StoreHandOver, AClaimLeftByAProgramThatNoLongerRunsIsTakenOver) {
  // AuditRecorder collects the audit events raised during the test. claimStale declares
  // "VelmoranAdm" stale, so taking over sets overStaleClaim and records exactly one event quoting
  // the value found.
  test::AuditRecorder audit;
  Fixture f("VelmoranAdm");
  f.rules.claimStale = [](const std::string& value) { return value == "VelmoranAdm"; };
  {
    const HandOverResult taken = TakeStore(f.channel, f.rules);
    EXPECT_EQ(taken.failure, HandOverFailure::None);
    EXPECT_TRUE(taken.overStaleClaim);
    EXPECT_EQ(f.channel->Read(), kClaim);
  }
  EXPECT_EQ(f.channel->written, (std::vector<std::string>{kClaim, channel::kLockPlease}));
  EXPECT_EQ(audit.Texts(audit::EventId::StoreTakenOverStaleClaim),
            (std::vector<std::string>{"Archivio utenti preso nonostante il canale (\"VelmoranAdm\"): il programma che "
                                      "lo teneva non \xE8 pi\xF9 in esecuzione."}));

  Fixture live("AltroProgramma");
  live.rules.claimStale = f.rules.claimStale;
  EXPECT_EQ(TakeStore(live.channel, live.rules).failure, HandOverFailure::OtherProgram);
}

// The channel now reads kShutCk instead of the claim, so giving the store back writes nothing over
// it.
TEST(StoreHandOver, TheStoreIsGivenBackOnlyWhileTheChannelStillSaysSo) {
  Fixture f("");
  {
    const HandOverResult taken = TakeStore(f.channel, f.rules);
    f.channel->Set(channel::kShutCk);  // the upgrade spoke meanwhile
  }
  EXPECT_EQ(f.channel->Read(), channel::kShutCk);
}

TEST(StoreHandOver, WithoutAChannelTheStoreIsUsedDirectly) {
  HandOverRules rules;
  const HandOverResult taken = TakeStore(nullptr, rules);
  EXPECT_EQ(taken.failure, HandOverFailure::None);
  EXPECT_FALSE(taken.claim.HoldsChannel());
}

// One whole second is written in the singular and other amounts in the plural. A half second uses
// a comma as the decimal mark, as 500 → "0,5 secondi" shows.
TEST(StoreHandOver, WaitsAreWrittenInItalian) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {1000, "1 secondo"}, {5000, "5 secondi"}, {500, "0,5 secondi"}, {2500, "2,5 secondi"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(SecondsText(ms), text) << ms;
}

}  // namespace
}  // namespace vlm
