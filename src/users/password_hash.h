#pragma once
// Salted, slow password hashes: PBKDF2-HMAC-SHA256 with a random salt per password, kept
// as the text "$p5$<iterations>$<salt hex>$<hash hex>" (16-byte salt, 16-byte hash, upper
// case hexadecimal digits). The store keeps these texts where a password would stand.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vlm {

// PBKDF2 rounds of a newly hashed password. A setting of the product: FindPass verifies
// every account in turn, so it is chosen to keep that well under a second for 150
// accounts; the count is stored with each hash, so a changed value reads old hashes.
inline constexpr int32_t kPasswordIterations = 2000;

// Fills its argument with random bytes.
using SaltSource = std::function<void(std::span<uint8_t>)>;

// Random bytes from the system's entropy source.
void SystemSalt(std::span<uint8_t> out);

// The hash text of `password` with a salt from `salt` (SystemSalt when empty).
[[nodiscard]] std::string HashPasswordText(const std::string& password, int32_t iterations,
                                           const SaltSource& salt = {});

// True when `hashText` is a well-formed hash text and `password` produces it. A malformed
// text (a password kept in the clear included) never verifies.
[[nodiscard]] bool VerifyPasswordText(const std::string& password, const std::string& hashText);

// True when `text` has the shape of a hash text.
[[nodiscard]] bool IsPasswordHashText(const std::string& text);

}  // namespace vlm
