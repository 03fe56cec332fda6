// Who wrote an account's LastLogin, told by its second; and the removal of a deleted
// account and of one user's password history.
#include "users/last_login.h"

#include <gtest/gtest.h>

#include "users/users_test_support.h"

namespace vlm {
namespace {

// The kind of write is encoded in the stamp's second. A logon keeps now's time, but a second of 0
// or 30 moves on by one. Creation takes second 0 of the minute. A state change takes the latest
// second 30 at or before now. So at 09:00:00 the three stamps are 09:00:01, 09:00:00 and 08:59:30,
// and MarkOf recovers each kind from its stamp alone.
TEST(LastLoginMark, TheSecondTellsALogonFromAnAdministrativeWrite) {
  const struct {
    Date now;
    Date logon;           // as the logon program records it
    Date neverLoggedOn;   // as an account's creation records it
    Date stateChanged;    // as a change of state records it
  } cases[] = {
      {MakeDate(2026, 5, 20, 9, 0, 0), MakeDate(2026, 5, 20, 9, 0, 1), MakeDate(2026, 5, 20, 9, 0, 0),
       MakeDate(2026, 5, 20, 8, 59, 30)},
      {MakeDate(2026, 5, 20, 9, 0, 30), MakeDate(2026, 5, 20, 9, 0, 31), MakeDate(2026, 5, 20, 9, 0, 0),
       MakeDate(2026, 5, 20, 9, 0, 30)},
      {MakeDate(2026, 5, 20, 9, 0, 17), MakeDate(2026, 5, 20, 9, 0, 17), MakeDate(2026, 5, 20, 9, 0, 0),
       MakeDate(2026, 5, 20, 8, 59, 30)},
      {MakeDate(2026, 5, 20, 9, 0, 59), MakeDate(2026, 5, 20, 9, 0, 59), MakeDate(2026, 5, 20, 9, 0, 0),
       MakeDate(2026, 5, 20, 9, 0, 30)},
      // Across midnight and the year's end.
      {MakeDate(2027, 1, 1, 0, 0, 10), MakeDate(2027, 1, 1, 0, 0, 10), MakeDate(2027, 1, 1, 0, 0, 0),
       MakeDate(2026, 12, 31, 23, 59, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatGeneralDate(c.now));
    // A SecondsBetween of 0 requires the stamp to match the expected date to the second.
    EXPECT_EQ(SecondsBetween(LogonStamp(c.now), c.logon), 0);
    EXPECT_EQ(SecondsBetween(AdministrativeStamp(c.now, LoginMark::NeverLoggedOn), c.neverLoggedOn), 0);
    EXPECT_EQ(SecondsBetween(AdministrativeStamp(c.now, LoginMark::StateChanged), c.stateChanged), 0);
    EXPECT_EQ(MarkOf(LogonStamp(c.now)), LoginMark::Logon);
    EXPECT_EQ(MarkOf(AdministrativeStamp(c.now, LoginMark::NeverLoggedOn)), LoginMark::NeverLoggedOn);
    EXPECT_EQ(MarkOf(AdministrativeStamp(c.now, LoginMark::StateChanged)), LoginMark::StateChanged);
  }
}

class PurgeTest : public test::StoreTest {};

// Three users with two history entries each. Index 2, luigi, is deleted and purged, so neither the
// account nor its history reaches the saved store.
TEST_F(PurgeTest, ADeletedAccountGoesForGoodWithItsHistoryAtTheNextSave) {
  auto users = NewUsers();
  for (const char* name : {"anna", "luigi", "mario"}) {
    ASSERT_EQ(users->AddUser(name, std::string(name) + "-pass1", priv::Utente, CStatusUser::Attivo(), 90, 180), 0);
    ASSERT_FALSE(users->AddOld(name, std::string(name) + "-pass1"));
    ASSERT_FALSE(users->AddOld(name, std::string(name) + "-pass2"));
  }
  // PurgeDeleted on a live account, index 2 before DelUser, changes nothing.
  users->PurgeDeleted(2);  // live: nothing happens
  ASSERT_EQ(users->DelUser(2), 0);
  users->PurgeDeleted(2);
  // Index 4 is past the three accounts, so it throws AppError.
  EXPECT_THROW(users->PurgeDeleted(4), AppError);
  ASSERT_EQ(users->SaveData(), 0);

  auto loaded = NewUsers();
  ASSERT_EQ(loaded->GetData(), 0);
  ASSERT_EQ(loaded->Count(), 2);
  EXPECT_EQ(loaded->FindUser("luigi", true), 0);
  EXPECT_EQ(loaded->FindOld("luigi", "luigi-pass1"), 0);
  EXPECT_NE(loaded->FindOld("anna", "anna-pass1"), 0);

  // ForgetHistoryOf returns how many entries it removed: anna's 2, then 0 on a repeat. Mario's 2
  // entries remain, so OldCount is 2.
  EXPECT_EQ(loaded->ForgetHistoryOf("anna"), 2);
  EXPECT_EQ(loaded->ForgetHistoryOf("anna"), 0);
  EXPECT_EQ(loaded->FindOld("anna", "anna-pass2"), 0);
  EXPECT_NE(loaded->FindOld("mario", "mario-pass2"), 0);
  EXPECT_EQ(loaded->OldCount(), 2);
}

}  // namespace
}  // namespace vlm
