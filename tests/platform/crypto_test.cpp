// The system's cryptography against published values: SHA-256, PBKDF2-HMAC-SHA256 and
// the random source.
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vlm::platform {
namespace {

// Copies the characters as bytes with no terminator, so an empty text gives empty input.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The bytes that published hexadecimal digits stand for.
std::vector<uint8_t> Published(const std::string& hex) {
  // Reads two hexadecimal digits at a time in base 16. A lone trailing digit is dropped, because
  // the loop needs both digits of a pair.
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The message of 1000 characters spans many input blocks, and the empty message has no data at
// all.
TEST(PlatformCrypto, Sha256MatchesPublishedDigests) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& [message, digest] : cases) {
    // The digest is zeroed first, so bytes the call fails to write show up as a mismatch.
    Sha256Digest out{};
    ASSERT_EQ(Sha256(Bytes(message), out), 0);
    // The size is streamed rather than the message, which keeps the failure text short for the
    // long input.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), Published(digest)) << message.size();
  }
}

TEST(PlatformCrypto, Pbkdf2MatchesPublishedValues) {
  struct Case {
    std::string password, salt;
    uint32_t iterations;
    size_t length;
    const char* derived;
  };
  const std::vector<Case> cases = {
      {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      // A password longer than the block is hashed first; 40 bytes span two blocks.
      {std::string(100, 'k'), "NaCl", 3, 40,
       "c59d6ebf62a532411bd5d636667cdf91ccdf6ccb1049fc1e6df8601b0c8c8595e1e213e2eeabb4c3"},
      // An empty password, as a store may hold one.
      {"", "salt", 2, 9, nullptr},
  };
  for (const Case& c : cases) {
    // The size of the output vector alone sets how many bytes are derived, from 9 up to 64 here.
    std::vector<uint8_t> out(c.length);
    ASSERT_EQ(Pbkdf2HmacSha256(Bytes(c.password), Bytes(c.salt), c.iterations, out), 0) << c.password.size();
    // A null expected value means the case only has to succeed, as with the empty password.
    if (c.derived != nullptr) {
      EXPECT_EQ(out, Published(c.derived));
    }
  }
  std::vector<uint8_t> out(16);
  // Zero iterations are refused with code 5 rather than returning unworked output.
  EXPECT_EQ(Pbkdf2HmacSha256(Bytes("x"), Bytes("salt"), 0, out), 5);
}

TEST(PlatformCrypto, RandomBytesDiffer) {
  // Twenty draws of 12 bytes go into a set; any repeat would leave fewer than 20 elements.
  std::set<std::vector<uint8_t>> seen;
  for (int i = 0; i < 20; ++i) {
    std::vector<uint8_t> out(12);
    ASSERT_EQ(RandomBytes(out), 0);
    seen.insert(out);
  }
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
}  // namespace vlm::platform
