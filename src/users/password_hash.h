#pragma once
// Salted, slow password hashes: PBKDF2-HMAC-SHA256 from the system (platform/crypto.h)
// with a random salt, kept as the text
//
//   "$p6$<rounds>$<salt>$<digest>"
//
// salt and digest in the 64-character alphabet "./0-9A-Za-z" without padding: 12 salt
// bytes (16 characters) and a digest of 16 bytes (22 characters) for an account, 9 bytes
// (12 characters) for a history entry, which only has to tell a reused password apart.
// The rounds are read from each text, so texts of any round count keep verifying; texts
// of the earlier form "$p5$<rounds>$<32 hex digits salt>$<32 hex digits hash>" still
// verify. The store keeps these texts where a password would stand; any other text is a
// password as an older program of the product stored it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

namespace vlm {

// PBKDF2 rounds of a newly hashed password: a new hash costs at least 50 ms on the
// machines the product runs on (bench/users_bench.cpp measures it).
inline constexpr int32_t kPasswordIterations = 120000;

// Bytes of a salt and of the digest an account and a history entry keep.
inline constexpr size_t kSaltBytes = 12;
inline constexpr size_t kAccountDigestBytes = 16;
inline constexpr size_t kHistoryDigestBytes = 9;

// Fills its argument with random bytes.
using SaltSource = std::function<void(std::span<uint8_t>)>;

// Random bytes from the system's cryptographic source.
void SystemSalt(std::span<uint8_t> out);

// The hash text of `password` with a salt from `salt` (SystemSalt when empty), with a
// digest of `digestBytes` (kAccountDigestBytes or kHistoryDigestBytes).
[[nodiscard]] std::string HashPasswordText(const std::string& password, int32_t iterations,
                                           const SaltSource& salt = {}, size_t digestBytes = kAccountDigestBytes);

// The history form of `password` under the rounds and salt of `sameSaltAs`, a history
// hash text of the same user: one derivation then checks a password against all of them.
[[nodiscard]] std::string HashPasswordTextLike(const std::string& password, const std::string& sameSaltAs);

// A hash text of an account with `iterations` rounds that no password matches: verifying
// a password against it costs what a real account's does, for a name that is no account.
[[nodiscard]] const std::string& DecoyHashText(int32_t iterations);

// True when `password` is the one `stored` stands for. A text in hash form verifies by
// its hash; any other text is a password kept as given by an older program of the
// product and verifies by exact comparison, so its users are never locked out.
[[nodiscard]] bool VerifyPasswordText(const std::string& password, const std::string& stored);

// True when `text` has the shape of a hash text (either form).
[[nodiscard]] bool IsPasswordHashText(const std::string& text);

// True when `stored` is a hash text of the current form with at least `iterations`
// rounds: nothing to renew.
[[nodiscard]] bool IsCurrentPasswordHash(const std::string& stored, int32_t iterations);

// "$p6$<rounds>$<salt>$" of a current hash text: the part that history entries hashed
// alike share; empty for any other text.
[[nodiscard]] std::string HashTextSaltPart(const std::string& stored);

// Checks passwords against many hash texts, deriving once per distinct rounds, salt and
// digest length.
class PasswordMatcher {
 public:
  explicit PasswordMatcher(std::string password) : password_(std::move(password)) {}
  [[nodiscard]] bool Matches(const std::string& stored);

 private:
  std::string password_;
  std::string lastKey_;
  std::string lastDigest_;
};

}  // namespace vlm
