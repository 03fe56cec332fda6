// The account rules at logon on a loaded store, and the delay after refusals.
#include "logon/logon_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ansi.h"
#include "users/users_test_support.h"

namespace vlm::logon {
namespace {

// Fixed logon moment that every test measures from, so day counts stay exact instead of depending
// on the clock.
const Date kNow = MakeDate(2026, 5, 20, 9, 0, 0);

// A period of N days is exceeded only once N+1 whole days have passed: with 30, a date 31 days
// back minus one second (30 days 23:59:59) still passes, while 31 days back does not. A period of
// zero or below turns the rule off, and a date after now never counts as exceeded.
TEST(LogonPeriods, MoreThanNDaysMeansStrictlyMore) {
  struct Case {
    int32_t days;
    Date since;
    bool exceeded;
  };
  const std::vector<Case> cases = {
      {30, AddDays(kNow, -30), false},                 // exactly the period
      {30, AddDays(kNow, -31) + 1.0 / 86400, false},   // a second short of 31 whole days
      {30, AddDays(kNow, -31), true},
      {1, AddDays(kNow, -2), true},
      {0, AddDays(kNow, -5000), false},                // 0: the rule is off
      {-3, AddDays(kNow, -5000), false},
      {30, AddDays(kNow, 400), false},                 // a date after now (clock set back)
  };
  // On failure the message shows the period and the date, so the failing row can be told apart.
  for (const Case& c : cases) {
    EXPECT_EQ(PeriodExceeded(c.days, c.since, kNow), c.exceeded) << c.days << " days since " << c.since;
  }
}

TEST(LogonDelay, GrowsFromTheThirdRefusalAndStopsAtAMinute) {
  // No delay up to two refusals, then 2^(failures-2) seconds: 3 gives 2, 7 gives 32, and 8 would
  // give 64 but is capped at 60, as is every count above it.
  const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 0}, {1, 0},  {2, 0},   {3, 2},  {4, 4},
                                                          {5, 8}, {6, 16}, {7, 32}, {8, 60}, {40, 60}};
  for (const auto& [failures, seconds] : cases) EXPECT_EQ(FailureDelaySeconds(failures), seconds) << failures;
}

// Accounts of every kind, each with password "<name>-pass1".
class LogonRulesTest : public test::StoreTest {
 protected:
  // Each test gets a new store. The periods 90 and 30 are set so that a date 91 days back trips
  // the password rule and a date 31 days back trips the inactivity rule, going by PeriodExceeded
  // above.
  void SetUp() override {
    users_ = NewUsers();
    // Both dates one day back, so neither rule applies and the logon is granted.
    Add("Mario", 90, 30);
    Add("inattivo", 90, 30, AddDays(kNow, -31));
    Add("scaduto", 90, 30, AddDays(kNow, -1), AddDays(kNow, -91));
    // Trips both rules at once; the cases below show that inactivity is reported first.
    Add("entrambi", 90, 30, AddDays(kNow, -31), AddDays(kNow, -91));
    // Periods of zero turn both rules off, so only the account state decides the verdict.
    Add("sospeso", 0, 0, kNow, kNow, CStatusUser::Sospeso());
    Add("eliminato", 0, 0, kNow, kNow, CStatusUser::Eliminato());
  }

  // The default dates, one day back, keep an account clear of both periods.
  void Add(const std::string& name, int32_t dayPass, int32_t dayStop, Date lastLogin = AddDays(kNow, -1),
           Date lastPass = AddDays(kNow, -1), int32_t stato = CStatusUser::Attivo()) {
    // ASSERT_EQ inside a helper returns only from Add, not from the test, so a failed add skips
    // the date setters below.
    ASSERT_EQ(users_->AddUser(name, name + "-pass1", 2, stato, dayPass, dayStop), 0);
    // The setters act on the selected record. A new account is the last one, numbered Count(), so
    // records are numbered from 1.
    users_->Index(users_->Count());
    users_->LastLogin(lastLogin);
    users_->LastPass(lastPass);
  }

  std::unique_ptr<CUsers> users_;
};

TEST_F(LogonRulesTest, ThePasswordIsVerifiedBeforeAnyOtherRule) {
  struct Case {
    std::string name;
    std::string password;
    Verdict verdict;
  };
  // Each verdict other than Granted or Refused appears only with the right password. A wrong
  // password gives Refused even for an inactive or expired account, so the account rules are
  // checked only after the password.
  const std::vector<Case> cases = {
      {"Mario", "Mario-pass1", Verdict::Granted},
      {"  Mario ", "Mario-pass1", Verdict::Granted},       // the name is trimmed
      {"mario", "Mario-pass1", Verdict::Refused},          // but its case counts
      {"Mario", "mario-pass1", Verdict::Refused},
      {"Mario", "", Verdict::Refused},
      {"nessuno", "nessuno-pass1", Verdict::Refused},
      {"", "", Verdict::Refused},
      {"sospeso", "sospeso-pass1", Verdict::Refused},      // same answer as a wrong password
      {"eliminato", "eliminato-pass1", Verdict::Refused},
      {"inattivo", "inattivo-pass1", Verdict::Inactive},
      {"inattivo", "sbagliata", Verdict::Refused},         // a stranger learns nothing, suspends nobody
      {"scaduto", "scaduto-pass1", Verdict::PasswordExpired},
      {"scaduto", "sbagliata", Verdict::Refused},
      {"entrambi", "entrambi-pass1", Verdict::Inactive},   // inactivity first
  };
  for (const Case& c : cases) {
    const LogonCheck check = CheckLogon(*users_, c.name, c.password, kNow);
    EXPECT_EQ(check.verdict, c.verdict) << "'" << c.name << "' / '" << c.password << "'";
    // A refusal carries no account (0) and no name, so the answer cannot tell a missing user from
    // a wrong password.
    if (c.verdict == Verdict::Refused) {
      EXPECT_EQ(check.account, 0);
      EXPECT_TRUE(check.name.empty());
    } else {
      // The check reports the trimmed name and leaves the store selected on the account it
      // matched.
      EXPECT_EQ(check.name, Trim(c.name));
      EXPECT_EQ(users_->Index(), check.account);
    }
  }
}

TEST_F(LogonRulesTest, ALiveAccountIsFoundBesideADeletedOneOfTheSameName) {
  // A second active account named "eliminato" is added last. The lookup has to skip the deleted
  // record of the same name and return this one.
  Add("eliminato", 0, 0);
  EXPECT_EQ(CheckLogon(*users_, "eliminato", "eliminato-pass1", kNow).account, users_->Count());
}

TEST_F(LogonRulesTest, TheRecheckSeesAChangeOfPasswordStateOrPeriods) {
  const LogonCheck check = CheckLogon(*users_, "Mario", "Mario-pass1", kNow);
  ASSERT_EQ(check.verdict, Verdict::Granted);
  // Recheck re-evaluates an earlier check at a given moment; 31 days on, the 30-day inactivity
  // period is exceeded.
  EXPECT_EQ(Recheck(*users_, check, kNow).verdict, Verdict::Granted);
  EXPECT_EQ(Recheck(*users_, check, AddDays(kNow, 31)).verdict, Verdict::Inactive);

  // The account is selected first, because the setters below change the selected record.
  users_->Index(check.account);
  users_->DayStop(0);
  // With the inactivity period set to 0, the same later moment is granted again, so Recheck reads
  // the periods from the store, not from the check.
  EXPECT_EQ(Recheck(*users_, check, AddDays(kNow, 31)).verdict, Verdict::Granted);
  users_->Stato(CStatusUser::Sospeso());
  EXPECT_EQ(Recheck(*users_, check, kNow).verdict, Verdict::Refused);
  users_->Stato(CStatusUser::Attivo());
  users_->Pass("Mario-pass1");  // the same password, hashed anew by an administrator
  // Recheck refuses once the stored password differs from what the check saw, even when the text
  // typed is the same.
  EXPECT_EQ(Recheck(*users_, check, kNow).verdict, Verdict::Refused);
}

TEST_F(LogonRulesTest, ANewPasswordIsTypedTwiceLongEnoughAndNeverUsedBefore) {
  const LogonCheck check = CheckLogon(*users_, "scaduto", "scaduto-pass1", kNow);
  ASSERT_EQ(check.verdict, Verdict::PasswordExpired);
  // AddOld returns no value when it succeeds. The history is seeded for the expired account and
  // for another user, to show that it is kept per user.
  ASSERT_FALSE(users_->AddOld("scaduto", "vecchia-pass").has_value());
  ASSERT_FALSE(users_->AddOld("Mario", "di-mario-1").has_value());
  struct Case {
    std::string first;
    std::string again;
    NewPasswordProblem problem;
  };
  // Both entries must match exactly, case included. The minimum length is 8: seven characters are
  // refused, eight are accepted. The current password and this user's history count as used;
  // another user's history does not.
  const std::vector<Case> cases = {
      {"nuova-pass", "nuova-pass", NewPasswordProblem::None},
      {"nuova-pass", "nuova-Pass", NewPasswordProblem::Mismatch},
      {"1234567", "1234567", NewPasswordProblem::TooShort},
      {"12345678", "12345678", NewPasswordProblem::None},
      {"scaduto-pass1", "scaduto-pass1", NewPasswordProblem::UsedBefore},  // the current one
      {"vecchia-pass", "vecchia-pass", NewPasswordProblem::UsedBefore},    // this user's history
      {"di-mario-1", "di-mario-1", NewPasswordProblem::None},              // another user's history
  };
  for (const Case& c : cases) {
    // Each case starts with the account selected, as it was after the logon check.
    users_->Index(check.account);
    EXPECT_EQ(CheckNewPassword(*users_, check.name, c.first, c.again), c.problem) << c.first << " / " << c.again;
  }
}

using StoreTestForAdministrators = test::StoreTest;

// An administrator whose last logon is past the inactivity period is still let in when no other
// active administrator exists. Only an active one makes the suspension go ahead.
TEST_F(StoreTestForAdministrators, TheLastActiveAdministratorIsNeverSuspendedForInactivity) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> others;  // privilege and state of the other accounts
    Verdict verdict;
    bool kept;
  };
  const int32_t admin = priv::Amministratore;
  const int32_t user = priv::Utente;
  const std::vector<Case> cases = {
      {"alone", {}, Verdict::Granted, true},
      {"beside users", {{user, CStatusUser::Attivo()}}, Verdict::Granted, true},
      {"beside a suspended administrator", {{admin, CStatusUser::Sospeso()}}, Verdict::Granted, true},
      {"beside a deleted administrator", {{admin, CStatusUser::Eliminato()}}, Verdict::Granted, true},
      {"beside an active administrator", {{admin, CStatusUser::Attivo()}}, Verdict::Inactive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto users = NewUsers();
    // The password period is 0, so only the inactivity rule of 30 days applies to this account.
    ASSERT_EQ(users->AddUser("capo", "capo-pass1", admin, CStatusUser::Attivo(), 0, 30), 0);
    // This account is record 1, being the first one added to the new store.
    users->Index(1);
    users->LastLogin(AddDays(kNow, -31));
    for (const auto& [privilege, state] : c.others) {
      // The other accounts get unique names from the running count; only their privilege and state
      // matter here.
      ASSERT_EQ(users->AddUser("altro" + std::to_string(users->Count()), "x", privilege, state, 0, 30), 0);
    }
    const LogonCheck check = CheckLogon(*users, "capo", "capo-pass1", kNow);
    EXPECT_EQ(check.verdict, c.verdict);
    // lastAdministratorKept reports whether the inactivity verdict was set aside.
    EXPECT_EQ(check.lastAdministratorKept, c.kept);
  }
  // Kept, the password rules still apply.
  const auto users = NewUsers();
  ASSERT_EQ(users->AddUser("capo", "capo-pass1", admin, CStatusUser::Attivo(), 90, 30), 0);
  users->Index(1);
  users->LastLogin(AddDays(kNow, -31));
  // A password 91 days old is past the 90-day period, even though the account escapes the
  // inactivity rule.
  users->LastPass(AddDays(kNow, -91));
  const LogonCheck check = CheckLogon(*users, "capo", "capo-pass1", kNow);
  EXPECT_EQ(check.verdict, Verdict::PasswordExpired);
  EXPECT_TRUE(check.lastAdministratorKept);
  // Recheck gives the same verdict, so the exemption is applied again and not only at the first
  // check.
  EXPECT_EQ(Recheck(*users, check, kNow).verdict, Verdict::PasswordExpired);
}

}  // namespace
}  // namespace vlm::logon
