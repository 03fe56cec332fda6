#pragma once
// The long path's kernels on the vector unit, chosen at run time by the CPU's features
// (AVX-512 BW); the scalar blocks stay for every other CPU. Their output is the scalar
// blocks' to the byte. Private workings of the core cipher.
#include <cstddef>
#include <cstdint>

namespace vlm::crypt_detail::wide {

// A table of the wheel (254 entries, 256 with padding) widened to 16-bit lanes.
struct alignas(64) WordTable {
  uint16_t words[256] = {};
};

// The password wheel h, the KeyA wheel u and the running KeyA offset o.
struct OffsetState {
  uint32_t h = 0, u = 0, o = 0;
};

// The tables the offsets are made from: the u step by h and the KeyA step by u.
struct OffsetTables {
  WordTable incU;
  WordTable keyA;
};

struct Kernels {
  // For j in 0..n-1: t = (t + steps[offsets[j]]) mod 254; bytes[j] += out[t], and
  // record[j] = t unless `record` is null. `t` is below 254; returns the last t.
  uint32_t (*forward)(uint8_t* bytes, const uint8_t* offsets, size_t n, const WordTable& steps, const WordTable& out,
                      uint32_t t, uint8_t* record);
  // For b from n-1 down to 0: bytes[b] -= out[t], record[b] = t unless `record` is null;
  // t = (t - steps[offsets[b]]) mod 254. `t` is below 254; returns the last t.
  uint32_t (*backward)(uint8_t* bytes, const uint8_t* offsets, size_t n, const WordTable& steps, const WordTable& out,
                       uint32_t t, uint8_t* record);
  // For j in 0..n-1: bytes[j] += out[record[j]] (add) or -= (subtract).
  void (*replayAdd)(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out);
  void (*replaySubtract)(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out);
  // For i in 0..n-1: h = (h + 1) mod 254; u = (u + incU[h]) mod 254;
  // o = (o + keyA[u]) mod 254; offsets[i] = o.
  void (*offsetsForward)(uint8_t* offsets, size_t n, const OffsetTables& tables, OffsetState& state);
  // For i in 0..n-1: end[-1 - i] = o; o = (o + keyA[u]) mod 254;
  // u = (u - incU[h]) mod 254; h = (h - 1) mod 254.
  void (*offsetsBackward)(uint8_t* end, size_t n, const OffsetTables& tables, OffsetState& state);
};

// The kernels of each vector unit, or null where this CPU (or build) lacks it.
[[nodiscard]] const Kernels* Avx512Kernels();

}  // namespace vlm::crypt_detail::wide
