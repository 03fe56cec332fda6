// The layered text cipher, its transpositions and filler, the hashes and Customize.
#include <gtest/gtest.h>

#include <functional>

#include "common/app_error.h"
#include "crypt/core_cipher.h"
#include "crypt/gen_crypt.h"
#include "crypt_test_support.h"
#include "support/counting_random_source.h"

namespace vlm {
namespace {

using test::RaisedBy;
using test::EveryByte;
using test::SequenceRandomSource;

using test::CountingRandomSource;

// Each test gets a cipher over the committed configuration with its default random source. Tests
// that need repeatable filler build their own CGenCrypt with an injected random source instead.
class LayeredCipher : public ::testing::Test {
 protected:
  // This must stay declared before cipher_, because members are initialized in declaration order
  // and cipher_ is built from it.
  const ProductConfig& config_ = test::CommittedConfig();
  CGenCrypt cipher_{config_};
};

TEST_F(LayeredCipher, HashFollowsTheDigitRuleOverItsOwnTable) {
  // Hash gives an empty result for empty text or for a length of zero or below, whatever the other
  // argument.
  EXPECT_EQ(cipher_.Hash("", 20), "");
  EXPECT_EQ(cipher_.Hash("", 0), "");
  EXPECT_EQ(cipher_.Hash("abc", 0), "");
  EXPECT_EQ(cipher_.Hash("abc", -3), "");
  // The largest length, 32767, is accepted, and every output character is one of the nine digits 0
  // to 8.
  const std::string digits = cipher_.Hash("Velmoran", 32767);
  EXPECT_EQ(digits.size(), 32767u);
  EXPECT_EQ(digits.find_first_not_of("012345678"), std::string::npos);
  // Hash must match DigitHash over digitTable and not over pwdDigitTable, which also shows that
  // the two tables give different digits.
  EXPECT_EQ(cipher_.Hash("Velmoran", 20), crypt_detail::DigitHash("Velmoran", 20, config_.digitTable));
  EXPECT_NE(cipher_.Hash("Velmoran", 20), crypt_detail::DigitHash("Velmoran", 20, config_.pwdDigitTable));
}

TEST_F(LayeredCipher, UniqueHashKeepsTheLengthAndItsLimit) {
  // For each length, UniqueHash keeps the text's length, gives the same output for the same key,
  // and changes with the key whenever the text is not empty.
  for (size_t length : {0, 1, 2, 3, 7, 268, 269, 1000}) {
    const std::string text = EveryByte(length);
    const std::string hashed = cipher_.UniqueHash(text, "chiave");
    EXPECT_EQ(hashed.size(), length);
    EXPECT_EQ(cipher_.UniqueHash(text, "chiave"), hashed);
    if (length > 0) {
      EXPECT_NE(cipher_.UniqueHash(text, ""), hashed);
    }
  }
  // 32767 characters are the most UniqueHash takes; one more raises error 6 even with an empty
  // key.
  EXPECT_EQ(cipher_.UniqueHash(std::string(32767, 'a'), "p").size(), 32767u);
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.UniqueHash(std::string(32768, 'a'), ""); }), 6);
}

TEST(Scitala, TransposesByColumnsAndBack) {
  // With d 3 the characters at positions 0, 3 and 6 come first, then 1 and 4, then 2 and 5:
  // ABCDEFG becomes ADG, BE, CF.
  EXPECT_EQ(CGenCrypt::ScitalaSToS("ABCDEFG", 3), "ADGBECF");
  EXPECT_EQ(CGenCrypt::DeScitalaSToS("ADGBECF", 3), "ABCDEFG");
  // A d of 1, a d equal to the length, or any larger d leaves the text as it was, since each
  // column then holds everything or one character.
  EXPECT_EQ(CGenCrypt::ScitalaSToS("ABCDEFG", 1), "ABCDEFG");
  EXPECT_EQ(CGenCrypt::ScitalaSToS("ABCDEFG", 7), "ABCDEFG");
  EXPECT_EQ(CGenCrypt::ScitalaSToS("ABCDEFG", 300), "ABCDEFG");
  EXPECT_EQ(CGenCrypt::ScitalaSToS("ABCDEFG", 0), "");
  EXPECT_EQ(CGenCrypt::ScitalaSToS("", 3), "");
  // Every d from 1 to 12 over lengths 1 to 40 covers last columns of uneven height, and each must
  // come back unchanged.
  for (int16_t d = 1; d <= 12; ++d) {
    for (size_t length = 1; length <= 40; ++length) {
      const std::string text = EveryByte(length, static_cast<uint8_t>(d));
      const std::string moved = CGenCrypt::ScitalaSToS(text, d);
      ASSERT_EQ(moved.size(), length);
      ASSERT_EQ(CGenCrypt::DeScitalaSToS(moved, d), text) << "d " << d << " length " << length;
    }
  }
  // A d of 0 raises 11 even on empty text, so DeScitalaSToS checks d before it checks for empty
  // input, which raises 9.
  EXPECT_EQ(RaisedBy([] { (void)CGenCrypt::DeScitalaSToS("abc", 0); }), 11);
  EXPECT_EQ(RaisedBy([] { (void)CGenCrypt::DeScitalaSToS("", 3); }), 9);
  EXPECT_EQ(RaisedBy([] { (void)CGenCrypt::DeScitalaSToS("", 0); }), 11);
  EXPECT_EQ(RaisedBy([] { (void)CGenCrypt::ScitalaSToS("abc", -2); }), 5);
}

TEST(Enlarge, PutsFillerInFrontAndTakesItAway) {
  // FillerCode pops the queue in order, so the first call gets exactly 1, 2 and 255 as its three
  // filler bytes in front of XY.
  auto random = std::make_shared<SequenceRandomSource>(std::vector<uint8_t>{1, 2, 255});
  const CGenCrypt cipher(test::CommittedConfig(), random);
  EXPECT_EQ(cipher.EnlargeS("XY", 3, 1), std::string("\x01\x02\xFFXY", 5));
  const std::string enlarged = cipher.EnlargeS("testo di prova", 100, 3);
  // 100 filler bytes before the 14 text characters give 114.
  EXPECT_EQ(enlarged.size(), 114u);
  EXPECT_EQ(CGenCrypt::DeEnlargeS(enlarged, 100, 3), "testo di prova");
  // Taking all 114 bytes as filler leaves an empty string, while asking for 115 raises 5.
  EXPECT_EQ(CGenCrypt::DeEnlargeS(enlarged, 114, 3), "");
  EXPECT_EQ(RaisedBy([&] { (void)CGenCrypt::DeEnlargeS(enlarged, 115, 3); }), 5);
  EXPECT_EQ(RaisedBy([&] { (void)CGenCrypt::DeEnlargeS("", 0, 3); }), 9);
  EXPECT_EQ(RaisedBy([&] { (void)cipher.EnlargeS("x", -1, 3); }), 5);
}

// Each source is drawn 100000 times, so an even spread over 255 values gives about 392 per value.
TEST(UniformRandom, DrawsStayInRangeAndVary) {
  UniformRandomSource random;
  std::vector<int> starts(256), fillers(256);
  for (int i = 0; i < 100000; ++i) {
    ++starts[random.StartPosition()];
    ++fillers[random.FillerCode()];
  }
  // StartPosition never yields 255, while FillerCode reaches both 0 and 255.
  EXPECT_EQ(starts[255], 0);
  for (int v = 0; v < 255; ++v) EXPECT_GT(starts[v], 250) << v;  // about 392 each
  // Rounding makes the two ends half as likely as the rest (about 196 against 392).
  EXPECT_GT(fillers[0], 100);
  EXPECT_LT(fillers[0], 300);
  EXPECT_GT(fillers[255], 100);
  EXPECT_LT(fillers[255], 300);
  for (int v = 1; v < 255; ++v) EXPECT_GT(fillers[v], 250) << v;
}

TEST_F(LayeredCipher, RoundTripsWithAndWithoutPasswordAndEnlargement) {
  // Every length, password (empty, the data key, 300 characters) and enlargement of 0 or 100 must
  // round-trip. The first byte of each text varies with the length and the enlargement.
  for (size_t length : {1, 2, 100, 999, 1000, 1001, 1002, 2004, 5000}) {
    for (const std::string& pass : std::vector<std::string>{"", config_.dataKey, std::string(300, 'k')}) {
      for (int32_t enlarge : {0, 100}) {
        const std::string plain = EveryByte(length, static_cast<uint8_t>(length + enlarge));
        int32_t lErr = 0;
        const std::string enciphered = cipher_.HiCrypt(plain, pass, lErr, enlarge, false);
        ASSERT_EQ(lErr, 0);
        // Output is the text plus the enlargement plus 34 bytes; for example, 1000 characters with
        // 100 of enlargement give 1134.
        ASSERT_EQ(enciphered.size(), length + static_cast<size_t>(enlarge) + 34);
        ASSERT_EQ(cipher_.HiDeCrypt(enciphered, pass, lErr, enlarge, false), plain)
            << "length " << length << " enlarge " << enlarge;
        ASSERT_EQ(lErr, 0);
      }
    }
  }
}

TEST_F(LayeredCipher, SameArgumentsGiveDifferentCiphertexts) {
  int32_t lErr = 0;
  // Random filler and start positions make two encryptions with identical arguments differ.
  EXPECT_NE(cipher_.HiCrypt("Mario Rossi", "k", lErr, 100, false), cipher_.HiCrypt("Mario Rossi", "k", lErr, 100, false));
}

TEST_F(LayeredCipher, EmptyTexts) {
  int32_t lErr = 77;
  // With the last argument true, empty text comes back empty in both directions and lErr keeps its
  // earlier value.
  EXPECT_EQ(cipher_.HiCrypt("", "k", lErr, 100, true), "");
  EXPECT_EQ(cipher_.HiDeCrypt("", "k", lErr, 100, true), "");
  EXPECT_EQ(lErr, 77);

  lErr = 0;
  const std::string fillerOnly = cipher_.HiCrypt("", "k", lErr, 100, false);
  // Without that refusal, empty text with enlargement 100 still gives 100 plus 34, that is 134
  // bytes, which decrypt back to empty.
  EXPECT_EQ(fillerOnly.size(), 134u);
  EXPECT_EQ(cipher_.HiDeCrypt(fillerOnly, "k", lErr, 100, false), "");
  EXPECT_EQ(lErr, 0);

  // With no enlargement, empty text is refused with lErr 9.
  EXPECT_EQ(cipher_.HiCrypt("", "k", lErr, 0, false), "");
  EXPECT_EQ(lErr, 9);
}

TEST_F(LayeredCipher, FailuresLandInLErr) {
  struct Case {
    std::string what;
    std::function<std::string(int32_t&)> call;
    int32_t error;
  };
  // A valid ciphertext of 3 plus 100 plus 34, that is 137 bytes, used for the
  // enlargement-too-large case.
  const std::string good = [&] {
    int32_t e = 0;
    return cipher_.HiCrypt("abc", "k", e, 100, false);
  }();
  const std::vector<Case> cases = {
      {"enlarged text over 32767", [&](int32_t& e) { return cipher_.HiCrypt(std::string(32668, 'a'), "k", e, 100, false); }, 6},
      {"password material over 32767", [&](int32_t& e) { return cipher_.HiCrypt("a", std::string(32708, 'p'), e, 0, false); }, 6},
      {"shorter than the outer filler", [&](int32_t& e) { return cipher_.HiDeCrypt(std::string(29, 'x'), "k", e, 0, false); }, 5},
      {"empty, not refused by fNoNull", [&](int32_t& e) { return cipher_.HiDeCrypt("", "k", e, 0, false); }, 9},
      {"too short for the core header", [&](int32_t& e) { return cipher_.HiDeCrypt(std::string(34, 'x'), "k", e, 0, false); }, 9},
      {"too short for its enlargement", [&](int32_t& e) { return cipher_.HiDeCrypt(good, "k", e, 200, false); }, 5},
      {"header position out of its wheel", [&](int32_t& e) { return cipher_.HiDeCrypt(std::string(40, '\xFF'), "k", e, 0, false); }, 9},
  };
  // Each failure must return an empty string and set lErr instead of throwing. 32668 characters
  // plus 100 of enlargement are one over 32767.
  for (const Case& c : cases) {
    int32_t lErr = 0;
    EXPECT_EQ(c.call(lErr), "") << c.what;
    EXPECT_EQ(lErr, c.error) << c.what;
  }
  int32_t lErr = 0;
  // One character fewer, 32667 plus 100, reaches exactly 32767 and is accepted.
  EXPECT_EQ(cipher_.HiCrypt(std::string(32667, 'a'), "k", lErr, 100, false).size(), 32767u + 34);
  EXPECT_EQ(lErr, 0);
}

TEST_F(LayeredCipher, WrongPasswordGivesWrongTextOfTheRightLength) {
  int32_t lErr = 0;
  const std::string enciphered = cipher_.HiCrypt("Amministratore", "giusta", lErr, 100, false);
  // A wrong password reports no error; it gives different text of the original 14 characters.
  const std::string wrong = cipher_.HiDeCrypt(enciphered, "sbagliata", lErr, 100, false);
  EXPECT_EQ(lErr, 0);
  EXPECT_EQ(wrong.size(), 14u);
  EXPECT_NE(wrong, "Amministratore");
}

TEST_F(LayeredCipher, CustomizedObjectsReadOnlyEachOther) {
  // Customize changes only keyB. Two objects customized with the same code read each other, while
  // a different code or no customizing does not.
  CGenCrypt writer(config_), reader(config_), other(config_);
  const crypt_detail::Wheel before = writer.Keys().keyB;
  ASSERT_EQ(writer.Customize("Filiale Nord"), 0);
  ASSERT_EQ(reader.Customize("Filiale Nord"), 0);
  ASSERT_EQ(other.Customize("Filiale Sud"), 0);
  EXPECT_NE(writer.Keys().keyB, before);
  EXPECT_EQ(writer.Keys().keyA, cipher_.Keys().keyA);
  EXPECT_EQ(writer.Keys().keyC, cipher_.Keys().keyC);

  const std::string plain = EveryByte(3000);
  const std::string enciphered = writer.CrittSToS(plain, "chiave");
  EXPECT_EQ(reader.DecStoS(enciphered, "chiave"), plain);
  EXPECT_NE(other.DecStoS(enciphered, "chiave"), plain);
  EXPECT_NE(cipher_.DecStoS(enciphered, "chiave"), plain);
  int32_t lErr = 0;
  EXPECT_EQ(reader.HiDeCrypt(writer.HiCrypt("utente", "k", lErr, 100, false), "k", lErr, 100, false), "utente");

  // Each call changes the key again, from where it is.
  ASSERT_EQ(reader.Customize("Filiale Nord"), 0);
  EXPECT_NE(reader.DecStoS(enciphered, "chiave"), plain);
}

// An empty code is refused with 5 and keyB stays as built.
TEST_F(LayeredCipher, CustomizeWithAnEmptyCodeChangesNothing) {
  CGenCrypt object(config_);
  EXPECT_EQ(object.Customize(""), 5);
  EXPECT_EQ(object.Keys().keyB, cipher_.Keys().keyB);
}

// Pinned outputs under the committed configuration and a fixed random sequence.
TEST_F(LayeredCipher, KnownAnswers) {
  EXPECT_EQ(cipher_.Hash("Velmoran", 20), "08050025728618780464");
  EXPECT_EQ(crypt_detail::DigitHash("Segreto1", 6, config_.pwdDigitTable), "757871");
  EXPECT_EQ(CGenCrypt::HexString(cipher_.UniqueHash("Velmoran", "chiave")), "8338B55218EA3268");

  // A counting source makes every draw predictable, so the ciphertexts below can be pinned.
  auto random = std::make_shared<CountingRandomSource>();
  CGenCrypt fixed(config_, random);
  int32_t lErr = 0;
  EXPECT_EQ(CGenCrypt::HexString(fixed.HiCrypt("Mario Rossi", config_.dataKey, lErr, 100, false)),
            "C52E97003EEA27D3DC4FE2502BAE0BABA2268FF861F2F1BA039C1990E514EF4EA287F059C2D18B9A59F8461FB4B8DC8ECFE851BA"
            "BA644520DE7233159763636C1349B21BA9553D355F5D0ECD6F823787D0AA137CBBDA1CBBB5D227B9E50045BA1E0B74DDA15776F7CF"
            "1524ED6F9553429C6CD53E384FA361D65D9333CE3D324EB6CD369F42889B47F82EE0C5670289015F");
  EXPECT_EQ(CGenCrypt::HexString(fixed.HiCrypt("Mario Rossi", "", lErr, 0, false)),
            "E54EB720C746AF1881CFA71079E2BD0871DA124169D23BE249CA339C1E852B94FDD4C88CF55E1638ED56BFEF05");
  // Customize changes fixed's keys, so the last pinned value depends on it coming after the two
  // HiCrypt calls above.
  ASSERT_EQ(fixed.Customize("Velmoran"), 0);
  EXPECT_EQ(CGenCrypt::HexString(fixed.CrittSToS("Testo personalizzato", "chiave")),
            "2355B974909D93B0954297899CBAC8C5C1A8C6C0D387978F");
  EXPECT_EQ(lErr, 0);
}

}  // namespace
}  // namespace vlm
