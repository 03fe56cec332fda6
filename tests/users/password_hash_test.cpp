// The hash texts that the store keeps in place of passwords.
#include <gtest/gtest.h>

#include <set>

#include "users/password_hash.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

TEST(PasswordHashText, HasItsFormAndVerifiesOnlyItsPassword) {
  const std::string text = HashPasswordText("segreto", 4000, CountingSalt());
  EXPECT_EQ(text, "$p6$4000$..20.kE3/UQ60Ec9$5/7wUjVj0zHskGd/gH.Jv.");
  EXPECT_TRUE(IsPasswordHashText(text));
  EXPECT_TRUE(IsCurrentPasswordHash(text, 4000));
  EXPECT_FALSE(IsCurrentPasswordHash(text, 4001));
  EXPECT_TRUE(VerifyPasswordText("segreto", text));
  for (const std::string other : {"Segreto", "segreto ", "", "segret"}) EXPECT_FALSE(VerifyPasswordText(other, text));
  // Windows-1252 characters are hashed as their single bytes.
  EXPECT_TRUE(VerifyPasswordText("citt\xE0", HashPasswordText("citt\xE0", 2)));
  // A history entry keeps a shorter digest, and one under the same salt is checked alike.
  const std::string entry = HashPasswordText("vecchia", 7, CountingSalt(), kHistoryDigestBytes);
  EXPECT_EQ(entry.size(), 35u);
  const std::string sibling = HashPasswordTextLike("nuova", entry);
  EXPECT_EQ(HashTextSaltPart(sibling), HashTextSaltPart(entry));
  PasswordMatcher matcher("nuova");
  EXPECT_FALSE(matcher.Matches(entry));
  EXPECT_TRUE(matcher.Matches(sibling));
}

// What a name that is no account is verified against: an account's hash of the rounds
// asked for, which no password matches, made once.
TEST(PasswordHashText, TheDecoyCostsWhatAnAccountsHashCostsAndMatchesNothing) {
  const std::string decoy = DecoyHashText(kTestIterations);
  const std::string real = HashPasswordText("", kTestIterations);
  EXPECT_TRUE(IsCurrentPasswordHash(decoy, kTestIterations));
  EXPECT_FALSE(IsCurrentPasswordHash(decoy, kTestIterations + 1));
  EXPECT_EQ(decoy.size(), real.size()) << "the same digest length, so the same derivation";
  EXPECT_EQ(HashTextSaltPart(decoy).substr(0, 6), HashTextSaltPart(real).substr(0, 6));
  for (const char* password : {"", "password", "mario-pass1"}) EXPECT_FALSE(VerifyPasswordText(password, decoy));
  EXPECT_EQ(DecoyHashText(kTestIterations), decoy);
  EXPECT_TRUE(IsCurrentPasswordHash(DecoyHashText(7), 7));
}

TEST(PasswordHashText, TheEarlierFormStillVerifies) {
  // Written by the product's previous password form: 4000 rounds of "segreto".
  const std::string earlier = "$p5$4000$000102030405060708090A0B0C0D0E0F$36D7CA244D3C56DE3F255DBF13E1A266";
  EXPECT_TRUE(IsPasswordHashText(earlier));
  EXPECT_FALSE(IsCurrentPasswordHash(earlier, 1));
  EXPECT_TRUE(VerifyPasswordText("segreto", earlier));
  EXPECT_FALSE(VerifyPasswordText("segreta", earlier));
}

TEST(PasswordHashText, EachHashHasItsOwnSalt) {
  std::set<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.insert(HashPasswordText("uguale", 2));
  EXPECT_EQ(texts.size(), 20u);
}

TEST(PasswordHashText, TextsNotInHashFormArePasswordsAsGiven) {
  const std::string good = HashPasswordText("x", 2, CountingSalt());
  ASSERT_TRUE(VerifyPasswordText("x", good));
  const std::string salt = good.substr(6, 16);
  const std::string hash = good.substr(good.rfind('$') + 1);
  const std::vector<std::string> malformed = {
      "",
      "x",  // a password kept in the clear
      "$p6$",
      "$p6$2$" + salt,
      "$p6$2$" + salt + "$",
      "$p6$0$" + salt + "$" + hash,
      "$p6$02$" + salt + "$" + hash,
      "$p6$-2$" + salt + "$" + hash,
      "$p6$20000000$" + salt + "$" + hash,
      "$p6$99999999999999999999$" + salt + "$" + hash,
      "$p6$2$" + salt.substr(1) + "$" + hash,
      "$p6$2$" + salt + "$" + hash + "0",
      "$p6$2$" + salt + "$" + hash.substr(0, 21) + "-",
      "$p7$2$" + salt + "$" + hash,
      "$p6$2$" + salt + "$" + hash + "$",
  };
  for (const std::string& text : malformed) {
    EXPECT_FALSE(IsPasswordHashText(text)) << text;
    EXPECT_EQ(VerifyPasswordText("x", text), text == "x") << text;
    EXPECT_TRUE(VerifyPasswordText(text, text)) << text;
  }
}

}  // namespace
}  // namespace vlm::test
