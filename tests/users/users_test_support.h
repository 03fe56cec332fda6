#pragma once
// What the user store tests share: a scratch store with a fixed clock, deterministic
// random sources for pinned outputs, and a way to craft store files byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "crypt/gen_crypt.h"
#include "support/counting_random_source.h"
#include "support/test_support.h"
#include "users/store_format.h"
#include "users/password_policy.h"
#include "users/users.h"

namespace vlm::test {

// Salts 0, 1, 2, ... continuing from call to call.
inline SaltSource CountingSalt() {
  auto next = std::make_shared<uint8_t>(0);
  return [next](std::span<uint8_t> out) {
    for (uint8_t& b : out) b = (*next)++;
  };
}

// Bytes as lower-case hexadecimal digits, the way digests are published.
inline std::string LowerHex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Few rounds: the tests check what is hashed and compared, not how slowly.
inline constexpr int32_t kTestIterations = 3;

// A store in a fresh folder and a clock that moves only when told.
class StoreTest : public ::testing::Test {
 protected:
  [[nodiscard]] CUsers::Setup MakeSetup() {
    CUsers::Setup setup;
    setup.clock = &clock_;
    setup.storePath = storePath_;
    setup.passwordIterations = kTestIterations;
    setup.historyDepth = kDefaultHistoryDepth;  // not the registry of the machine running the tests
    return setup;
  }
  [[nodiscard]] std::unique_ptr<CUsers> NewUsers() { return std::make_unique<CUsers>(MakeSetup()); }

  [[nodiscard]] std::string StoreBytes() const { return ReadFileBytes(storePath_); }

  TempDir dir_;
  std::string storePath_ = dir_ / "store.bin";
  ManualClock clock_{MakeDate(2024, 3, 15, 10, 30, 0)};
};

// Store files made by hand, with texts enciphered under the product's data key.
class StoreCrafter {
 public:
  StoreCrafter() : codec_(crypt_, ProductConfiguration().dataKey) {}

  // The stored (enciphered, hexadecimal) form of a plain text.
  [[nodiscard]] std::string Stored(const std::string& plain) const {
    std::string stored;
    EXPECT_EQ(codec_.Encode(plain, stored), 0);
    return stored;
  }
  // The plain text of a stored text (empty when it does not decipher).
  [[nodiscard]] std::string Plain(const std::string& stored) const {
    int32_t lErr = 0;
    return codec_.Decode(stored, lErr);
  }

  // A whole store file from its stored texts.
  [[nodiscard]] static std::string Layout(int32_t count, const std::string& accounts, int32_t oldCount,
                                          const std::string& history, const std::string& active) {
    std::string bytes = Int32(count) + Int32(static_cast<int32_t>(accounts.size())) + accounts;
    bytes += Int32(oldCount) + Int32(static_cast<int32_t>(history.size())) + history;
    bytes += Int32(static_cast<int32_t>(active.size())) + active;
    return bytes;
  }
  // A whole store file from plain texts.
  [[nodiscard]] std::string Store(int32_t count, const std::string& accounts, int32_t oldCount,
                                  const std::string& history, const std::string& active) const {
    return Layout(count, Stored(accounts), oldCount, Stored(history), Stored(active));
  }

  [[nodiscard]] static std::string Int32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
  }
  [[nodiscard]] static int32_t Int32At(const std::string& bytes, size_t offset) {
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) u |= uint32_t{static_cast<uint8_t>(bytes.at(offset + i))} << (8 * i);
    return static_cast<int32_t>(u);
  }

 private:
  CGenCrypt crypt_{ProductConfiguration()};
  users_detail::StoreCodec codec_;
};

// One plain account record as the store writes it.
inline std::string AccountLine(const std::string& user, const std::string& pass, const std::string& numbers,
                               const std::string& lastLogin, const std::string& lastPass) {
  return user + "\x01" + pass + "\x01" + numbers + "\x01" + lastLogin + "\x01" + lastPass + "\r";
}

}  // namespace vlm::test
