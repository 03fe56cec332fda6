#pragma once
// The long path's 64-byte block on wide vector units, chosen at run time by the CPU's
// features (AVX-512 BW); the scalar block stays for every other CPU. The output is the
// scalar block's to the byte. Private workings of the core cipher.
#include <cstdint>

namespace vlm::crypt_detail::wide {

inline constexpr uint32_t kBlock = 64;

// A table of the wheel (254 entries, 256 with padding) widened to 16-bit lanes.
struct alignas(64) WordTable {
  uint16_t words[256] = {};
};

// True when this CPU (and its system) runs the wide block.
[[nodiscard]] bool Available();

// Forward block: for j in 0..63, t += steps[offsets[j]]; bytes[j] += out[t mod 254].
// `t` is below 254; returns t after the block, reduced.
uint32_t ForwardBlock(uint8_t* bytes, const uint8_t* offsets, const WordTable& steps, const WordTable& out,
                      uint32_t t);

// Backward block: for j in 0..63, bytes[63 - j] -= out[t mod 254]; t -= steps[offsets[j]].
// `t` is below 254; returns t after the block, reduced.
uint32_t BackwardBlock(uint8_t* bytes, const uint8_t* offsets, const WordTable& steps, const WordTable& out,
                       uint32_t t);

}  // namespace vlm::crypt_detail::wide
