// The account operations: adding, editing, deleting, searching, the password history,
// the administrator test, destroying the store and the auto-start entries.
#include <gtest/gtest.h>

#include "platform/process_test_support.h"
#include "support/scoped_env.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

// Every test starts from three accounts added in this order, so they sit at positions 1 to 3.
// Account 1 is "Anna", an active administrator; account 2 is "bruno", an active user; account 3 is
// "carla", a suspended user.
class Policy : public StoreTest {
 protected:
  void SetUp() override {
    // Assigning a fresh object from NewUsers destroys the previous one. This is why the EditUser
    // test can call SetUp again to restore the three accounts before each case.
    users_ = NewUsers();
    ASSERT_EQ(users_->AddUser("Anna", "a1", priv::Amministratore, CStatusUser::Attivo(), 90, 30), 0);
    ASSERT_EQ(users_->AddUser("bruno", "b1", priv::Utente, CStatusUser::Attivo(), 60, 20), 0);
    ASSERT_EQ(users_->AddUser("carla", "c1", priv::Utente, CStatusUser::Sospeso(), 30, 10), 0);
  }

  // The fields of account n, to see what an operation changed.
  [[nodiscard]] std::tuple<std::string, std::string, int32_t, int32_t, int32_t, int32_t, Date, Date> Fields(int32_t n) {
    // Index(n) moves the current account and leaves it there, so after Fields the object points at
    // account n.
    users_->Index(n);
    return {users_->User(), users_->Pass(), users_->Priv(), users_->Stato(), users_->DayPass(), users_->DayStop(),
            users_->LastLogin(), users_->LastPass()};
  }

  std::unique_ptr<CUsers> users_;
};

TEST_F(Policy, AddUserTrimsTheNameHashesThePasswordAndAgesIt) {
  const Date now = clock_.Now();
  ASSERT_EQ(users_->AddUser("  dario  ", "d1", priv::Utente, CStatusUser::Sospeso(), 15, 5), 0);
  EXPECT_EQ(users_->Count(), 4);
  users_->Index(4);
  EXPECT_EQ(users_->User(), "dario");
  EXPECT_EQ(users_->Pass().substr(0, 4), "$p6$");
  // CheckPass tests the current account, which Index(4) made the new one, and letter case counts.
  EXPECT_TRUE(users_->CheckPass("d1"));
  EXPECT_FALSE(users_->CheckPass("D1"));
  EXPECT_FALSE(users_->CheckPass(users_->Pass())) << "the stored hash is no password";
  EXPECT_EQ(users_->Priv(), priv::Utente);
  EXPECT_EQ(users_->Stato(), CStatusUser::Sospeso());
  EXPECT_EQ(users_->DayPass(), 15);
  EXPECT_EQ(users_->DayStop(), 5);
  EXPECT_EQ(users_->LastLogin(), now);
  // 730 days before, at the same time of day (2022 had no 29 February).
  EXPECT_EQ(users_->LastPass(), MakeDate(2022, 3, 16, 10, 30, 0));
  // Checks nothing: the same name and an empty one are added too.
  EXPECT_EQ(users_->AddUser("dario", "", 2, 0, 0, 0), 0);
  // The duplicate name and the empty one raise Count from 4 to 6.
  EXPECT_EQ(users_->AddUser("", "", 2, 0, 0, 0), 0);
  EXPECT_EQ(users_->Count(), 6);
}

TEST_F(Policy, EditUserFollowsThePasswordAndStateRules) {
  const Date later = MakeDate(2024, 4, 1, 9, 0, 0);
  const Date given = MakeDate(2023, 1, 1, 12, 0, 0);
  // `created` is the LastPass that SetUp's AddUser gave bruno. It is the expected value wherever
  // LastPass must stay as it was.
  const Date created = AddDays(clock_.Now(), -730);
  struct Case {
    const char* name;
    int32_t id;
    std::string user;
    std::string pass;  // "=" hands back the stored hash text
    int32_t status;
    Date lastPassArg;
    int32_t result;
    Date lastPass;   // afterwards (account 2)
    Date lastLogin;  // afterwards (account 2)
  };
  // The results split three ways. 0 means the edit is made; the name only has to match account
  // `id` ignoring letter case. -2 means a name that differs, including blanks and account 0. 9
  // means an id beyond Count or a negative one. Every clock_.Now() here is read before the loop,
  // so it equals `start`.
  const std::vector<Case> cases = {
      {"same password, zero date: LastPass kept", 2, "bruno", "b1", 0, kZeroDate, 0, created, clock_.Now()},
      {"same password, a date: LastPass takes it", 2, "bruno", "b1", 0, given, 0, given, clock_.Now()},
      {"stored hash handed back: unchanged", 2, "bruno", "=", 0, kZeroDate, 0, created, clock_.Now()},
      {"new password: LastPass now whatever the date", 2, "bruno", "b2", 0, given, 0, later, clock_.Now()},
      {"name in other letter case", 2, "BRUNO", "b2", 0, kZeroDate, 0, later, clock_.Now()},
      {"state change: LastLogin now", 2, "bruno", "b1", 1, kZeroDate, 0, created, later},
      {"another name", 2, "carla", "x", 1, given, -2, created, clock_.Now()},
      {"name with blanks is not trimmed", 2, " bruno", "x", 1, given, -2, created, clock_.Now()},
      {"account 0", 0, "", "x", 1, given, -2, created, clock_.Now()},
      {"beyond Count", 4, "bruno", "x", 1, given, 9, created, clock_.Now()},
      {"negative", -1, "bruno", "x", 1, given, 9, created, clock_.Now()},
  };
  // For each case the clock goes back to `start` and the accounts are rebuilt, so their dates
  // match the table. The clock then moves to `later`, so any field the edit stamps shows `later`.
  const Date start = clock_.Now();
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    clock_.Set(start);
    SetUp();
    clock_.Set(later);
    users_->Index(2);
    const std::string pass = tc.pass == "=" ? users_->Pass() : tc.pass;
    const auto before = Fields(2);
    // The edit always asks for privilege 1 and days 7 and 8. The expected values show the
    // 2000-01-01 argument never lands in LastLogin.
    EXPECT_EQ(users_->EditUser(tc.id, tc.user, pass, 1, tc.status, 7, 8, MakeDate(2000, 1, 1), tc.lastPassArg),
              tc.result);
    const auto after = Fields(2);
    EXPECT_EQ(std::get<0>(after), "bruno") << "the name is never changed";
    EXPECT_EQ(std::get<7>(after), tc.lastPass);
    EXPECT_EQ(std::get<6>(after), tc.lastLogin);
    if (tc.result != 0) {
      EXPECT_EQ(after, before) << "a refused edit changes nothing";
      continue;
    }
    EXPECT_EQ(std::get<2>(after), 1);
    EXPECT_EQ(std::get<3>(after), tc.status);
    EXPECT_EQ(std::get<4>(after), 7);
    EXPECT_EQ(std::get<5>(after), 8);
    users_->Index(2);
    // In the "=" case the stored hash text was handed back, yet b1 still verifies. So that text
    // was not hashed again as a new password.
    EXPECT_TRUE(users_->CheckPass(tc.pass == "b2" ? "b2" : "b1"));
  }
}

// DelUser of 0 or of a negative number returns 0 and deletes nothing. Past Count it throws
// AppError 9. FindUser's second argument lets deleted accounts be found: with both a deleted and a
// live "bruno", true finds the deleted one at 2, and false finds the live one at 4.
TEST_F(Policy, DelUserMarksTheAccountDeletedAndFindUserSeesItOnlyWhenAsked) {
  EXPECT_EQ(users_->DelUser(0), 0);
  EXPECT_EQ(users_->DelUser(-3), 0);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_NE(std::get<3>(Fields(i)), CStatusUser::Eliminato());
  EXPECT_EQ(users_->DelUser(2), 0);
  EXPECT_EQ(std::get<3>(Fields(2)), CStatusUser::Eliminato());
  EXPECT_EQ(users_->FindUser("bruno", false), 0);
  EXPECT_EQ(users_->FindUser("bruno", true), 2);
  ASSERT_EQ(users_->AddUser("bruno", "b9", 2, 0, 1, 1), 0);
  EXPECT_EQ(users_->FindUser("bruno", false), 4) << "the live one of the same name";
  EXPECT_EQ(users_->FindUser("bruno", true), 2);
  try {
    (void)users_->DelUser(5);
    FAIL() << "beyond Count must raise";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), 9);
  }
}

// Only spaces are trimmed: the tab is kept, so that search finds nothing. "anna" misses "Anna"
// even when deleted accounts are included.
TEST_F(Policy, FindUserTrimsButKeepsLetterCase) {
  EXPECT_EQ(users_->FindUser("  carla\t", false), 0) << "only blanks are trimmed";
  EXPECT_EQ(users_->FindUser("  carla  ", false), 3);
  EXPECT_EQ(users_->FindUser("Carla", false), 0);
  EXPECT_EQ(users_->FindUser("anna", true), 0);
  EXPECT_EQ(users_->FindUser("", true), 0);
}

// Accounts are tried in order and their state is ignored. Suspended carla (3) and the new elena
// (4) share "c1", so carla is found.
TEST_F(Policy, FindPassFindsTheFirstAccountWithThatPasswordInAnyState) {
  users_->Index(1);
  ASSERT_EQ(users_->AddUser("elena", "c1", 2, 0, 1, 1), 0);
  users_->Index(2);
  EXPECT_EQ(users_->FindPass("c1"), 3);
  EXPECT_EQ(users_->Index(), 2) << "Index is not changed";
  EXPECT_EQ(users_->FindPass("a1"), 1);
  EXPECT_EQ(users_->FindPass("C1"), 0);
  EXPECT_EQ(users_->FindPass(""), 0);
  users_->Index(1);
  EXPECT_EQ(users_->FindPass(users_->Pass()), 0) << "the hash text is no password";
}

// Suspending the only administrator is enough to make HaveAdmin false. Making it active again and
// then deleting it also gives false, as does a store with no accounts.
TEST_F(Policy, HaveAdminNeedsAnActiveAdministrator) {
  EXPECT_TRUE(users_->HaveAdmin());
  users_->Index(1);
  users_->Stato(CStatusUser::Sospeso());
  EXPECT_FALSE(users_->HaveAdmin());
  users_->Stato(CStatusUser::Attivo());
  EXPECT_EQ(users_->DelUser(1), 0);
  EXPECT_FALSE(users_->HaveAdmin());
  EXPECT_FALSE(NewUsers()->HaveAdmin());
}

// AddOld trims the name, but FindOld compares it exactly. So "  bruno " is stored as "bruno", and
// only "bruno" finds entry 1. FindOld returns the 1-based position of the first entry whose name
// and password both match, or 0.
TEST_F(Policy, PasswordHistoryMatchesNameExactlyAndPassword) {
  EXPECT_EQ(users_->FindOld("bruno", "b0"), 0);
  ASSERT_FALSE(users_->AddOld("  bruno ", "b0").has_value());
  ASSERT_FALSE(users_->AddOld("carla", "b0").has_value());
  ASSERT_FALSE(users_->AddOld("bruno", "b00").has_value());
  EXPECT_EQ(users_->OldCount(), 3);
  EXPECT_EQ(users_->FindOld("  bruno ", "b0"), 0) << "the name is not trimmed";
  EXPECT_EQ(users_->FindOld("bruno", "b0"), 1);
  EXPECT_EQ(users_->FindOld("carla", "b0"), 2);
  EXPECT_EQ(users_->FindOld("bruno", "b00"), 3);
  EXPECT_EQ(users_->FindOld("Bruno", "b0"), 0);
  EXPECT_EQ(users_->FindOld("bruno", "B0"), 0);
  // The history text separates fields with \x01 and carries the clock's date as FormatGeneralDate
  // writes it.
  const std::string history = users_->UdtToString2();
  // A password in the clear would stand as a whole field; a hash may hold "b0" by chance.
  for (const char* clear : {"\x01" "b0\x01", "\x01" "b00\x01"}) {
    EXPECT_EQ(history.find(clear), std::string::npos) << "no password in the clear";
  }
  EXPECT_NE(history.find(FormatGeneralDate(clock_.Now())), std::string::npos);
}

// A second object loads 3 accounts and no history, which shows that DelOldPassList also wrote the
// store to disk.
TEST_F(Policy, DelOldPassListEmptiesTheHistoryAndSavesTheStore) {
  for (int i = 0; i < 150; ++i) ASSERT_FALSE(users_->AddOld("bruno", "p" + std::to_string(i)).has_value());
  ASSERT_EQ(users_->DelOldPassList(), 0);
  EXPECT_EQ(users_->OldCount(), 0);
  EXPECT_EQ(users_->FindOld("bruno", "p1"), 0);
  auto reader = NewUsers();
  ASSERT_EQ(reader->GetData(), 0);
  EXPECT_EQ(reader->Count(), 3);
  EXPECT_EQ(reader->OldCount(), 0);
}

// With no store file, DestroyAll still returns 0. Once the file is read-only, hidden and locked,
// DestroyAll still removes it and gives up the lock, but the accounts in memory stay.
TEST_F(Policy, DestroyAllRemovesTheStoreButNotTheTables) {
  EXPECT_EQ(users_->DestroyAll(), 0);  // no store yet
  ASSERT_EQ(users_->SaveData(), 0);
  ASSERT_EQ(platform::SetAttributes(storePath_, platform::attr::ReadOnly | platform::attr::Hidden), 0);
  users_->LockOnMe(true);
  (void)users_->LockFile();
  EXPECT_EQ(users_->DestroyAll(), 0);
  EXPECT_FALSE(PathExists(storePath_));
  EXPECT_FALSE(users_->HoldsLock());
  EXPECT_EQ(users_->Count(), 3);
  EXPECT_EQ(users_->FindUser("carla", false), 3);
}

// Outside Windows the registry is a temporary folder named by VELMORAN_REGISTRY_DIR. The value
// name is unique for each run, so runs do not see each other's values.
TEST_F(Policy, AutoStartValuesAreWrittenReadAndDeleted) {
#ifndef _WIN32
  TempDir registry;
  const ScopedEnv registryDir("VELMORAN_REGISTRY_DIR", registry.Path());
#endif
  const std::string name = UniqueName("VlmUsersTest");
  // The flag picks one of two places: a value written under one is absent under the other, and
  // SetAutoStart(false) removes it.
  for (const bool run : {true, false}) {
    SCOPED_TRACE(run ? "Run" : "RunServices");
    EXPECT_EQ(users_->GetAutoStart(name, run), "");
    users_->SetAutoStart(true, "C:\\Velmoran\\VelmoranCk.exe", name, run);
    EXPECT_EQ(users_->GetAutoStart(name, run), "C:\\Velmoran\\VelmoranCk.exe");
    EXPECT_EQ(users_->GetAutoStart(name, !run), "");
    users_->SetAutoStart(false, "", name, run);
    EXPECT_EQ(users_->GetAutoStart(name, run), "");
  }
}

}  // namespace
}  // namespace vlm::test
