// The password history: each user's latest passwords, on one line per user in the
// store, and a store that always saves however many passwords were set.
#include <gtest/gtest.h>

#include "common/registry.h"
#include "support/scoped_env.h"
#include "users/password_policy.h"
#include "users/store_format.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

// Distinct per user and per round: Password("anna", 3) is "anna-pass3", so each history hit traces
// back to exactly one round.
std::string Password(const std::string& user, int i) { return user + "-pass" + std::to_string(i); }

class History : public StoreTest {
 protected:
  // Setting historyDepth fixes the depth for the instance; the last test leaves it unset so that
  // it is read from the registry.
  std::unique_ptr<CUsers> WithDepth(int32_t depth) {
    CUsers::Setup setup = MakeSetup();
    setup.historyDepth = depth;
    return std::make_unique<CUsers>(setup);
  }
  // `changes` passwords for each user, a minute apart.
  void SetPasswords(CUsers& users, const std::vector<std::string>& names, int changes) {
    // Rounds are the outer loop and names the inner, so users' entries interleave. The one-minute
    // step after every entry gives each entry a later date than all earlier ones.
    for (int i = 0; i < changes; ++i) {
      for (const std::string& name : names) {
        // AddOld must return no value for each entry added here.
        ASSERT_FALSE(users.AddOld(name, Password(name, i)).has_value());
        clock_.AdvanceSeconds(60);
      }
    }
  }
};

// With 30 changes per user, depth d keeps exactly rounds 30 - d to 29 for each user, both in
// memory and after a save and load. Depth 3 keeps rounds 27, 28 and 29; depth 0 keeps none.
TEST_F(History, EachUserKeepsItsLatestPasswordsUpToTheDepth) {
  for (const int32_t depth : {0, 1, 3, 10, 24}) {
    SCOPED_TRACE(depth);
    const auto users = WithDepth(depth);
    SetPasswords(*users, {"anna", "bruno"}, 30);
    EXPECT_EQ(users->OldCount(), 2 * depth);
    ASSERT_EQ(users->SaveData(), 0);
    const auto loaded = WithDepth(depth);
    ASSERT_EQ(loaded->GetData(), 0);
    EXPECT_EQ(loaded->OldCount(), 2 * depth);
    for (int i = 0; i < 30; ++i) {
      const bool kept = i >= 30 - depth;
      EXPECT_EQ(loaded->FindOld("anna", Password("anna", i)) != 0, kept) << i;
      EXPECT_EQ(loaded->FindOld("bruno", Password("bruno", i)) != 0, kept) << i;
    }
    // Another user's password never matches, because lookups are per user.
    EXPECT_EQ(loaded->FindOld("anna", Password("bruno", 29)), 0);
  }
}

// Parses the saved store by hand: an int32 at offset 4 is the first record's length l1. At 8 + l1
// comes the history count, which is one per user (3). At 12 + l1 comes the history length l2, and
// the history text starts at 16 + l1.
TEST_F(History, AUsersEntriesShareOneLineOfTheStore) {
  const auto users = WithDepth(10);
  SetPasswords(*users, {"anna", "bruno", "carla"}, 5);
  ASSERT_EQ(users->SaveData(), 0);
  const std::string bytes = StoreBytes();
  const auto l1 = static_cast<size_t>(StoreCrafter::Int32At(bytes, 4));
  EXPECT_EQ(StoreCrafter::Int32At(bytes, 8 + l1), 3) << "one history record per user";
  const auto l2 = static_cast<size_t>(StoreCrafter::Int32At(bytes, 12 + l1));
  const std::string history = StoreCrafter().Plain(bytes.substr(16 + l1, l2));
  EXPECT_EQ(std::count(history.begin(), history.end(), '\r'), 3);
  // Each line starts with the name and the \x01 separator, then an entry in the $h6$ form rather
  // than the password as given.
  EXPECT_EQ(history.substr(0, 9), "anna\x01$h6$");
  // Dated by the newest: anna's fifth password, set 12 minutes after the first.
  const Date newest = MakeDate(2024, 3, 15, 10, 42, 0);
  // The line's date is written with FormatGeneralDate and closed by the line's carriage return.
  EXPECT_NE(history.find("\x01" + FormatGeneralDate(newest) + "\r"), std::string::npos) << history;

  const auto loaded = WithDepth(10);
  ASSERT_EQ(loaded->GetData(), 0);
  // All 15 entries (5 rounds for 3 users) come back, and UdtToString2 reproduces the saved text
  // exactly.
  EXPECT_EQ(loaded->OldCount(), 15);
  EXPECT_EQ(loaded->UdtToString2(), history);
  EXPECT_NE(loaded->FindOld("carla", Password("carla", 0)), 0);
}

// 150 long names with 24 entries each exceed kMaxStoredPlainText. The save must still succeed,
// trimming the oldest entries across all users instead of failing.
TEST_F(History, AHistoryBeyondTheCiphersLimitLosesTheOldestEntriesOfAllUsers) {
  const auto users = WithDepth(24);
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) names.push_back("utente-con-un-nome-lungo-" + std::to_string(1000 + i));
  SetPasswords(*users, names, 24);
  ASSERT_EQ(users->OldCount(), 150 * 24);
  ASSERT_EQ(users->SaveData(), 0);
  // After the save, the history's text in memory fits within the limit.
  EXPECT_LE(users->UdtToString2().size(), users_detail::kMaxStoredPlainText);
  const auto loaded = WithDepth(24);
  ASSERT_EQ(loaded->GetData(), 0);
  EXPECT_LT(loaded->OldCount(), 150 * 24);
  // The last round of passwords, the newest of all, is kept whole; the first is gone.
  for (const std::string& name : names) EXPECT_NE(loaded->FindOld(name, Password(name, 23)), 0) << name;
  EXPECT_EQ(loaded->FindOld(names.front(), Password(names.front(), 0)), 0);
  // More passwords still save.
  SetPasswords(*loaded, names, 1);
  EXPECT_EQ(loaded->SaveData(), 0);
}

// With historyDepth unset, the depth comes from the PassHistory value. A missing, empty or
// non-numeric value gives 10, values above 24 give 24, and negative values give 0.
TEST_F(History, TheDepthIsTheSettingBesideTheCheckersOnes) {
#ifndef _WIN32
  // Off Windows, the registry lives in files under the test's directory, so the test leaves the
  // user's settings alone.
  const ScopedEnv registryDir("VELMORAN_REGISTRY_DIR", dir_ / "registry");
#endif
  const std::string key = std::string(CRegistry::kSettingsBase) + "Velmoran\\Gen";
  CRegistry registry;
  // The \x01 default marks a missing value, so the end of the test knows whether to restore the
  // old value or delete it.
  const std::string before = registry.ReadString(platform::kHkeyCurrentUser, key, "PassHistory", "\x01", 255);
  CUsers::Setup setup = MakeSetup();
  setup.historyDepth.reset();
  // One instance answers every case, so HistoryDepth reads the registry on each call, not once at
  // construction.
  const CUsers users(setup);
  const struct {
    const char* value;  // nullptr: no value
    int32_t depth;
  } cases[] = {{nullptr, 10}, {"3", 3}, {"0", 0}, {"24", 24}, {"25", 24}, {"-1", 0}, {"molte", 10}, {"", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(none)" : c.value);
    if (c.value == nullptr) {
      (void)registry.DeleteRegValue(platform::kHkeyCurrentUser, key, "PassHistory");
    } else {
      ASSERT_EQ(registry.WriteString(platform::kHkeyCurrentUser, key, "PassHistory", c.value), 0);
    }
    EXPECT_EQ(users.HistoryDepth(), c.depth);
  }
  if (before == "\x01") {
    (void)registry.DeleteRegValue(platform::kHkeyCurrentUser, key, "PassHistory");
  } else {
    (void)registry.WriteString(platform::kHkeyCurrentUser, key, "PassHistory", before);
  }
}

}  // namespace
}  // namespace vlm::test
