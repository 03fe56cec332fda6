// The long path's kernels on AVX-512 BW. The positions are running sums of table
// look-ups, so 32 bytes at a time: look the steps up (four two-table permutes of 16-bit
// lanes cover the 256 entries), sum them as a prefix sum, reduce modulo 254 and look the
// next table up the same way. The tables stay in registers for the whole call, and the
// running position carried from one group to the next is only an addition modulo 254
// of the group's total, so the groups overlap.
#include "crypt/core_cipher_wide.h"

#if defined(__x86_64__)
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

// Helpers inline into the kernels, the only functions with the vector unit's target. (In
// the Windows build the stack is only 16-byte aligned: src/CMakeLists.txt has every
// vector move of this file assembled unaligned.)
#define VLM_TARGET __attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline
#define VLM_KERNEL __attribute__((target("avx512f,avx512bw,avx512vl")))

constexpr int kLanes = 32;
constexpr int16_t kWheel = 254;
// Sums taken back run this many whole turns up, so they stay positive while falling.
constexpr int16_t kTurnsUp = kWheel * kLanes;

struct Tables {
  __m512i part[8];
};

VLM_TARGET Tables Load(const WordTable& table) {
  Tables loaded;
  for (int i = 0; i < 8; ++i) loaded.part[i] = _mm512_loadu_si512(table.words + kLanes * i);
  return loaded;
}

// table[index] in each lane, index 0..255.
VLM_TARGET __m512i Lookup(const Tables& table, __m512i index) {
  const __m512i a = _mm512_permutex2var_epi16(table.part[0], index, table.part[1]);
  const __m512i b = _mm512_permutex2var_epi16(table.part[2], index, table.part[3]);
  const __m512i c = _mm512_permutex2var_epi16(table.part[4], index, table.part[5]);
  const __m512i d = _mm512_permutex2var_epi16(table.part[6], index, table.part[7]);
  // Bits 6 and 7 of the index moved to the sign, where a mask is read off cheaply.
  const __mmask32 bit6 = _mm512_movepi16_mask(_mm512_slli_epi16(index, 9));
  const __mmask32 bit7 = _mm512_movepi16_mask(_mm512_slli_epi16(index, 8));
  const __m512i low = _mm512_mask_blend_epi16(bit6, a, b);
  const __m512i high = _mm512_mask_blend_epi16(bit6, c, d);
  return _mm512_mask_blend_epi16(bit7, low, high);
}

// Sums of lanes 0..i in lane i (all below 65536 here): within each 128-bit quarter by
// shifts, then each quarter adds the totals of the quarters below it.
VLM_TARGET __m512i PrefixSum(__m512i x) {
  x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 2));
  x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 4));
  x = _mm512_add_epi16(x, _mm512_bslli_epi128(x, 8));
  // The quarter's total (its last lane) in all its lanes.
  const __m512i total = _mm512_shuffle_epi32(_mm512_shufflehi_epi16(x, 0xFF), _MM_PERM_DDDD);
  const __m512i zero = _mm512_setzero_si512();
  __m512i below = _mm512_alignr_epi64(total, zero, 6);                    // the quarter below
  below = _mm512_add_epi16(below, _mm512_alignr_epi64(below, zero, 6));  // and the one below that
  below = _mm512_add_epi16(below, _mm512_alignr_epi64(below, zero, 4));  // and the two below those
  return _mm512_add_epi16(x, below);
}

// Sums of lanes i..31 in lane i, the mirror of PrefixSum.
VLM_TARGET __m512i SuffixSum(__m512i x) {
  x = _mm512_add_epi16(x, _mm512_bsrli_epi128(x, 2));
  x = _mm512_add_epi16(x, _mm512_bsrli_epi128(x, 4));
  x = _mm512_add_epi16(x, _mm512_bsrli_epi128(x, 8));
  const __m512i total = _mm512_shuffle_epi32(_mm512_shufflelo_epi16(x, 0x00), _MM_PERM_AAAA);
  const __m512i zero = _mm512_setzero_si512();
  __m512i above = _mm512_alignr_epi64(zero, total, 2);
  above = _mm512_add_epi16(above, _mm512_alignr_epi64(zero, above, 2));
  above = _mm512_add_epi16(above, _mm512_alignr_epi64(zero, above, 4));
  return _mm512_add_epi16(x, above);
}

// x mod 254 for x below 16384: the quotient from a multiplication is exact or one short.
VLM_TARGET __m512i Mod254(__m512i x) {
  const __m512i quotient = _mm512_mulhi_epu16(x, _mm512_set1_epi16(258));
  const __m512i rest = _mm512_sub_epi16(x, _mm512_mullo_epi16(quotient, _mm512_set1_epi16(kWheel)));
  return _mm512_min_epu16(rest, _mm512_sub_epi16(rest, _mm512_set1_epi16(kWheel)));
}

// x mod 254 for x below 508.
VLM_TARGET __m512i Reduce(__m512i x) { return _mm512_min_epu16(x, _mm512_sub_epi16(x, _mm512_set1_epi16(kWheel))); }

VLM_TARGET __m512i AddMod(__m512i a, __m512i b) { return Reduce(_mm512_add_epi16(a, b)); }
VLM_TARGET __m512i SubMod(__m512i a, __m512i b) {
  return Reduce(_mm512_sub_epi16(_mm512_add_epi16(a, _mm512_set1_epi16(kWheel)), b));
}

// Lane `lane` of x in every lane.
VLM_TARGET __m512i Broadcast(__m512i x, int lane) {
  return _mm512_permutexvar_epi16(_mm512_set1_epi16(static_cast<int16_t>(lane)), x);
}

VLM_TARGET uint32_t FirstLane(__m512i x) {
  return static_cast<uint16_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(x)));
}

VLM_TARGET __mmask32 FirstLanes(size_t n) { return n >= kLanes ? ~__mmask32{0} : (__mmask32{1} << n) - 1; }

// Up to 32 bytes widened to lanes (0 beyond n).
VLM_TARGET __m512i Widen(const uint8_t* bytes, size_t n) {
  if (n >= kLanes) return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)));
  return _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(FirstLanes(n), bytes));
}

VLM_TARGET __m512i Iota() {
  return _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,
                          8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// bytes[i] += key[i] (or -=) for the first n lanes, n up to 32.
template <bool kAdd>
VLM_TARGET void Apply(uint8_t* bytes, __m512i key, size_t n) {
  const __m256i narrow = _mm512_cvtepi16_epi8(key);
  const __mmask32 lanes = FirstLanes(n);
  const __m256i data = _mm256_maskz_loadu_epi8(lanes, bytes);
  const __m256i result = kAdd ? _mm256_add_epi8(data, narrow) : _mm256_sub_epi8(data, narrow);
  _mm256_mask_storeu_epi8(bytes, lanes, result);
}

// The low bytes of the first n lanes, n up to 32.
VLM_TARGET void Store(uint8_t* target, __m512i x, size_t n) {
  _mm256_mask_storeu_epi8(target, FirstLanes(n), _mm512_cvtepi16_epi8(x));
}

VLM_KERNEL uint32_t Forward(uint8_t* bytes, const uint8_t* offsets, size_t n, const WordTable& steps,
                            const WordTable& out, uint32_t t, uint8_t* record) {
  const Tables stepTable = Load(steps);
  const Tables outTable = Load(out);
  __m512i position = _mm512_set1_epi16(static_cast<int16_t>(t));
  for (size_t done = 0; done < n; done += kLanes) {
    const size_t count = n - done;
    const __m512i step = Lookup(stepTable, Widen(offsets + done, count));
    const __m512i sums = PrefixSum(step);
    const __m512i reduced = Mod254(_mm512_add_epi16(sums, position));
    Apply<true>(bytes + done, Lookup(outTable, reduced), count);
    if (record != nullptr) Store(record + done, reduced, count);
    if (count <= kLanes) return FirstLane(Broadcast(reduced, static_cast<int>(count) - 1));
    position = AddMod(position, Mod254(Broadcast(sums, kLanes - 1)));
  }
  return t;
}

// The bytes from the top down: lane i of a group is byte i of it, so the position
// before byte i is the one at the top less the steps of the bytes above it.
VLM_KERNEL uint32_t Backward(uint8_t* bytes, const uint8_t* offsets, size_t n, const WordTable& steps,
                             const WordTable& out, uint32_t t, uint8_t* record) {
  const Tables stepTable = Load(steps);
  const Tables outTable = Load(out);
  const __m512i up = _mm512_set1_epi16(kTurnsUp);
  __m512i position = _mm512_set1_epi16(static_cast<int16_t>(t));
  for (size_t top = n; top > 0;) {
    const size_t count = top >= kLanes ? kLanes : top;
    top -= count;
    // Lanes beyond the group take no step.
    const __m512i step = _mm512_maskz_mov_epi16(FirstLanes(count), Lookup(stepTable, Widen(offsets + top, count)));
    const __m512i sums = SuffixSum(step);
    const __m512i above = _mm512_sub_epi16(sums, step);
    const __m512i before = Mod254(_mm512_sub_epi16(_mm512_add_epi16(position, up), above));
    Apply<false>(bytes + top, Lookup(outTable, before), count);
    if (record != nullptr) Store(record + top, before, count);
    position = SubMod(position, Mod254(_mm512_broadcastw_epi16(_mm512_castsi512_si128(sums))));
  }
  return FirstLane(position);
}

VLM_KERNEL void OffsetsForward(uint8_t* offsets, size_t n, const OffsetTables& tables, OffsetState& state) {
  const Tables incU = Load(tables.incU);
  const Tables keyA = Load(tables.keyA);
  const __m512i lanes = _mm512_set1_epi16(kLanes);
  __m512i h = Reduce(_mm512_add_epi16(_mm512_set1_epi16(static_cast<int16_t>(state.h + 1)), Iota()));
  __m512i u = _mm512_set1_epi16(static_cast<int16_t>(state.u));
  __m512i o = _mm512_set1_epi16(static_cast<int16_t>(state.o));
  for (size_t done = 0; done < n; done += kLanes) {
    const size_t count = n - done;
    const __m512i uSums = PrefixSum(Lookup(incU, h));
    const __m512i uNow = Mod254(_mm512_add_epi16(uSums, u));
    const __m512i oSums = PrefixSum(Lookup(keyA, uNow));
    const __m512i oNow = Mod254(_mm512_add_epi16(oSums, o));
    if (count <= kLanes) {
      _mm256_mask_storeu_epi8(offsets + done, FirstLanes(count), _mm512_cvtepi16_epi8(oNow));
      const int last = static_cast<int>(count) - 1;
      state.h = FirstLane(Broadcast(h, last));
      state.u = FirstLane(Broadcast(uNow, last));
      state.o = FirstLane(Broadcast(oNow, last));
      return;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets + done), _mm512_cvtepi16_epi8(oNow));
    h = Reduce(_mm512_add_epi16(h, lanes));
    u = AddMod(u, Mod254(Broadcast(uSums, kLanes - 1)));
    o = AddMod(o, Mod254(Broadcast(oSums, kLanes - 1)));
  }
}

VLM_KERNEL void OffsetsBackward(uint8_t* end, size_t n, const OffsetTables& tables, OffsetState& state) {
  const Tables incU = Load(tables.incU);
  const Tables keyA = Load(tables.keyA);
  const __m512i up = _mm512_set1_epi16(kTurnsUp);
  const __m512i wheel = _mm512_set1_epi16(kWheel);
  const __m512i lanes = _mm512_set1_epi16(kLanes);
  // Lane j is the j-th offset made: stored at end[-1 - j], so the lanes go in reversed.
  const __m512i reversed = _mm512_sub_epi16(_mm512_set1_epi16(kLanes - 1), Iota());
  __m512i h = Reduce(_mm512_sub_epi16(_mm512_add_epi16(_mm512_set1_epi16(static_cast<int16_t>(state.h)), wheel), Iota()));
  __m512i u = _mm512_set1_epi16(static_cast<int16_t>(state.u));
  __m512i o = _mm512_set1_epi16(static_cast<int16_t>(state.o));
  for (size_t done = 0; done < n; done += kLanes) {
    const size_t count = n - done;
    const __m512i uStep = Lookup(incU, h);
    const __m512i uSums = PrefixSum(uStep);
    // The u steps before lane j taken back.
    const __m512i uNow = Mod254(_mm512_sub_epi16(_mm512_add_epi16(u, up), _mm512_sub_epi16(uSums, uStep)));
    const __m512i oStep = Lookup(keyA, uNow);
    const __m512i oSums = PrefixSum(oStep);
    const __m512i oNow = Mod254(_mm512_add_epi16(o, _mm512_sub_epi16(oSums, oStep)));
    if (count <= kLanes) {
      const int last = static_cast<int>(count) - 1;
      // Lane last goes to end[-count - done], lane 0 to end[-1 - done].
      const __m512i back = _mm512_permutexvar_epi16(
          _mm512_sub_epi16(_mm512_set1_epi16(static_cast<int16_t>(last)), Iota()), oNow);
      _mm256_mask_storeu_epi8(end - done - count, FirstLanes(count), _mm512_cvtepi16_epi8(back));
      // The state after the last lane's steps.
      const uint32_t hLast = FirstLane(Broadcast(h, last));
      state.h = hLast == 0 ? kWheel - 1 : hLast - 1;
      state.u = (FirstLane(Broadcast(uNow, last)) + kWheel - FirstLane(Broadcast(uStep, last))) % kWheel;
      state.o = (FirstLane(Broadcast(oNow, last)) + FirstLane(Broadcast(oStep, last))) % kWheel;
      return;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - done - kLanes),
                        _mm512_cvtepi16_epi8(_mm512_permutexvar_epi16(reversed, oNow)));
    h = Reduce(_mm512_sub_epi16(_mm512_add_epi16(h, wheel), lanes));
    u = SubMod(u, Mod254(Broadcast(uSums, kLanes - 1)));
    o = AddMod(o, Mod254(Broadcast(oSums, kLanes - 1)));
  }
}

// Deciphering (subtracting) runs from the top down like the calls that bring its bytes,
// so that the memory is read in one direction.
template <bool kAdd>
VLM_TARGET void Replay(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out) {
  const Tables outTable = Load(out);
  if (kAdd) {
    for (size_t done = 0; done < n; done += kLanes) {
      const size_t count = n - done;
      Apply<true>(bytes + done, Lookup(outTable, Widen(record + done, count)), count);
    }
    return;
  }
  for (size_t top = n; top > 0;) {
    const size_t count = top >= kLanes ? kLanes : top;
    top -= count;
    Apply<false>(bytes + top, Lookup(outTable, Widen(record + top, count)), count);
  }
}

VLM_KERNEL void ReplayAdd(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out) {
  Replay<true>(bytes, record, n, out);
}

VLM_KERNEL void ReplaySubtract(uint8_t* bytes, const uint8_t* record, size_t n, const WordTable& out) {
  Replay<false>(bytes, record, n, out);
}

}  // namespace

const Kernels* Avx512Kernels() {
  static const Kernels kernels{Forward, Backward, ReplayAdd, ReplaySubtract, OffsetsForward, OffsetsBackward};
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
  }();
  return available ? &kernels : nullptr;
}

#else

const Kernels* Avx512Kernels() { return nullptr; }

#endif

}  // namespace vlm::crypt_detail::wide
