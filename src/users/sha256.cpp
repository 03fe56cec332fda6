/*
 * Computes SHA-256 digests and PBKDF2-HMAC-SHA256 keys. Sha256 gathers input in a 64-byte buffer,
 * runs Compress on each full block and pads the message in Finish. Finish changes the state, so
 * each object yields one digest. HmacSha256 keeps two Sha256 objects already fed with the padded
 * key and copies them for each message. Pbkdf2HmacSha256 chains those MACs into the derived bytes.
 */
#include "users/sha256.h"

#include <algorithm>
#include <cstring>

namespace vlm::users_detail {

namespace {
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie in 1..31, since a shift by 32 is undefined; the callers here use 2..25.
constexpr uint32_t Rotr(uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

// Most significant byte first: bytes 01 02 03 04 give 0x01020304.
uint32_t LoadBigEndian(const uint8_t* p) noexcept {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void StoreBigEndian(uint32_t v, uint8_t* p) noexcept {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
}  // namespace

Sha256::Sha256() noexcept : state_(kInitialState) {}

void Sha256::Compress(const uint8_t* block) noexcept {
  std::array<uint32_t, 64> w{};
  // Builds the 64-word schedule: 16 words read from the block and 48 derived from earlier ones.
  for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the block's result to the old state chains the blocks; unsigned sums wrap mod 2^32.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::Update(std::span<const uint8_t> data) noexcept {
  if (data.empty()) return;  // an empty span may have no data pointer at all
  // length_ counts every byte so far, so its remainder by 64 is the number of bytes waiting in the
  // buffer: after 70 bytes, 6 wait.
  size_t used = static_cast<size_t>(length_ % 64);
  length_ += data.size();
  size_t pos = 0;
  if (used != 0) {
    const size_t take = std::min(data.size(), 64 - used);
    std::memcpy(buffer_.data() + used, data.data(), take);
    pos = take;
    used += take;
    // Still short of a block, so the bytes wait for the next call.
    if (used < 64) return;
    Compress(buffer_.data());
  }
  // Whole blocks are compressed straight from the input. The rest, fewer than 64 bytes, goes to
  // the buffer.
  for (; pos + 64 <= data.size(); pos += 64) Compress(data.data() + pos);
  if (pos < data.size()) std::memcpy(buffer_.data(), data.data() + pos, data.size() - pos);
}

Sha256Digest Sha256::Finish() noexcept {
  // Taken before padding, because padding goes through Update and adds to length_.
  const uint64_t bits = length_ * 8;
  const uint8_t one = 0x80;
  Update(std::span(&one, 1));
  const uint8_t zero = 0;
  while (length_ % 64 != 56) Update(std::span(&zero, 1));
  std::array<uint8_t, 8> tail{};
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Update(tail);
  Sha256Digest digest{};
  for (int i = 0; i < 8; ++i) StoreBigEndian(state_[i], digest.data() + 4 * i);
  return digest;
}

Sha256Digest Sha256Of(std::span<const uint8_t> data) noexcept {
  Sha256 sha;
  sha.Update(data);
  return sha.Finish();
}

// HMAC with the key's inner and outer states computed once: each further message costs
// two compressions, which is what keeps PBKDF2's rounds cheap enough to be many.
class HmacSha256 {
 public:
  // A key longer than a block is replaced by its 32-byte digest; any shorter key is zero-padded to
  // 64 bytes.
  explicit HmacSha256(std::span<const uint8_t> key) noexcept {
    std::array<uint8_t, 64> block{};
    if (key.size() > block.size()) {
      const Sha256Digest hashed = Sha256Of(key);
      std::copy(hashed.begin(), hashed.end(), block.begin());
    } else {
      std::copy(key.begin(), key.end(), block.begin());
    }
    std::array<uint8_t, 64> pad{};
    for (size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x36;
    inner_.Update(pad);
    for (size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x5c;
    outer_.Update(pad);
  }

  [[nodiscard]] Sha256Digest Mac(std::span<const uint8_t> a, std::span<const uint8_t> b = {}) const noexcept {
    // Works on copies, so the keyed states stay unchanged and one object serves every call. a and
    // b are hashed as one message; b is empty by default.
    Sha256 inner = inner_;
    inner.Update(a);
    inner.Update(b);
    const Sha256Digest innerDigest = inner.Finish();
    Sha256 outer = outer_;
    outer.Update(innerDigest);
    return outer.Finish();
  }

 private:
  Sha256 inner_;
  Sha256 outer_;
};

std::vector<uint8_t> Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                      uint32_t iterations, size_t length) {
  const HmacSha256 prf(password);
  std::vector<uint8_t> out;
  out.reserve(length);
  // Each block gives 32 bytes and is numbered from 1, big-endian, after the salt. A length of 40
  // takes two blocks, the second cut to 8 bytes.
  for (uint32_t blockIndex = 1; out.size() < length; ++blockIndex) {
    std::array<uint8_t, 4> counter{};
    StoreBigEndian(blockIndex, counter.data());
    Sha256Digest u = prf.Mac(salt, counter);
    Sha256Digest t = u;
    // An iteration count of 0 acts like 1, as this loop then never runs.
    for (uint32_t round = 1; round < iterations; ++round) {
      u = prf.Mac(u);
      for (size_t i = 0; i < t.size(); ++i) t[i] ^= u[i];
    }
    const size_t take = std::min(t.size(), length - out.size());
    out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return out;
}

}  // namespace vlm::users_detail
