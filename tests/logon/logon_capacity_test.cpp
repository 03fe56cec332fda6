// Many users changing their passwords for a long time through the logon program: the
// store keeps saving, remembers each user's latest passwords and refuses them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logon/fake_lock_screen.h"
#include "logon/logon_program.h"
#include "logon/logon_texts.h"
#include "users/users_test_support.h"

namespace vlm::logon {
namespace {

constexpr int kUsers = 100;
constexpr int kChanges = 30;

std::string Name(int user) { return "utente" + std::to_string(100 + user); }
std::string Password(int user, int change) { return Name(user) + "-pw" + std::to_string(change); }

class LogonCapacity : public test::StoreTest {
 protected:
  void SetUp() override {
    const auto users = NewUsers();
    for (int u = 0; u < kUsers; ++u) {
      // A password valid for one day, so that every logon two days later asks for a new one.
      ASSERT_EQ(users->AddUser(Name(u), Password(u, 0), u == 0 ? 1 : 2, CStatusUser::Attivo(), 1, 0), 0);
      ASSERT_FALSE(users->AddOld(Name(u), Password(u, 0)).has_value());
    }
    ASSERT_EQ(users->SaveData(), 0);
  }

  // One logon of `user` with `current`, choosing `chosen` when asked for a new password;
  // the messages shown.
  std::vector<std::string> LogOn(int user, const std::string& current, const std::string& chosen) {
    StoreWay way;
    way.setup = MakeSetup();
    const LogonStore store(way);
    test::FakeLockScreen screen;
    screen.Answer(Name(user), current);
    screen.Answer(chosen, chosen);
    LogonEnvironment env;
    env.screen = &screen;
    env.clock = &clock_;
    env.pause = [](int32_t) {};
    env.store = &store;
    last_ = RunLogon(env);
    return screen.Messages();
  }

  LogonEnd last_ = LogonEnd::ScreenGone;
};

TEST_F(LogonCapacity, AHundredUsersChangingThirtyTimesLeaveAStoreThatSavesAndRefusesTheirLatestPasswords) {
  for (int change = 1; change <= kChanges; ++change) {
    clock_.AdvanceSeconds(2 * 86400);
    for (int u = 0; u < kUsers; ++u) {
      (void)LogOn(u, Password(u, change - 1), Password(u, change));
      ASSERT_EQ(last_, LogonEnd::Unlocked) << Name(u) << " change " << change;
    }
  }
  const auto users = NewUsers();
  ASSERT_EQ(users->GetData(), 0);
  EXPECT_EQ(users->OldCount(), kUsers * kDefaultHistoryDepth);
  for (const int u : {0, 57, kUsers - 1}) {
    for (int change = 0; change <= kChanges; ++change) {
      const bool remembered = change > kChanges - kDefaultHistoryDepth;
      EXPECT_EQ(users->FindOld(Name(u), Password(u, change)) != 0, remembered) << Name(u) << " " << change;
    }
  }

  // Two days on, each of the latest passwords is refused; an older one may come back.
  clock_.AdvanceSeconds(2 * 86400);
  for (const int change : {kChanges - 1, kChanges - kDefaultHistoryDepth + 1}) {
    const std::vector<std::string> shown = LogOn(7, Password(7, kChanges), Password(7, change));
    EXPECT_EQ(last_, LogonEnd::ScreenGone);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[2], "La password scelta \xE8 gi\xE0 stata usata: sceglierne un'altra.") << change;
  }
  (void)LogOn(7, Password(7, kChanges), Password(7, kChanges - kDefaultHistoryDepth));
  EXPECT_EQ(last_, LogonEnd::Unlocked);
}

}  // namespace
}  // namespace vlm::logon
