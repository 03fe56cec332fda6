// Password hashes: the SHA-256 and PBKDF2 building blocks against published values, and
// the hash texts that the store keeps in place of passwords.
#include <gtest/gtest.h>

#include <set>

#include "users/password_hash.h"
#include "users/sha256.h"
#include "users_test_support.h"

namespace vlm::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Sha256, MatchesPublishedDigests) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& [message, digest] : cases) {
    EXPECT_EQ(LowerHex(users_detail::Sha256Of(Bytes(message))), digest) << message.size();
    // The same fed in uneven pieces.
    users_detail::Sha256 sha;
    for (size_t i = 0; i < message.size(); i += 7) {
      const std::vector<uint8_t> piece = Bytes(message.substr(i, 7));
      sha.Update(piece);
    }
    EXPECT_EQ(LowerHex(sha.Finish()), digest);
  }
}

TEST(Pbkdf2, MatchesPublishedValues) {
  struct Case {
    std::string password, salt;
    uint32_t iterations;
    size_t length;
    const char* derived;
  };
  const std::vector<Case> cases = {
      {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      // A password longer than the block is hashed first; 40 bytes span two blocks.
      {std::string(100, 'k'), "NaCl", 3, 40,
       "c59d6ebf62a532411bd5d636667cdf91ccdf6ccb1049fc1e6df8601b0c8c8595e1e213e2eeabb4c3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowerHex(users_detail::Pbkdf2HmacSha256(Bytes(c.password), Bytes(c.salt), c.iterations, c.length)),
              c.derived);
  }
}

TEST(PasswordHashText, HasItsFormAndVerifiesOnlyItsPassword) {
  const std::string text = HashPasswordText("segreto", 4000, CountingSalt());
  EXPECT_EQ(text, "$p5$4000$000102030405060708090A0B0C0D0E0F$36D7CA244D3C56DE3F255DBF13E1A266");
  EXPECT_TRUE(IsPasswordHashText(text));
  EXPECT_TRUE(VerifyPasswordText("segreto", text));
  for (const std::string other : {"Segreto", "segreto ", "", "segret"}) EXPECT_FALSE(VerifyPasswordText(other, text));
  // Windows-1252 characters are hashed as their single bytes.
  EXPECT_TRUE(VerifyPasswordText("citt\xE0", HashPasswordText("citt\xE0", 2)));
}

TEST(PasswordHashText, EachHashHasItsOwnSalt) {
  std::set<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.insert(HashPasswordText("uguale", 2));
  EXPECT_EQ(texts.size(), 20u);
}

TEST(PasswordHashText, MalformedTextsNeverVerify) {
  const std::string good = HashPasswordText("x", 2, CountingSalt());
  ASSERT_TRUE(VerifyPasswordText("x", good));
  const std::string salt = "000102030405060708090A0B0C0D0E0F";
  const std::string hash = good.substr(good.rfind('$') + 1);
  const std::vector<std::string> malformed = {
      "",
      "x",  // a password kept in the clear
      "$p5$",
      "$p5$2$" + salt,
      "$p5$2$" + salt + "$",
      "$p5$0$" + salt + "$" + hash,
      "$p5$02$" + salt + "$" + hash,
      "$p5$-2$" + salt + "$" + hash,
      "$p5$2000000$" + salt + "$" + hash,
      "$p5$99999999999999999999$" + salt + "$" + hash,
      "$p5$2$" + salt.substr(2) + "$" + hash,
      "$p5$2$" + salt + "$" + hash + "00",
      "$p5$2$" + salt + "$" + hash.substr(0, 31) + "g",
      "$p6$2$" + salt + "$" + hash,
      "$p5$2$" + salt + "$" + hash + "$",
  };
  for (const std::string& text : malformed) {
    EXPECT_FALSE(IsPasswordHashText(text)) << text;
    EXPECT_FALSE(VerifyPasswordText("x", text)) << text;
  }
}

}  // namespace
}  // namespace vlm::test
