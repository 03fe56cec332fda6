// The long path's kernels on AVX2: the same running sums as on AVX-512, eight bytes at
// a time in 32-bit lanes, the look-ups gathered from the tables. The last few bytes of a
// call (fewer than eight) take the scalar steps. Only when forced: the gathers make them
// slower than the scalar path (see BestPath in core_cipher.cpp).
#include "crypt/core_cipher_wide.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VLM_AVX2_X86 1
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace vlm::crypt_detail::wide {

#ifdef VLM_AVX2_X86
namespace {

#define VLM_TARGET __attribute__((target("avx2"), always_inline)) inline
#define VLM_KERNEL __attribute__((target("avx2")))

constexpr int kLanes = 8;
constexpr uint32_t kWheel = 254;
constexpr int kTurnsUp = static_cast<int>(kWheel) * kLanes;

uint32_t AddW(uint32_t a, uint32_t b) { return a + b >= kWheel ? a + b - kWheel : a + b; }
uint32_t SubW(uint32_t a, uint32_t b) { return a >= b ? a - b : a + kWheel - b; }

// table[index] in each lane: the 16-bit entry read as the low half of a 32-bit gather
// (the padding keeps the read inside the table).
VLM_TARGET __m256i Lookup(const WordTable& table, __m256i index) {
  const __m256i wide = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table.words), index, 2);
  return _mm256_and_si256(wide, _mm256_set1_epi32(0xFFFF));
}

VLM_TARGET __m256i PrefixSum(__m256i x) {
  x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
  x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
  // The lower half's total added to the upper half.
  const __m256i total = _mm256_shuffle_epi32(x, 0xFF);
  return _mm256_add_epi32(x, _mm256_permute2x128_si256(total, total, 0x08));
}

VLM_TARGET __m256i SuffixSum(__m256i x) {
  x = _mm256_add_epi32(x, _mm256_srli_si256(x, 4));
  x = _mm256_add_epi32(x, _mm256_srli_si256(x, 8));
  const __m256i total = _mm256_shuffle_epi32(x, 0x00);
  return _mm256_add_epi32(x, _mm256_permute2x128_si256(total, total, 0x81));
}

// x mod 254 for x below 16384 (in the low 16 bits of the lanes; the upper are 0).
VLM_TARGET __m256i Mod254(__m256i x) {
  const __m256i quotient = _mm256_mulhi_epu16(x, _mm256_set1_epi32(258));
  const __m256i rest = _mm256_sub_epi32(x, _mm256_mullo_epi16(quotient, _mm256_set1_epi32(kWheel)));
  return _mm256_min_epu32(rest, _mm256_sub_epi32(rest, _mm256_set1_epi32(kWheel)));
}

VLM_TARGET __m256i Reduce(__m256i x) { return _mm256_min_epu32(x, _mm256_sub_epi32(x, _mm256_set1_epi32(kWheel))); }
VLM_TARGET __m256i AddMod(__m256i a, __m256i b) { return Reduce(_mm256_add_epi32(a, b)); }
VLM_TARGET __m256i SubMod(__m256i a, __m256i b) {
  return Reduce(_mm256_sub_epi32(_mm256_add_epi32(a, _mm256_set1_epi32(kWheel)), b));
}

VLM_TARGET __m256i Broadcast(__m256i x, int lane) { return _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(lane)); }

VLM_TARGET uint32_t FirstLane(__m256i x) { return static_cast<uint32_t>(_mm256_cvtsi256_si32(x)); }

VLM_TARGET __m256i Widen(const uint8_t* bytes) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
}

// The low bytes of the lanes, in order, as the low eight bytes.
VLM_TARGET __m128i Narrow(__m256i x) {
  const __m256i gathered =
      _mm256_shuffle_epi8(x, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  return _mm_unpacklo_epi32(_mm256_castsi256_si128(gathered), _mm256_extracti128_si256(gathered, 1));
}

VLM_TARGET void StoreEight(uint8_t* target, __m128i x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(target), x); }

template <bool kAdd>
VLM_TARGET void Apply(uint8_t* bytes, __m256i key) {
  const __m128i data = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  const __m128i narrow = Narrow(key);
  StoreEight(bytes, kAdd ? _mm_add_epi8(data, narrow) : _mm_sub_epi8(data, narrow));
}

VLM_TARGET __m256i Iota() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

VLM_KERNEL uint32_t Forward(uint8_t* bytes, const uint8_t* offsets, size_t n, const WordTable& steps,
                            const WordTable& out, uint32_t t, uint8_t* record) {
  __m256i position = _mm256_set1_epi32(static_cast<int>(t));
  size_t done = 0;
  for (; done + kLanes <= n; done += kLanes) {
    const __m256i sums = PrefixSum(Lookup(steps, Widen(offsets + done)));
    const __m256i reduced = Mod254(_mm256_add_epi32(sums, position));
    Apply<true>(bytes + done, Lookup(out, reduced));
    if (record != nullptr) StoreEight(record + done, Narrow(reduced));
    position = Broadcast(reduced, kLanes - 1);
  }
  t = FirstLane(position);
  for (; done < n; ++done) {
    t = AddW(t, steps.words[offsets[done]]);
    bytes[done] = static_cast<uint8_t>(bytes[done] + out.words[t]);
    if (record != nullptr) record[done] = static_cast<uint8_t>(t);
  }
  return t;
}

VLM_KERNEL uint32_t Backward(uint8_t* bytes, const uint8_t* offsets, size_t n, const WordTable& steps,
                             const WordTable& out, uint32_t t, uint8_t* record) {
  const __m256i up = _mm256_set1_epi32(kTurnsUp);
  __m256i position = _mm256_set1_epi32(static_cast<int>(t));
  size_t top = n;
  for (; top >= kLanes; top -= kLanes) {
    const size_t at = top - kLanes;
    const __m256i step = Lookup(steps, Widen(offsets + at));
    const __m256i sums = SuffixSum(step);
    const __m256i before = Mod254(_mm256_sub_epi32(_mm256_add_epi32(position, up), _mm256_sub_epi32(sums, step)));
    Apply<false>(bytes + at, Lookup(out, before));
    if (record != nullptr) StoreEight(record + at, Narrow(before));
    position = SubMod(position, Mod254(Broadcast(sums, 0)));
  }
  t = FirstLane(position);
  while (top-- > 0) {
    bytes[top] = static_cast<uint8_t>(bytes[top] - out.words[t]);
    if (record != nullptr) record[top] = static_cast<uint8_t>(t);
    t = SubW(t, steps.words[offsets[top]]);
  }
  return t;
}

// One look-up a byte with nothing to sum: gathering eight at a time is slower here than
// the plain loads. Deciphering (subtracting) runs from the top down like the calls that
// bring its bytes, so that the memory is read in one direction.
void ReplayScalar(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out, bool add) {
  if (add) {
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + out.words[record[i]]);
    return;
  }
  for (size_t i = n; i-- > 0;) bytes[i] = static_cast<uint8_t>(bytes[i] - out.words[record[i]]);
}

void ReplayAdd(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out) {
  ReplayScalar(bytes, record, n, out, true);
}

void ReplaySubtract(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out) {
  ReplayScalar(bytes, record, n, out, false);
}

VLM_KERNEL void OffsetsForward(uint8_t* offsets, size_t n, const OffsetTables& tables, OffsetState& state) {
  const __m256i lanes = _mm256_set1_epi32(kLanes);
  __m256i h = Reduce(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(state.h + 1)), Iota()));
  __m256i u = _mm256_set1_epi32(static_cast<int>(state.u));
  __m256i o = _mm256_set1_epi32(static_cast<int>(state.o));
  size_t done = 0;
  for (; done + kLanes <= n; done += kLanes) {
    const __m256i uNow = Mod254(_mm256_add_epi32(PrefixSum(Lookup(tables.incU, h)), u));
    const __m256i oNow = Mod254(_mm256_add_epi32(PrefixSum(Lookup(tables.keyA, uNow)), o));
    StoreEight(offsets + done, Narrow(oNow));
    h = Reduce(_mm256_add_epi32(h, lanes));
    u = Broadcast(uNow, kLanes - 1);
    o = Broadcast(oNow, kLanes - 1);
  }
  // h is one ahead of the last byte done.
  uint32_t hs = SubW(FirstLane(h), 1), us = FirstLane(u), os = FirstLane(o);
  for (; done < n; ++done) {
    hs = AddW(hs, 1);
    us = AddW(us, tables.incU.words[hs]);
    os = AddW(os, tables.keyA.words[us]);
    offsets[done] = static_cast<uint8_t>(os);
  }
  state = {hs, us, os};
}

VLM_KERNEL void OffsetsBackward(uint8_t* end, size_t n, const OffsetTables& tables, OffsetState& state) {
  const __m256i up = _mm256_set1_epi32(kTurnsUp);
  const __m256i wheel = _mm256_set1_epi32(kWheel);
  const __m256i lanes = _mm256_set1_epi32(kLanes);
  // Lane j is the j-th offset made, stored at end[-1 - j]: the lanes go in reversed.
  const __m256i reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  __m256i h = Reduce(_mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(state.h)), wheel), Iota()));
  __m256i u = _mm256_set1_epi32(static_cast<int>(state.u));
  __m256i o = _mm256_set1_epi32(static_cast<int>(state.o));
  size_t done = 0;
  for (; done + kLanes <= n; done += kLanes) {
    const __m256i uStep = Lookup(tables.incU, h);
    const __m256i uSums = PrefixSum(uStep);
    const __m256i uNow = Mod254(_mm256_sub_epi32(_mm256_add_epi32(u, up), _mm256_sub_epi32(uSums, uStep)));
    const __m256i oStep = Lookup(tables.keyA, uNow);
    const __m256i oSums = PrefixSum(oStep);
    const __m256i oNow = Mod254(_mm256_add_epi32(o, _mm256_sub_epi32(oSums, oStep)));
    StoreEight(end - done - kLanes, Narrow(_mm256_permutevar8x32_epi32(oNow, reversed)));
    h = Reduce(_mm256_sub_epi32(_mm256_add_epi32(h, wheel), lanes));
    u = SubMod(u, Mod254(Broadcast(uSums, kLanes - 1)));
    o = AddMod(o, Mod254(Broadcast(oSums, kLanes - 1)));
  }
  // h is the wheel position of the next byte.
  uint32_t hs = FirstLane(h), us = FirstLane(u), os = FirstLane(o);
  for (; done < n; ++done) {
    end[-1 - static_cast<ptrdiff_t>(done)] = static_cast<uint8_t>(os);
    os = AddW(os, tables.keyA.words[us]);
    us = SubW(us, tables.incU.words[hs]);
    hs = hs == 0 ? kWheel - 1 : hs - 1;
  }
  state = {hs, us, os};
}

}  // namespace

const Kernels* Avx2Kernels() {
  static const Kernels kernels{Forward, Backward, ReplayAdd, ReplaySubtract, OffsetsForward, OffsetsBackward};
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
  }();
  return available ? &kernels : nullptr;
}

#else

const Kernels* Avx2Kernels() { return nullptr; }

#endif

}  // namespace vlm::crypt_detail::wide
