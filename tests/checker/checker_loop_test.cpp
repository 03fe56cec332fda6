#include "checker/checker_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "checker/checker_adapters.h"
#include "common/app_error.h"
#include "common/channel.h"
#include "platform/registry_sandbox.h"
#include "support/audit_sink.h"

namespace vlm::checker {
namespace {

using Journal = std::vector<std::string>;

// The channel as a test sets it; every read can also be scripted, and it can fail like a
// channel that was never opened.
class FakeChannel final : public ChannelPort {
 public:
  [[nodiscard]] std::string Item() const override {
    ++reads;
    if (failing) Raise(-4);
    if (!script.empty()) {
      value = script.front();
      script.pop_front();
    }
    return value;
  }
  void SetItem(const std::string& v) override {
    if (failing) Raise(-5);
    writes.push_back(v);
    value = v;
  }

  mutable std::string value;
  mutable std::deque<std::string> script;  // values of the next reads, in order
  mutable int reads = 0;
  Journal writes;
  bool failing = false;
};

// The user store: records every call; UnlockFile fails (70, file in use) as often as
// asked, and the lock is refused (reporting nothing, as the real store does) as often as
// asked, by LockFile or by the lock GetData takes again.
class FakeStore final : public StorePort {
 public:
  void LockOnMe(bool on) override { journal.push_back(on ? "LockOnMe(true)" : "LockOnMe(false)"); }
  [[nodiscard]] int32_t UnlockFile() override {
    journal.push_back("UnlockFile");
    if (unlockFailures > 0) {
      --unlockFailures;
      return 70;
    }
    refused = false;  // a lock given up is no longer refused
    return 0;
  }
  int32_t LockFile() override {
    journal.push_back("LockFile");
    refused = TakeRefusal(lockRefusals);
    return 0;
  }
  int32_t GetData() override {
    journal.push_back("GetData");
    if (duringGetData) duringGetData();
    refused = TakeRefusal(reloadLockRefusals) || TakeRefusal(lockRefusals);  // its own lock again
    return 0;
  }
  [[nodiscard]] bool LockRefused() override { return refused; }

  Journal journal;
  int unlockFailures = 0;
  int lockRefusals = 0;
  int reloadLockRefusals = 0;
  std::function<void()> duringGetData;

 private:
  static bool TakeRefusal(int& left) {
    if (left == 0) return false;
    --left;
    return true;
  }
  bool refused = false;
};

class FakeShellLog final : public ShellLogSwitch {
 public:
  void StartShellLog() override { journal.push_back("start"); }
  void StopShellLog() override { journal.push_back("stop"); }
  Journal journal;
};

// The system's last input as a test sets it, and hooks that come back or not.
class FakeHookWatch final : public HookWatchPort {
 public:
  [[nodiscard]] std::optional<uint32_t> MillisecondsSinceInput() const override { return sinceInput; }
  [[nodiscard]] bool Reinstall() override {
    ++reinstalls;
    return reinstallWorks;
  }
  std::optional<uint32_t> sinceInput;
  bool reinstallWorks = true;
  int reinstalls = 0;
};

// One checker loop over fakes, with the real settings conversions on a sandbox key.
class CheckerTick : public ::testing::Test {
 protected:
  void Setting(const char* name, const std::string& text) { ASSERT_EQ(settings_.Save(name, text), 0); }

  // Ticks once a second from the loop's start; true for each tick that started the logon program.
  std::vector<bool> TickEverySecond(int ticks) {
    std::vector<bool> launched;
    for (int i = 0; i < ticks; ++i) {
      clock_.AdvanceSeconds(1);
      const int before = launches_;
      loop_.Tick();
      launched.push_back(launches_ > before);
    }
    return launched;
  }

  test::RegistrySandbox sandbox_;
  MOpt::Settings settings_{sandbox_.Key("Velmoran\\Gen")};
  OptSettings optSettings_{settings_};
  ManualClock clock_{MakeDate(2026, 12, 15, 9, 0, 0)};
  FakeChannel channel_;
  FakeStore store_;
  FakeShellLog shellLog_;
  int launches_ = 0;
  std::vector<int32_t> pauses_;
  int unloads_ = 0;
  std::vector<std::string> stale_;  // channel values whose program no longer runs
  FakeHookWatch hookWatch_;
  test::AuditRecorder audit_;
  CheckerLoop loop_{CheckerParts{&clock_, &channel_, &store_, &optSettings_, &shellLog_, [this] { ++launches_; },
                                 [this](int32_t ms) { pauses_.push_back(ms); }, [this] { ++unloads_; },
                                 [this](const std::string& value) {
                                   return std::find(stale_.begin(), stale_.end(), value) != stale_.end();
                                 },
                                 &hookWatch_}};
};

TEST(CheckerArguments, DebugIsTheWholeArgumentTextInAnyCase) {
  const struct {
    const char* arguments;
    bool debug;
  } cases[] = {
      {"debug", true},       {"DEBUG", true},  {"DeBuG", true},    {"debug x", false},
      {"debug debug", false}, {"", false},      {"debugger", false}, {"-debug", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDebugArguments(c.arguments), c.debug) << '"' << c.arguments << '"';
}

TEST_F(CheckerTick, TakesTheStoreOnAFreshChannelFreeOrLockPlease) {
  const struct {
    const char* value;
    Journal writes;
  } cases[] = {
      {"", {channel::kGLockCk, channel::kGLockCk}},
      {channel::kFree, {channel::kGLockCk, channel::kGLockCk}},
      {channel::kLockPlease, {channel::kGLockCk}},
  };
  for (const auto& c : cases) {
    channel_ = FakeChannel{};
    channel_.value = c.value;
    store_.journal.clear();
    loop_.Tick();
    EXPECT_EQ(channel_.value, channel::kGLockCk) << '"' << c.value << '"';
    EXPECT_EQ(channel_.writes, c.writes) << '"' << c.value << '"';
    EXPECT_EQ(store_.journal, (Journal{"LockOnMe(true)", "UnlockFile", "LockFile", "GetData"})) << c.value;
    EXPECT_TRUE(pauses_.empty());
  }
}

TEST_F(CheckerTick, UnlockPleaseHandsOverThenTheNextTickTakesTheStoreBack) {
  channel_.value = channel::kUnlockPlease;
  loop_.Tick();
  EXPECT_EQ(channel_.value, channel::kFree);
  EXPECT_EQ(store_.journal, (Journal{"LockOnMe(true)", "UnlockFile", "UnlockFile", "LockOnMe(false)"}));

  store_.journal.clear();
  loop_.Tick();
  EXPECT_EQ(channel_.value, channel::kGLockCk);
  EXPECT_EQ(store_.journal, (Journal{"LockOnMe(true)", "UnlockFile", "LockFile", "GetData"}));
}

// Another program had the store open for a moment when the checker took it: the channel
// says the checker holds it, and the lock is asked again at every tick until it holds.
// The lock GetData takes again after reading may be the one refused.
TEST_F(CheckerTick, ALockRefusedWhenTheStoreIsTakenIsAskedAgainUntilItHolds) {
  for (const bool byReload : {false, true}) {
    SCOPED_TRACE(byReload ? "refused after reading" : "refused when taken");
    channel_.value = channel::kFree;
    (byReload ? store_.reloadLockRefusals : store_.lockRefusals) = byReload ? 1 : 3;
    loop_.Tick();
    EXPECT_EQ(channel_.value, channel::kGLockCk);
    const int refusedTicks = byReload ? 0 : 1;
    for (int tick = 0; tick < 3; ++tick) {
      store_.journal.clear();
      loop_.Tick();
      EXPECT_EQ(store_.journal, (tick <= refusedTicks ? Journal{"LockFile"} : Journal{})) << tick;
    }
  }
}

TEST_F(CheckerTick, ShutCkUnloadsLeavesShutCkAndSkipsTheRestOfTheTick) {
  Setting(MOpt::kAutolk, "1");
  Setting(MOpt::kWriteLog, "1");
  clock_.AdvanceSeconds(60);
  channel_.value = channel::kShutCk;
  loop_.Tick();
  EXPECT_EQ(unloads_, 1);
  EXPECT_EQ(channel_.value, channel::kShutCk);
  EXPECT_TRUE(channel_.writes.empty());
  EXPECT_TRUE(store_.journal.empty());
  EXPECT_EQ(launches_, 0);
  EXPECT_TRUE(shellLog_.journal.empty());
}

TEST_F(CheckerTick, OtherValuesLeaveChannelAndStoreAlone) {
  Setting(MOpt::kAutolk, "1");
  clock_.AdvanceSeconds(60);
  const std::string values[] = {channel::kGLockCk, "VelmoranAdm", "lock-please", "Free ", " ", "shutck",
                                std::string("\x01\xFF\x00x", 4), std::string(65531, 'x')};
  for (const std::string& value : values) {
    channel_.value = value;
    loop_.Tick();
    EXPECT_EQ(channel_.value, value);
    EXPECT_TRUE(channel_.writes.empty());
    EXPECT_TRUE(store_.journal.empty());
    EXPECT_EQ(unloads_, 0);
  }
  EXPECT_EQ(launches_, 1) << "only GLockCk lets the idle lock start the logon program";
}

TEST_F(CheckerTick, EveryComparisonReadsTheChannelAnew) {
  // Another program writes between the first and the second comparison of the tick.
  channel_.script = {"VelmoranAdm", channel::kUnlockPlease};
  loop_.Tick();
  EXPECT_EQ(channel_.value, channel::kFree);
  EXPECT_EQ(store_.journal.front(), "LockOnMe(true)");
}

TEST_F(CheckerTick, ReleaseAttemptsPauseAfterEveryFailureAndGiveUpAfterEleven) {
  const struct {
    const char* value;
    int failures;
    const char* after;        // the channel after the tick
    bool reloaded;            // GetData called
  } cases[] = {
      {channel::kLockPlease, 11, channel::kLockPlease, true},
      {channel::kUnlockPlease, 11, channel::kUnlockPlease, false},
      {channel::kFree, 11, channel::kGLockCk, true},
      {"", 11, channel::kGLockCk, true},
      {channel::kLockPlease, 3, channel::kGLockCk, true},
      {channel::kUnlockPlease, 10, channel::kFree, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " with " + std::to_string(c.failures) + " failures");
    channel_ = FakeChannel{};
    channel_.value = c.value;
    store_ = FakeStore{};
    store_.unlockFailures = c.failures;
    pauses_.clear();
    loop_.Tick();
    EXPECT_EQ(pauses_, std::vector<int32_t>(std::min(c.failures, 11), 100));
    EXPECT_EQ(channel_.value, c.after);
    const bool released = c.failures < 11;
    const auto count = [&](const char* call) { return std::count(store_.journal.begin(), store_.journal.end(), call); };
    EXPECT_EQ(count("LockFile"), released && std::string(c.value) != channel::kUnlockPlease ? 1 : 0);
    EXPECT_EQ(count("GetData"), c.reloaded ? 1 : 0);
  }
}

TEST_F(CheckerTick, IdleLockStartsTheLogonProgramOnEveryTickFromAutolkSecondsOn) {
  channel_.value = channel::kGLockCk;
  Setting(MOpt::kAutolk, "10");
  const std::vector<bool> launched = TickEverySecond(13);
  for (int second = 1; second <= 13; ++second) EXPECT_EQ(launched[second - 1], second >= 10) << second << " s";
}

TEST_F(CheckerTick, IdleLockIsOffForAutolkZeroOrBelow) {
  channel_.value = channel::kGLockCk;
  for (const char* autolk : {"0", "-5", "abc", "0.4"}) {
    Setting(MOpt::kAutolk, autolk);
    for (bool launched : TickEverySecond(5)) EXPECT_FALSE(launched) << autolk;
  }
}

TEST_F(CheckerTick, IdleLockIsOffWhenNoInputCanReachTheIdleClock) {
  channel_.value = channel::kGLockCk;
  Setting(MOpt::kAutolk, "1");
  loop_.IdleLockAvailable(false);
  for (bool launched : TickEverySecond(3)) EXPECT_FALSE(launched);
  loop_.IdleLockAvailable(true);
  EXPECT_TRUE(TickEverySecond(1).back());
}

TEST_F(CheckerTick, EveryKeyAndEveryFourthMouseEventResetTheIdleClock) {
  channel_.value = channel::kGLockCk;
  Setting(MOpt::kAutolk, "2");
  const Date start = loop_.LastActivity();

  clock_.AdvanceSeconds(5);
  for (int i = 0; i < 3; ++i) loop_.GlobalMouseMove();
  EXPECT_EQ(loop_.LastActivity(), start) << "three mouse events do not reset";
  EXPECT_EQ(loop_.MouseMoves(), 3);
  loop_.Tick();
  EXPECT_EQ(launches_, 1);

  loop_.GlobalMouseMove();
  EXPECT_EQ(loop_.LastActivity(), clock_.Now()) << "the fourth does";
  EXPECT_EQ(loop_.MouseMoves(), 0);
  loop_.Tick();
  EXPECT_EQ(launches_, 1);

  clock_.AdvanceSeconds(5);
  loop_.GlobalKeyPress();
  EXPECT_EQ(loop_.LastActivity(), clock_.Now());
  loop_.Tick();
  EXPECT_EQ(launches_, 1);
  EXPECT_EQ(TickEverySecond(2), (std::vector<bool>{false, true}));
}

TEST_F(CheckerTick, WriteLogChangesSwitchWindowActivityLoggingAtTheNextTick) {
  const struct {
    const char* writeLog;
    Journal switched;
    bool logging;  // after the tick
  } ticks[] = {
      {"0", {}, false},  {"1", {"start"}, true},   {"1", {}, true},
      {"2", {"stop"}, false}, {" 1 ", {"start"}, true}, {"0", {"stop"}, false},
  };
  channel_.value = channel::kGLockCk;
  for (const auto& t : ticks) {
    Setting(MOpt::kWriteLog, t.writeLog);
    shellLog_.journal.clear();
    loop_.Tick();
    EXPECT_EQ(shellLog_.journal, t.switched) << t.writeLog;
    EXPECT_EQ(loop_.LastWriteLog(), t.logging) << t.writeLog;
  }
}

TEST_F(CheckerTick, SettingsThatDoNotConvertEndTheTickAndTheNextTickRunsNormally) {
  channel_.value = channel::kGLockCk;
  // An overflowing Autolk ends the tick before the logging switch.
  Setting(MOpt::kAutolk, "1e10");
  Setting(MOpt::kWriteLog, "1");
  EXPECT_NO_THROW(TickEverySecond(2));
  EXPECT_TRUE(shellLog_.journal.empty());
  EXPECT_EQ(launches_, 0);

  // A WriteLog that is no number ends the tick at the switch; the idle lock has run.
  Setting(MOpt::kAutolk, "1");
  for (const char* text : {"abc", ""}) {
    Setting(MOpt::kWriteLog, text);
    EXPECT_TRUE(TickEverySecond(1).back()) << '"' << text << '"';
    EXPECT_TRUE(shellLog_.journal.empty());
    EXPECT_FALSE(loop_.LastWriteLog());
  }

  Setting(MOpt::kWriteLog, "1");
  loop_.Tick();
  EXPECT_EQ(shellLog_.journal, Journal{"start"});
}

#ifndef _WIN32
// The settings' file becomes malformed, then readable again: the idle lock keeps the last
// value read, and the trail says when the settings went and came back.
TEST_F(CheckerTick, SettingsThatCannotBeReadKeepTheLastGoodValueAndAreRecorded) {
  channel_.value = channel::kGLockCk;
  Setting(MOpt::kAutolk, "3");
  Setting(MOpt::kWriteLog, "1");
  EXPECT_EQ(TickEverySecond(3), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(shellLog_.journal, Journal{"start"});
  const std::string file = sandbox_.Folder() + "/HKEY_CURRENT_USER.reg";
  const std::string good = test::ReadFileBytes(file);
  test::WriteFileBytes(file, "not a registry file\n");

  EXPECT_EQ(TickEverySecond(2), (std::vector<bool>{true, true})) << "the idle lock keeps its 3 seconds";
  EXPECT_EQ(shellLog_.journal, Journal{"start"}) << "logging stays on";
  EXPECT_EQ(audit_.Texts(audit::EventId::SettingsUnreadable),
            (std::vector<std::string>{"Le impostazioni non sono leggibili: il registro non \xE8 leggibile o non \xE8 "
                                      "valido. Il blocco per inattivit\xE0 resta come era: dopo 3 secondi."}))
      << "recorded once, not at every tick";

  test::WriteFileBytes(file, good);
  Setting(MOpt::kAutolk, "0");
  EXPECT_EQ(TickEverySecond(2), (std::vector<bool>{false, false}));
  EXPECT_EQ(audit_.Texts(audit::EventId::SettingsReadAgain),
            (std::vector<std::string>{"Le impostazioni sono di nuovo leggibili."}));
  EXPECT_EQ(audit_.Texts(audit::EventId::SettingsUnreadable).size(), 1u);
}
#endif

TEST_F(CheckerTick, AChannelThatCannotBeReadEndsEveryTickAtItsStart) {
  Setting(MOpt::kAutolk, "1");
  Setting(MOpt::kWriteLog, "1");
  channel_.failing = true;
  for (bool launched : TickEverySecond(3)) EXPECT_FALSE(launched);
  EXPECT_TRUE(store_.journal.empty());
  EXPECT_TRUE(shellLog_.journal.empty());
  EXPECT_FALSE(loop_.InTick());
}

TEST_F(CheckerTick, ATimerMessageArrivingInsideATickRunsNoNestedTick) {
  // The cipher lets pending messages run while the store loads.
  int nested = 0;
  store_.duringGetData = [&] {
    ++nested;
    loop_.Tick();
  };
  channel_.value = channel::kFree;
  loop_.Tick();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(store_.journal, (Journal{"LockOnMe(true)", "UnlockFile", "LockFile", "GetData"}));
  EXPECT_FALSE(loop_.InTick());
}

// A claim whose program died is taken back at the first tick that sees it, and recorded;
// a live claim, or a value of no known owner, keeps the checker off the store.
TEST_F(CheckerTick, AClaimWhoseProgramNoLongerRunsIsTakenBack) {
  Setting(MOpt::kAutolk, "5");
  channel_.value = "VelmoranAdm";
  (void)TickEverySecond(2);
  EXPECT_TRUE(store_.journal.empty()) << "a live claim is left alone";

  stale_ = {"VelmoranAdm", "Velmoran"};
  channel_.value = "AltroProgramma";
  (void)TickEverySecond(1);
  EXPECT_TRUE(store_.journal.empty()) << "a value of no known owner is left alone";

  channel_.value = "VelmoranAdm";
  (void)TickEverySecond(1);
  EXPECT_EQ(channel_.value, channel::kGLockCk);
  EXPECT_EQ(store_.journal, (Journal{"LockOnMe(true)", "UnlockFile", "LockFile", "GetData"}));
  EXPECT_EQ(audit_.Texts(audit::EventId::StaleClaimTaken),
            (std::vector<std::string>{"Archivio utenti ripreso dal controllo attivit\xE0: il programma che lo teneva "
                                      "(canale: \"VelmoranAdm\") non \xE8 pi\xF9 in esecuzione."}));
  // The idle lock works again: five idle seconds have passed.
  EXPECT_EQ(TickEverySecond(1), std::vector<bool>{true});
}

// "ShutCk" at the first tick with no upgrade running is cleared; later, or while an
// upgrade runs, it ends the checker as always.
TEST_F(CheckerTick, AShutdownRequestLeftBehindIsClearedOnlyAtTheFirstTick) {
  stale_ = {channel::kShutCk};
  channel_.value = channel::kShutCk;
  (void)TickEverySecond(1);
  EXPECT_EQ(unloads_, 0);
  EXPECT_EQ(channel_.value, channel::kGLockCk);
  EXPECT_EQ(audit_.Texts(audit::EventId::ShutdownRequestCleared).size(), 1u);

  channel_.value = channel::kShutCk;
  (void)TickEverySecond(1);
  EXPECT_EQ(unloads_, 1) << "a request written while the checker runs is obeyed";
}

TEST_F(CheckerTick, AShutdownRequestOfARunningUpgradeEndsEvenTheFirstTick) {
  channel_.value = channel::kShutCk;
  (void)TickEverySecond(1);
  EXPECT_EQ(unloads_, 1);
  EXPECT_EQ(channel_.value, channel::kShutCk);
  EXPECT_TRUE(audit_.entries.empty());
}

// The watchdog: input that the system saw and the hooks did not puts the hooks in again
// and feeds the idle clock, so a working user is not locked out.
TEST_F(CheckerTick, InputTheHooksMissedReinstallsThemAndKeepsTheLockAway) {
  Setting(MOpt::kAutolk, "5");
  channel_.value = channel::kGLockCk;
  hookWatch_.sinceInput = 0;  // the system sees input at every tick; the hooks report none
  loop_.GlobalKeyPress();
  EXPECT_EQ(TickEverySecond(1), std::vector<bool>{false});
  EXPECT_EQ(hookWatch_.reinstalls, 0) << "one second apart is within the clock's resolution";

  EXPECT_EQ(TickEverySecond(8), std::vector<bool>(8, false)) << "the system's input keeps the idle clock";
  EXPECT_GE(hookWatch_.reinstalls, 1);
  EXPECT_EQ(audit_.Texts(audit::EventId::HooksReinstalled).front(),
            "Gli hook globali non vedevano pi\xF9 l'input: reinstallati.");

  // Hooks that report again are left alone; once the input stops, the lock comes.
  const int reinstalls = hookWatch_.reinstalls;
  hookWatch_.sinceInput.reset();
  loop_.GlobalKeyPress();
  EXPECT_EQ(TickEverySecond(5), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(hookWatch_.reinstalls, reinstalls);
}

TEST_F(CheckerTick, HooksThatCannotBeReinstalledTurnTheIdleLockOff) {
  Setting(MOpt::kAutolk, "2");
  channel_.value = channel::kGLockCk;
  hookWatch_.reinstallWorks = false;
  hookWatch_.sinceInput = 0;
  (void)TickEverySecond(3);
  EXPECT_EQ(hookWatch_.reinstalls, 1);
  EXPECT_FALSE(loop_.IdleLockAvailable());
  EXPECT_EQ(TickEverySecond(5), std::vector<bool>(5, false));
  EXPECT_EQ(audit_.Texts(audit::EventId::HooksReinstalled).size(), 1u);
}

// Input that the hooks did see is no reason to reinstall them, however old.
TEST_F(CheckerTick, InputTheHooksSawNeedsNoReinstall) {
  channel_.value = channel::kGLockCk;
  hookWatch_.sinceInput = 0;
  for (int i = 0; i < 5; ++i) {
    clock_.AdvanceSeconds(1);
    loop_.GlobalMouseMove();
    loop_.Tick();
  }
  EXPECT_EQ(hookWatch_.reinstalls, 0);
}

}  // namespace
}  // namespace vlm::checker
