// Stores written by older programs of the product keep every password as it was given:
// their users log on as before, and the passwords turn into hashes as they are used.
#include <gtest/gtest.h>

#include "users/password_hash.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

class LegacyStore : public StoreTest {
 protected:
  void SetUp() override {
    const std::string date = FormatGeneralDate(clock_.Now());
    const StoreCrafter crafter;
    const std::string accounts = AccountLine("mario", "Segreto 1", "1\x01" "0\x01" "90\x01" "180", date, date) +
                                 AccountLine("anna", "$p5$x", "2\x01" "0\x01" "90\x01" "180", date, date);
    // Older programs put every password set into the history, the current one too.
    const std::string history = "mario\x01vecchia1\x01" + date + "\r" + "mario\x01Segreto 1\x01" + date + "\r" +
                                "anna\x01" "$p5$x\x01" + date + "\r";
    WriteFileBytes(storePath_, crafter.Store(2, accounts, 3, history, "mario"));
  }
};

TEST_F(LegacyStore, PasswordsAsGivenVerifyByExactComparisonOnly) {
  const auto users = NewUsers();
  ASSERT_EQ(users->GetData(), 0);
  const struct {
    const char* user;
    const char* password;
    bool verifies;
  } cases[] = {
      {"mario", "Segreto 1", true}, {"mario", "segreto 1", false}, {"mario", "Segreto", false},
      {"mario", "Segreto 1 ", false}, {"mario", "", false},
      // A text that looks like the start of a hash but is not one is a password too.
      {"anna", "$p5$x", true},      {"anna", "$p5$", false},
  };
  for (const auto& c : cases) {
    users->Index(users->FindUser(c.user, false));
    EXPECT_EQ(users->CheckPass(c.password), c.verifies) << c.user << " " << c.password;
    EXPECT_EQ(users->FindOld(c.user, c.password) != 0, c.verifies) << c.user << " " << c.password;
  }
  EXPECT_EQ(users->FindPass("Segreto 1"), 1);
}

TEST_F(LegacyStore, RenewPassHashesAVerifiedPasswordAndSavingHashesTheHistory) {
  const auto users = NewUsers();
  ASSERT_EQ(users->GetData(), 0);
  users->Index(1);
  const Date lastPass = users->LastPass();
  EXPECT_FALSE(users->RenewPass("sbagliata"));
  EXPECT_EQ(users->Pass(), "Segreto 1");
  EXPECT_TRUE(users->RenewPass("Segreto 1"));
  EXPECT_TRUE(IsPasswordHashText(users->Pass()));
  EXPECT_EQ(users->LastPass(), lastPass);
  // Once current, nothing more to renew.
  EXPECT_FALSE(users->RenewPass("Segreto 1"));
  ASSERT_EQ(users->SaveData(), 0);

  const auto saved = NewUsers();
  ASSERT_EQ(saved->GetData(), 0);
  saved->Index(1);
  EXPECT_TRUE(saved->CheckPass("Segreto 1"));
  saved->Index(2);
  EXPECT_EQ(saved->Pass(), "$p5$x");  // not used yet: still as given
  EXPECT_EQ(StoreBytes().find("vecchia1"), std::string::npos);
  const std::string history = saved->UdtToString2();
  EXPECT_EQ(history.find("vecchia1"), std::string::npos);
  EXPECT_NE(saved->FindOld("mario", "vecchia1"), 0);
  EXPECT_NE(saved->FindOld("anna", "$p5$x"), 0);
}

TEST_F(StoreTest, HashesWithFewerRoundsAreRenewedAtTheirNextUse) {
  CUsers::Setup weak = MakeSetup();
  weak.passwordIterations = 2;
  CUsers old(weak);
  ASSERT_EQ(old.AddUser("mario", "segreto1", 1, 0, 0, 0), 0);
  old.Index(1);
  const std::string before = old.Pass();
  ASSERT_EQ(old.SaveData(), 0);

  const auto users = NewUsers();
  ASSERT_EQ(users->GetData(), 0);
  users->Index(1);
  EXPECT_TRUE(users->CheckPass("segreto1"));  // the rounds are read from the text
  EXPECT_TRUE(users->RenewPass("segreto1"));
  EXPECT_NE(users->Pass(), before);
  EXPECT_TRUE(IsCurrentPasswordHash(users->Pass(), kTestIterations));
  EXPECT_FALSE(IsCurrentPasswordHash(before, kTestIterations));
}

}  // namespace
}  // namespace vlm::test
