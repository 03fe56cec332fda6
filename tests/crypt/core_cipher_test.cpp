// The core keyed byte cipher against a plain, byte-at-a-time form of its rules
// (reference_cipher.h), its stated facts and its errors.
#include "crypt/core_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/app_error.h"
#include "crypt_test_support.h"
#include "reference_cipher.h"

namespace vlm {
namespace {

using crypt_detail::Critt;
using crypt_detail::Decritt;
using crypt_detail::DigitHash;
using test::Bytes;
using test::RaisedBy;
using test::EveryByte;
using test::SequenceRandomSource;

// Index of the first byte that differs (the size when equal), so a failure stays readable.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // When the sizes differ, returns the shorter size; otherwise the index of the first mismatch, or
  // the size when there is none.
  if (a.size() != b.size()) return std::min(a.size(), b.size());
  return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

using crypt_detail::CipherPath;

// Every path of the long inputs this CPU has: the scalar one always, the vector ones
// where the CPU has their units.
std::vector<CipherPath> AvailablePaths() {
  // Scalar comes first. EveryVectorPathGivesTheScalarBytes relies on this when it removes the
  // first entry as the scalar path.
  std::vector<CipherPath> paths;
  for (CipherPath path : {CipherPath::Scalar, CipherPath::Avx512}) {
    if (crypt_detail::CipherPathAvailable(path)) paths.push_back(path);
  }
  return paths;
}

const char* PathName(CipherPath path) {
  switch (path) {
    case CipherPath::Scalar:
      return "scalar";
    case CipherPath::Avx512:
      return "AVX-512";
  }
  // Reached only for a value other than the two named paths.
  return "?";
}

// Counts pump calls. It is global because the pump is passed as a plain function pointer, and it
// is reset before each counted call.
int g_pumps = 0;
void CountPump() { ++g_pumps; }

// Forces one path for its lifetime and restores the default choice on destruction, even when an
// ASSERT leaves the test early. Copying is deleted so the reset happens only once.
class ForcedPath {
 public:
  explicit ForcedPath(CipherPath path) { crypt_detail::UseCipherPath(path); }
  ~ForcedPath() { crypt_detail::UseCipherPath(std::nullopt); }
  ForcedPath(const ForcedPath&) = delete;
  ForcedPath& operator=(const ForcedPath&) = delete;
};

class CoreCipher : public ::testing::Test {
 protected:
  // Fields initialise in declaration order, so config_ must stay first: both key tables are built
  // from it.
  const ProductConfig& config_ = test::CommittedConfig();
  const crypt_detail::KeyTables keys_ = crypt_detail::BuildKeyTables(config_);
  const test::ReferenceKeys reference_ = test::ReferenceBuildKeys(config_);
};

TEST_F(CoreCipher, KeyTablesFollowTheBuildRules) {
  // Each of the three wheels has kWheelLength entries, and every entry must match the reference
  // table.
  for (size_t i = 0; i < crypt_detail::kWheelLength; ++i) {
    EXPECT_EQ(keys_.keyA[i], reference_.keyA[i]);
    EXPECT_EQ(keys_.keyB[i], reference_.keyB[i]);
    EXPECT_EQ(keys_.keyC[i], reference_.keyC[i]);
    // Entries of the second wheel stay below 90, and hash key entries below 95.
    EXPECT_LT(keys_.keyB[i], 90);
  }
  for (size_t i = 0; i < crypt_detail::kHashKeyLength; ++i) {
    EXPECT_EQ(keys_.hashKey[i], reference_.hashKey[i]);
    EXPECT_LT(keys_.hashKey[i], 95);
  }
}

TEST_F(CoreCipher, DigitHashGivesExactlyTheWantedDigits) {
  // The texts include a single NUL byte, a single 0xFF byte, 300 varied bytes and blanks only.
  const std::vector<std::string> texts = {"a", "Password", std::string(1, '\0'), std::string(1, '\xFF'),
                                          EveryByte(300), std::string(40, ' ')};
  for (const std::string& text : texts) {
    // Digit counts from 1 up to 32767, the largest accepted.
    for (int32_t n : {1, 6, 20, 254, 1000, 32767}) {
      const std::string digits = DigitHash(text, n, config_.pwdDigitTable);
      ASSERT_EQ(digits.size(), static_cast<size_t>(n));
      // Only the digits 0 to 8 may appear.
      EXPECT_EQ(digits.find_first_not_of("012345678"), std::string::npos);
      EXPECT_EQ(digits, test::ReferencePwdHash(text, n, config_.pwdDigitTable));
    }
  }
  // Zero or negative counts give an empty string without error.
  EXPECT_EQ(DigitHash("abc", 0, config_.pwdDigitTable), "");
  EXPECT_EQ(DigitHash("abc", -5, config_.pwdDigitTable), "");
  // An empty text raises 5; asking for 32768 digits raises 6.
  EXPECT_EQ(RaisedBy([&] { (void)DigitHash("", 6, config_.pwdDigitTable); }), 5);
  EXPECT_EQ(RaisedBy([&] { (void)DigitHash("abc", 32768, config_.pwdDigitTable); }), 6);
}

TEST(SubMod, IsTheNonNegativeRemainder) {
  struct Case {
    int32_t a, b, m, expected;
  };
  // The result stays in 0 to m-1 however far a - b falls below zero. For example, 0 - 344 = -344,
  // and adding 2 × 256 gives 168; 10 - 508 = -498, and adding 2 × 254 gives 10.
  for (const Case& c : std::vector<Case>{{5, 3, 254, 2},
                                         {3, 5, 254, 252},
                                         {0, 253, 254, 1},
                                         {0, 344, 256, 168},
                                         {255, 255, 256, 0},
                                         {10, 508, 254, 10},
                                         {253, 0, 254, 253},
                                         {0, 1, 254, 253}}) {
    EXPECT_EQ(crypt_detail::SubMod(c.a, c.b, c.m), c.expected) << c.a << " - " << c.b << " mod " << c.m;
    EXPECT_EQ(test::ReferenceSubMod(c.a, c.b, c.m), c.expected);
  }
}

// Lengths around the block size, the event mark, the switch to the long-input way (3072
// bytes with a vector unit, 16384 without) and its cycles (16384 bytes up to about 81000,
// depending on the password), and beyond a mebibyte.
const std::vector<size_t> kLengths = {1,     2,     3,     31,    32,    33,    254,   255,    999,    1000,
                                      1001,  1002,  1003,  2004,  2005,  3071,  3072,  16383,  16384,  16385,
                                      16417, 65536, 100003, 262147, 1048576 + 4099};

TEST_F(CoreCipher, EnciphersExactlyLikeTheLiteralRules) {
  for (const CipherPath path : AvailablePaths()) {
    const ForcedPath way(path);
    SCOPED_TRACE(PathName(path));
    // A fixed seed makes the random starts the same on every run.
    std::mt19937 pick(7);
    for (size_t length : kLengths) {
      for (const std::string& pass :
           std::vector<std::string>{"p", "Segreto!", " lead and trail ", std::string(300, 'x')}) {
        // Starts run from 0 to 254. The reference takes them as arguments, while Critt draws them
        // from the queued source in the same order.
        const auto r1 = static_cast<uint8_t>(pick() % 255);
        const auto r2 = static_cast<uint8_t>(pick() % 255);
        const std::string plain = EveryByte(length, static_cast<uint8_t>(length));
        std::vector<uint8_t> fast = Bytes(plain);
        std::vector<uint8_t> literal = Bytes(plain);
        SequenceRandomSource random({r1, r2});
        // Critt enciphers the bytes in place and returns the 4-character header.
        const std::string header = Critt(fast, pass, keys_, random, nullptr);
        const std::string expected = test::ReferenceCritt(literal, pass, reference_, r1, r2);
        ASSERT_EQ(header, expected) << "length " << length << " pass " << pass;
        ASSERT_EQ(FirstDifference(fast, literal), fast.size()) << "length " << length << " pass " << pass;

        // Deciphering with the returned header must restore the plain bytes.
        Decritt(fast, pass, header, keys_, nullptr);
        ASSERT_EQ(FirstDifference(fast, Bytes(plain)), fast.size()) << "length " << length;
      }
    }
  }
}

TEST_F(CoreCipher, DeciphersExactlyLikeTheLiteralRulesFromAnyHeader) {
  for (const CipherPath path : AvailablePaths()) {
    const ForcedPath way(path);
    SCOPED_TRACE(PathName(path));
    std::mt19937 pick(11);
    for (size_t length : kLengths) {
      // Several passwords: the digits of some repeat with a short period, which can hide a misplaced wheel.
      for (const std::string& pass : std::vector<std::string>{"chiave", "Segreto!", EveryByte(77, 1)}) {
        // Each header position is 0 to 253. Deciphering content that was never enciphered must
        // still match the reference exactly.
        const std::string header = {static_cast<char>(pick() % 254), static_cast<char>(pick() % 254),
                                    static_cast<char>(pick() % 254), static_cast<char>(pick() % 254)};
        std::vector<uint8_t> fast = Bytes(EveryByte(length, 3));
        std::vector<uint8_t> literal = fast;
        Decritt(fast, pass, header, keys_, nullptr);
        test::ReferenceDecritt(literal, pass, header, reference_);
        ASSERT_EQ(FirstDifference(fast, literal), fast.size()) << "length " << length;
      }
    }
  }
}

// Every vector path against the scalar one, both ways, at the lengths where a path
// changes its course: the switch to the long inputs (3072 with a vector unit, 16384
// without), the vector groups (8 and 32 bytes), the event marks, the cycle ends, and the
// end of the recorded period after which t is read back (the passwords' periods differ:
// "Benchmark-Password" turns its cycle of 32258 bytes twice in a period, "abc" once in
// 64516, "chiave" its cycle of 16764 bytes 127 times).
TEST_F(CoreCipher, EveryVectorPathGivesTheScalarBytes) {
  struct Case {
    std::string pass;
    std::vector<size_t> lengths;
  };
  const std::vector<Case> cases = {
      {"Benchmark-Password",
       {1, 7, 8, 9, 31, 32, 33, 1001, 1002, 1003, 2004, 3071, 3072, 3073, 3079, 3080, 3103, 3104, 3105, 16383, 16384, 16385,
        32257, 32258, 32259, 32258 + 64516 - 1, 32258 + 64516, 32258 + 64516 + 1, 32258 + 64516 + 33,
        32258 + 2 * 64516 + 1, 32258 + 3 * 64516 + 1001}},
      {"abc", {64515, 64516, 64517, 2 * 64516, 2 * 64516 + 1, 2 * 64516 + 31, 3 * 64516 + 1}},
      {"chiave", {16763, 16764, 16765, 16764 + 2129028 - 1, 16764 + 2129028 + 1, 16764 + 2129028 + 1000}},
  };
  // The scalar results are the reference. With no vector unit this list is empty and only the
  // scalar work runs.
  const std::vector<CipherPath> vectorPaths = [] {
    std::vector<CipherPath> paths = AvailablePaths();
    paths.erase(paths.begin());  // the scalar path, the one compared against
    return paths;
  }();
  std::mt19937 pick(5);
  for (const Case& c : cases) {
    for (size_t length : c.lengths) {
      const auto r1 = static_cast<uint8_t>(pick() % 255);
      const auto r2 = static_cast<uint8_t>(pick() % 255);
      const std::string header = {static_cast<char>(pick() % 254), static_cast<char>(pick() % 254),
                                  static_cast<char>(pick() % 254), static_cast<char>(pick() % 254)};
      const std::vector<uint8_t> plain = Bytes(EveryByte(length, static_cast<uint8_t>(length)));
      std::vector<uint8_t> enciphered = plain, deciphered = plain;
      std::string enciphering;
      {
        const ForcedPath scalar(CipherPath::Scalar);
        SequenceRandomSource random({r1, r2});
        enciphering = Critt(enciphered, c.pass, keys_, random, nullptr);
        Decritt(deciphered, c.pass, header, keys_, nullptr);
      }
      for (const CipherPath path : vectorPaths) {
        const ForcedPath way(path);
        std::vector<uint8_t> forward = plain, backward = plain;
        SequenceRandomSource random({r1, r2});
        // The same random starts are given, so both the header and the bytes must match the scalar
        // call.
        ASSERT_EQ(Critt(forward, c.pass, keys_, random, nullptr), enciphering)
            << PathName(path) << " length " << length << " pass " << c.pass;
        ASSERT_EQ(FirstDifference(forward, enciphered), length) << PathName(path) << " length " << length;
        // Deciphering under an arbitrary header must match as well, not only the round trip below.
        Decritt(backward, c.pass, header, keys_, nullptr);
        ASSERT_EQ(FirstDifference(backward, deciphered), length) << PathName(path) << " length " << length;
        Decritt(forward, c.pass, enciphering, keys_, nullptr);
        ASSERT_EQ(FirstDifference(forward, plain), length) << PathName(path) << " length " << length;
      }
    }
  }
}

// Enciphering piece after piece gives the whole call's bytes, header and events, on every
// path, wherever the cuts fall: around the event marks, the switch to the long inputs,
// the vector groups and blocks, the cycle ends and the recorded period (see above).
TEST_F(CoreCipher, PiecesGiveTheWholeCallsBytes) {
  struct Case {
    std::string pass;
    size_t length;
  };
  const std::vector<Case> cases = {
      {"Benchmark-Password", 1},          {"Benchmark-Password", 2},     {"Benchmark-Password", 1003},
      {"Benchmark-Password", 3071},       {"Benchmark-Password", 3072},  {"Benchmark-Password", 16385},
      {"Benchmark-Password", 32258 + 64516 + 1001},                      {"abc", 2 * 64516 + 33},
      {"chiave", 16764 + 2129028 + 1000},
  };
  // Cut sizes, used in turn until the content ends.
  const std::vector<std::vector<size_t>> cuttings = {
      {1},
      {7, 1},
      {1000},
      {1001},
      {1002, 999},
      {31, 32, 33, 64, 65},
      {3071, 1, 3072},
      {4096},
      {16383, 16384, 16385},
      {65536},
      {32257, 2},
      {64515, 1, 64517},
      {1 << 20},
  };
  std::mt19937 pick(13);
  for (const CipherPath path : AvailablePaths()) {
    const ForcedPath way(path);
    SCOPED_TRACE(PathName(path));
    for (const Case& c : cases) {
      const auto r1 = static_cast<uint8_t>(pick() % 255);
      const auto r2 = static_cast<uint8_t>(pick() % 255);
      const std::vector<uint8_t> plain = Bytes(EveryByte(c.length, static_cast<uint8_t>(c.length)));
      std::vector<uint8_t> whole = plain;
      SequenceRandomSource random({r1, r2});
      g_pumps = 0;
      const std::string header = Critt(whole, c.pass, keys_, random, &CountPump);
      const int wholePumps = g_pumps;
      std::vector<std::vector<size_t>> tried = cuttings;
      // And a few random cuttings, small and large pieces mixed.
      for (int k = 0; k < 3; ++k) {
        std::vector<size_t> sizes;
        // Even entries are up to 5000 bytes, odd ones up to 70000.
        for (int j = 0; j < 16; ++j) sizes.push_back(1 + pick() % (j % 2 == 0 ? 5000 : 70000));
        tried.push_back(sizes);
      }
      for (const std::vector<size_t>& sizes : tried) {
        // The cuttings with single bytes only on the shorter contents: byte by byte is slow.
        if (sizes.size() <= 2 && sizes[0] <= 7 && c.length > 200000) continue;
        std::vector<uint8_t> pieces = plain;
        SequenceRandomSource again({r1, r2});
        g_pumps = 0;
        // The stream is told the total length at the start; the pieces must add up to it exactly.
        crypt_detail::CrittStream stream(c.length, c.pass, keys_, again, &CountPump);
        for (size_t done = 0, k = 0; done < c.length; ++k) {
          // Cut sizes repeat in turn, and the last piece is shortened to what remains.
          const size_t n = std::min(sizes[k % sizes.size()], c.length - done);
          stream.Next(std::span<uint8_t>(pieces).subspan(done, n));
          done += n;
        }
        // The header is available only after all bytes have been given.
        ASSERT_EQ(stream.Header(), header) << "pass " << c.pass << " length " << c.length << " first cut " << sizes[0];
        ASSERT_EQ(FirstDifference(pieces, whole), c.length)
            << "pass " << c.pass << " length " << c.length << " first cut " << sizes[0];
        // Pump events fall at the same points wherever the cuts fall.
        EXPECT_EQ(g_pumps, wholePumps) << "length " << c.length << " first cut " << sizes[0];
      }
    }
  }
}

TEST_F(CoreCipher, PiecesAreRefusedPastTheLengthAndTheHeaderBeforeTheEnd) {
  SequenceRandomSource random;
  crypt_detail::CrittStream stream(10, "k", keys_, random, nullptr);
  std::vector<uint8_t> bytes(11, 0x41);
  // An 11-byte piece exceeds the stated length of 10 and raises 5. The later calls show it
  // consumed nothing.
  EXPECT_EQ(RaisedBy([&] { stream.Next(bytes); }), 5);
  EXPECT_EQ(RaisedBy([&] { stream.Next(std::span<uint8_t>(bytes).first(4)); }), 0);
  // Asking for the header after 4 of the 10 bytes raises 5.
  EXPECT_EQ(RaisedBy([&] { (void)stream.Header(); }), 5);
  EXPECT_EQ(RaisedBy([&] { stream.Next(std::span<uint8_t>(bytes).subspan(4, 6)); }), 0);
  EXPECT_EQ(stream.Header().size(), 4u);
  // Any byte past the stated length raises 5.
  EXPECT_EQ(RaisedBy([&] { stream.Next(std::span<uint8_t>(bytes).first(1)); }), 5);
  // The constructor refuses a blank password and a zero length.
  EXPECT_EQ(RaisedBy([&] { crypt_detail::CrittStream blank(10, "  ", keys_, random, nullptr); }), 5);
  EXPECT_EQ(RaisedBy([&] { crypt_detail::CrittStream none(0, "k", keys_, random, nullptr); }), 5);
}

TEST_F(CoreCipher, RandomStartsMoveOnlyTheLastTwoHeaderPositions) {
  const std::vector<uint8_t> plain = Bytes(EveryByte(500));
  std::vector<uint8_t> first = plain, second = plain;
  // Each Critt draws two starts: the first call takes 10 and 20, the second 30 and 40.
  SequenceRandomSource random({10, 20, 30, 40});
  const std::string a = Critt(first, "Password", keys_, random, nullptr);
  const std::string b = Critt(second, "Password", keys_, random, nullptr);
  ASSERT_EQ(a.size(), 4u);
  // The first two header positions agree because only the starts changed; the last two carry the
  // starts and differ.
  EXPECT_EQ(a.substr(0, 2), b.substr(0, 2));
  EXPECT_NE(a.substr(2), b.substr(2));
  EXPECT_NE(first, second);
  // The first two depend on the password and the length.
  std::vector<uint8_t> longer = Bytes(EveryByte(501));
  std::vector<uint8_t> otherPass = plain;
  EXPECT_NE(Critt(longer, "Password", keys_, random, nullptr).substr(0, 2), a.substr(0, 2));
  EXPECT_NE(Critt(otherPass, "Passwort", keys_, random, nullptr).substr(0, 2), a.substr(0, 2));
}

TEST_F(CoreCipher, StartPositionTwoHundredFiftyFourWrapsToZero) {
  std::vector<uint8_t> wrapped = Bytes("abcdef"), zero = wrapped;
  SequenceRandomSource high({254, 254}), low({0, 0});
  // A start of 254 gives the same header and bytes as a start of 0.
  EXPECT_EQ(Critt(wrapped, "k", keys_, high, nullptr), Critt(zero, "k", keys_, low, nullptr));
  EXPECT_EQ(wrapped, zero);
}

TEST_F(CoreCipher, BlankPasswordEnciphersNothing) {
  SequenceRandomSource random;
  for (const std::string pass : {"", " ", "   "}) {
    std::vector<uint8_t> bytes = Bytes("testo");
    // Blank passwords give an empty header and leave the bytes alone. An empty input also gives an
    // empty header, even with a real password.
    EXPECT_EQ(Critt(bytes, pass, keys_, random, nullptr), "");
    EXPECT_EQ(test::Text(bytes), "testo");
  }
  std::vector<uint8_t> none;
  EXPECT_EQ(Critt(none, "k", keys_, random, nullptr), "");
}

TEST_F(CoreCipher, DecrittRefusesBadHeadersAndPasswords) {
  std::vector<uint8_t> bytes = Bytes("abc");
  struct Case {
    std::string pass, header;
    int32_t error;
  };
  // An empty header, or an empty or blank password, raises 13. A header shorter than four raises
  // 5. A position of 254, or 255 in the second place, raises 9.
  const std::vector<Case> cases = {
      {"k", "", 13},
      {"", "\x01\x02\x03\x04", 13},
      {"   ", "\x01\x02\x03\x04", 13},
      {"k", "\x01", 5},
      {"k", "\x01\x02\x03", 5},
      {"k", std::string("\xFE\x02\x03\x04"), 9},
      {"k", std::string("\x01\xFF\x03\x04"), 9},
      {"k", std::string("\x01\x02\xFE\x04"), 9},
      {"k", std::string("\x01\x02\x03\xFE"), 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedBy([&] { Decritt(bytes, c.pass, c.header, keys_, nullptr); }), c.error)
        << "header size " << c.header.size();
    // Each refusal leaves the bytes unchanged.
    EXPECT_EQ(test::Text(bytes), "abc");
  }
  // Only the first four characters of a longer header count.
  EXPECT_EQ(RaisedBy([&] { Decritt(bytes, "k", std::string("\x01\x02\x03\x04\xFF", 5), keys_, nullptr); }), 0);
}

TEST_F(CoreCipher, EventsRunAboutEveryThousandBytes) {
  struct Case {
    size_t length;
    int enciphering, deciphering;
  };
  // Enciphering: after the bytes 1, 1002, 2003, ...; deciphering: after last - 1001, last - 2002, ...
  for (const Case& c : std::vector<Case>{{1, 0, 0},
                                         {2, 1, 0},
                                         {1002, 1, 1},
                                         {1003, 2, 1},
                                         {2003, 2, 2},
                                         {2004, 3, 2},
                                         {20000, 20, 19},
                                         {20021, 20, 20},
                                         {20022, 21, 20}}) {
    // In integer division, for lengths of 2 or more, enciphering gives (length - 2) / 1001 + 1
    // events and deciphering gives (length - 1) / 1001. For 20022 that is 20020 / 1001 + 1 = 21,
    // and 20021 / 1001 = 20.
    std::vector<uint8_t> bytes(c.length, 0x41);
    SequenceRandomSource random;
    g_pumps = 0;
    const std::string header = Critt(bytes, "k", keys_, random, &CountPump);
    EXPECT_EQ(g_pumps, c.enciphering) << c.length;
    g_pumps = 0;
    Decritt(bytes, "k", header, keys_, &CountPump);
    EXPECT_EQ(g_pumps, c.deciphering) << c.length;
    // After the round trip the bytes are all 0x41 again.
    EXPECT_EQ(FirstDifference(bytes, std::vector<uint8_t>(c.length, 0x41)), c.length);
  }
}

}  // namespace
}  // namespace vlm
