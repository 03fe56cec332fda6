// The core cipher's text wrappers, the hexadecimal encoding and the byte-vector
// conversions.
#include <gtest/gtest.h>

#include <functional>

#include "common/app_error.h"
#include "crypt/gen_crypt.h"
#include "crypt_test_support.h"
#include "reference_cipher.h"

namespace vlm {
namespace {

using test::RaisedBy;
using test::EveryByte;
using test::SequenceRandomSource;

class TextCipher : public ::testing::Test {
 protected:
  std::shared_ptr<SequenceRandomSource> random_ = std::make_shared<SequenceRandomSource>();
  CGenCrypt cipher_{test::CommittedConfig(), random_};
};

TEST_F(TextCipher, RoundTripsEveryByteValueAroundTheEventMark) {
  CGenCrypt cipher(test::CommittedConfig());  // real random starts
  for (size_t length : {1, 2, 5, 255, 256, 999, 1000, 1001, 1002, 1003, 2003, 2004, 20000, 70001}) {
    for (const std::string& pass : std::vector<std::string>{"p", "Segreto \xE0\xE8", EveryByte(40, 1)}) {
      const std::string plain = EveryByte(length, static_cast<uint8_t>(length));
      const std::string enciphered = cipher.CrittSToS(plain, pass);
      ASSERT_EQ(enciphered.size(), length + 4);
      ASSERT_TRUE(cipher.DecStoS(enciphered, pass) == plain) << "length " << length;
    }
  }
}

TEST_F(TextCipher, SameTextTwiceSharesOnlyTheFirstTwoHeaderCharacters) {
  random_->Queue(1);
  random_->Queue(2);
  random_->Queue(3);
  random_->Queue(4);
  const std::string a = cipher_.CrittSToS("stesso testo", "chiave");
  const std::string b = cipher_.CrittSToS("stesso testo", "chiave");
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.substr(0, 2), b.substr(0, 2));
  EXPECT_NE(a.substr(2, 2), b.substr(2, 2));
  EXPECT_NE(a.substr(4), b.substr(4));
}

TEST_F(TextCipher, BlankPasswordsAndShortInputs) {
  EXPECT_EQ(cipher_.CrittSToS("testo", ""), "");
  EXPECT_EQ(cipher_.CrittSToS("testo", "   "), "");
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.CrittSToS("", "chiave"); }), 9);
  for (size_t length = 0; length <= 4; ++length) {
    EXPECT_EQ(RaisedBy([&] { (void)cipher_.DecStoS(std::string(length, 'x'), "chiave"); }), 9) << length;
  }
  const std::string enciphered = cipher_.CrittSToS("testo", "chiave");
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.DecStoS(enciphered, ""); }), 13);
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.DecStoS(enciphered, "   "); }), 13);
  // A header position past its wheel.
  std::string bad = enciphered;
  bad[2] = '\xFF';
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.DecStoS(bad, "chiave"); }), 9);
}

TEST_F(TextCipher, WrongPasswordOrKeysGiveWrongTextWithoutError) {
  const std::string plain = "Il contenuto riservato";
  const std::string enciphered = cipher_.CrittSToS(plain, "giusta");
  const std::string wrong = cipher_.DecStoS(enciphered, "sbagliata");
  EXPECT_EQ(wrong.size(), plain.size());
  EXPECT_NE(wrong, plain);
  ProductConfig other = test::CommittedConfig();
  std::swap(other.keyBSource, other.keyCSource);
  const CGenCrypt otherKeys(other);
  EXPECT_NE(otherKeys.DecStoS(enciphered, "giusta"), plain);
}

TEST(HexString, EncodesEveryByteAndRefusesOddPairs) {
  EXPECT_EQ(CGenCrypt::HexString("\n"), "0A");
  EXPECT_EQ(CGenCrypt::HexString(""), "");
  EXPECT_EQ(CGenCrypt::HexString(std::string("\x00\xFF\xE0 z", 5)), "00FFE0207A");
  const std::string all = EveryByte(256);
  const std::string hex = CGenCrypt::HexString(all);
  EXPECT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(CGenCrypt::DeHexString(hex), all);

  EXPECT_EQ(CGenCrypt::DeHexString("41424"), "AB");
  EXPECT_EQ(CGenCrypt::DeHexString("4a"), CGenCrypt::DeHexString("4A"));
  EXPECT_EQ(CGenCrypt::DeHexString("41Z"), "A");  // the odd last digit is never read
  EXPECT_EQ(CGenCrypt::DeHexString("4"), "");
  EXPECT_EQ(CGenCrypt::DeHexString(""), "");
  for (const std::string& bad :
       std::vector<std::string>{"4G", "G4", " 4", "4 ", "-1", "0x", "\xC0\xC1", std::string("4\0", 2), "41424g"}) {
    EXPECT_EQ(RaisedBy([&] { (void)CGenCrypt::DeHexString(bad); }), 13) << bad;
  }
}

TEST(ByteVector, BoundsFollowTheFlagAndEmptyInputsAreRefused) {
  BoundedArray<uint8_t> vector;
  ASSERT_EQ(CGenCrypt::CStringToArr("abc", vector, false), 0);
  EXPECT_EQ(vector.LBound(), 1);
  EXPECT_EQ(vector.UBound(), 3);
  EXPECT_EQ(vector[1], 'a');
  ASSERT_EQ(CGenCrypt::CStringToArr("\xE0\x01", vector, true), 0);
  EXPECT_EQ(vector.LBound(), 0);
  EXPECT_EQ(vector.UBound(), 1);
  EXPECT_EQ(vector[0], 0xE0);

  EXPECT_EQ(CGenCrypt::CStringToArr("", vector, true), 9);
  EXPECT_EQ(vector.UBound(), 1);  // left as it was

  std::string text = "prima";
  EXPECT_EQ(CGenCrypt::CArrToString(BoundedArray<uint8_t>{}, text), -1);
  EXPECT_EQ(text, "prima");
  BoundedArray<uint8_t> fromFive;
  fromFive.ReDim(5, 7);
  fromFive[5] = 'x';
  fromFive[6] = 0;
  fromFive[7] = 0xFF;
  ASSERT_EQ(CGenCrypt::CArrToString(fromFive, text), 0);
  EXPECT_EQ(text, std::string("x\0\xFF", 3));
}

// Pinned outputs under the committed configuration and fixed start positions: any change
// of the cipher's output, or of the committed keys, shows here.
TEST_F(TextCipher, KnownAnswers) {
  const std::string plain = "Velmoran: prova di cifratura \xE0\xE8\xEC\xF2\xF9";
  random_->Queue(17);
  random_->Queue(200);
  const std::string enciphered = cipher_.CrittSToS(plain, "Segreto1");
  EXPECT_EQ(CGenCrypt::HexString(enciphered),
            "226ED996776B95B8AC96A0A77C5FAD8CBA9B913E81876F8971A0968A7CAF76A3441FEE122219");

  std::vector<uint8_t> literal = test::Bytes(plain);
  const std::string header =
      test::ReferenceCritt(literal, "Segreto1", test::ReferenceBuildKeys(test::CommittedConfig()), 17, 200);
  EXPECT_EQ(enciphered, header + test::Text(literal));

  // The data key over a log line, as the daily log writes it.
  random_->Queue(0);
  random_->Queue(254);
  EXPECT_EQ(CGenCrypt::HexString(cipher_.CrittSToS("12:00:00 admin Apertura finestra", test::CommittedConfig().dataKey)),
            "8CE955285B101A0C2E43572C1C78565F9A4E372A834570A5875188125B4D75428D4E5188");
}

}  // namespace
}  // namespace vlm
