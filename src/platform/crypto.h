#pragma once
// The system's cryptography: the key derivation for password hashes, SHA-256 and random
// bytes. Windows: bcrypt.dll (BCryptDeriveKeyPBKDF2, BCrypt hashes, BCryptGenRandom);
// POSIX: OpenSSL's libcrypto.
#include <array>
#include <cstdint>
#include <span>

namespace vlm::platform {

using Sha256Digest = std::array<uint8_t, 32>;

// PBKDF2-HMAC-SHA256 of `password` and `salt` with `iterations` rounds (at least 1),
// filling `out`. 0, 5 for arguments the system refuses, or the system's failure as 5.
[[nodiscard]] int32_t Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                       uint32_t iterations, std::span<uint8_t> out);

// SHA-256 of `data`. 0 or 5.
[[nodiscard]] int32_t Sha256(std::span<const uint8_t> data, Sha256Digest& digest);

// Fills `out` from the system's cryptographic random source. 0 or 5.
[[nodiscard]] int32_t RandomBytes(std::span<uint8_t> out);

}  // namespace vlm::platform
