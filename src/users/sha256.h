#pragma once
// SHA-256 and the PBKDF2-HMAC-SHA256 key derivation, written here so that the product
// needs no outside library for its password hashes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vlm::users_detail {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256() noexcept;
  void Update(std::span<const uint8_t> data) noexcept;
  [[nodiscard]] Sha256Digest Finish() noexcept;

 private:
  friend class HmacSha256;
  void Compress(const uint8_t* block) noexcept;

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  uint64_t length_ = 0;  // bytes hashed so far
};

[[nodiscard]] Sha256Digest Sha256Of(std::span<const uint8_t> data) noexcept;

// `length` bytes derived from `password` and `salt` with `iterations` rounds (at least 1).
[[nodiscard]] std::vector<uint8_t> Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                                    uint32_t iterations, size_t length);

}  // namespace vlm::users_detail
