// The long path's block on AVX-512 BW. The KeyC position is a running sum of table
// look-ups, so 32 bytes at a time: look the steps up (four two-table permutes of 16-bit
// lanes cover the 256 entries), sum them as a prefix sum, reduce modulo 254, look the
// key bytes up the same way, and add them to the bytes.
#include "crypt/core_cipher_wide.h"

// Not in the Windows build: its compiler keeps the stack 16-byte aligned but may spill
// 64-byte vectors there with aligned moves, so the scalar blocks serve there.
#if defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#define VLM_WIDE_X86 1
// The compiler's own intrinsics start some results from an "undefined" vector that it
// then reports as used uninitialized.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace vlm::crypt_detail::wide {

#ifdef VLM_WIDE_X86
namespace {

#define VLM_WIDE_TARGET __attribute__((target("avx512f,avx512bw")))

constexpr int kLanes = 32;
constexpr uint16_t kWheel = 254;
// The backward sums run this many whole turns up, so they stay positive while falling.
constexpr uint16_t kTurnsUp = kWheel * (kLanes + 1);

struct Tables {
  __m512i part[8];
};

VLM_WIDE_TARGET inline Tables Load(const WordTable& table) {
  Tables loaded;
  for (int i = 0; i < 8; ++i) loaded.part[i] = _mm512_load_si512(table.words + kLanes * i);
  return loaded;
}

// table[index] in each lane, index 0..255.
VLM_WIDE_TARGET inline __m512i Lookup(const Tables& table, __m512i index) {
  const __m512i a = _mm512_permutex2var_epi16(table.part[0], index, table.part[1]);
  const __m512i b = _mm512_permutex2var_epi16(table.part[2], index, table.part[3]);
  const __m512i c = _mm512_permutex2var_epi16(table.part[4], index, table.part[5]);
  const __m512i d = _mm512_permutex2var_epi16(table.part[6], index, table.part[7]);
  const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(64));
  const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(128));
  const __m512i low = _mm512_mask_blend_epi16(bit6, a, b);
  const __m512i high = _mm512_mask_blend_epi16(bit6, c, d);
  return _mm512_mask_blend_epi16(bit7, low, high);
}

// Sums of lanes 0..i in lane i (all below 65536 here): within each 128-bit quarter by
// shifts, then each quarter adds the totals of the quarters below it.
VLM_WIDE_TARGET inline __m512i PrefixSum(__m512i x) {
  x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 2));
  x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 4));
  x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 8));
  // The quarter's total (its last lane) in all its lanes.
  const __m512i total = _mm512_shuffle_epi32(_mm512_shufflehi_epi16(x, 0xFF), _MM_PERM_DDDD);
  const __m512i zero = _mm512_setzero_si512();
  __m512i below = _mm512_alignr_epi64(total, zero, 6);            // the quarter below
  below = _mm512_add_epi16(below, _mm512_alignr_epi64(below, zero, 6));  // and the one below that
  below = _mm512_add_epi16(below, _mm512_alignr_epi64(below, zero, 4));  // and the two below those
  return _mm512_add_epi16(x, below);
}

// x mod 254 for x below 16384: the quotient from a multiplication is exact or one short.
VLM_WIDE_TARGET inline __m512i Mod254(__m512i x) {
  const __m512i quotient = _mm512_mulhi_epu16(x, _mm512_set1_epi16(258));
  const __m512i rest = _mm512_sub_epi16(x, _mm512_mullo_epi16(quotient, _mm512_set1_epi16(kWheel)));
  return _mm512_min_epu16(rest, _mm512_sub_epi16(rest, _mm512_set1_epi16(kWheel)));
}

VLM_WIDE_TARGET inline __m512i LastLane(__m512i x) {
  return _mm512_permutexvar_epi16(_mm512_set1_epi16(kLanes - 1), x);
}

// The low bytes of the lanes.
VLM_WIDE_TARGET inline __m256i Narrow(__m512i x) { return _mm512_cvtepi16_epi8(x); }

VLM_WIDE_TARGET inline uint32_t FirstLane(__m512i x) {
  alignas(64) uint16_t lanes[kLanes];
  _mm512_store_si512(lanes, x);
  return lanes[0];
}

VLM_WIDE_TARGET inline __m512i Widen(const uint8_t* bytes) {
  return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)));
}

VLM_WIDE_TARGET uint32_t Forward(uint8_t* bytes, const uint8_t* offsets, const WordTable& steps, const WordTable& out,
                                 uint32_t t) {
  const Tables stepTable = Load(steps);
  const Tables outTable = Load(out);
  __m512i position = _mm512_set1_epi16(static_cast<int16_t>(t));
  for (int half = 0; half < 2; ++half) {
    const __m512i step = Lookup(stepTable, Widen(offsets + kLanes * half));
    const __m512i reduced = Mod254(_mm512_add_epi16(PrefixSum(step), position));
    const __m256i key = Narrow(Lookup(outTable, reduced));
    auto* target = reinterpret_cast<__m256i*>(bytes + kLanes * half);
    _mm256_storeu_si256(target, _mm256_add_epi8(_mm256_loadu_si256(target), key));
    position = LastLane(reduced);
  }
  return FirstLane(position);
}

VLM_WIDE_TARGET uint32_t Backward(uint8_t* bytes, const uint8_t* offsets, const WordTable& steps, const WordTable& out,
                                  uint32_t t) {
  const Tables stepTable = Load(steps);
  const Tables outTable = Load(out);
  alignas(64) uint16_t reverse[kLanes];
  for (int i = 0; i < kLanes; ++i) reverse[i] = static_cast<uint16_t>(kLanes - 1 - i);
  const __m512i reversed = _mm512_load_si512(reverse);
  __m512i position = _mm512_set1_epi16(static_cast<int16_t>(t));
  for (int half = 0; half < 2; ++half) {
    const __m512i step = Lookup(stepTable, Widen(offsets + kLanes * half));
    const __m512i sums = PrefixSum(step);
    const __m512i up = _mm512_add_epi16(position, _mm512_set1_epi16(static_cast<int16_t>(kTurnsUp)));
    // Lane j holds the position before step j: the steps before it taken back.
    const __m512i before = Mod254(_mm512_add_epi16(_mm512_sub_epi16(up, sums), step));
    // Lane j belongs to byte 63 - j: the upper half of the bytes first, lanes reversed.
    const __m256i key = Narrow(_mm512_permutexvar_epi16(reversed, Lookup(outTable, before)));
    auto* target = reinterpret_cast<__m256i*>(bytes + kLanes * (1 - half));
    _mm256_storeu_si256(target, _mm256_sub_epi8(_mm256_loadu_si256(target), key));
    position = LastLane(Mod254(_mm512_sub_epi16(up, sums)));
  }
  return FirstLane(position);
}

}  // namespace

bool Available() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  }();
  return available;
}

uint32_t ForwardBlock(uint8_t* bytes, const uint8_t* offsets, const WordTable& steps, const WordTable& out,
                      uint32_t t) {
  return Forward(bytes, offsets, steps, out, t);
}

uint32_t BackwardBlock(uint8_t* bytes, const uint8_t* offsets, const WordTable& steps, const WordTable& out,
                       uint32_t t) {
  return Backward(bytes, offsets, steps, out, t);
}

#else

bool Available() { return false; }
uint32_t ForwardBlock(uint8_t*, const uint8_t*, const WordTable&, const WordTable&, uint32_t t) { return t; }
uint32_t BackwardBlock(uint8_t*, const uint8_t*, const WordTable&, const WordTable&, uint32_t t) { return t; }

#endif

}  // namespace vlm::crypt_detail::wide
