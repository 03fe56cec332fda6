#include "crypt/core_cipher.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <cstdlib>
#include <vector>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "crypt/core_cipher_wide.h"

namespace vlm::crypt_detail {

namespace {

constexpr uint32_t kW = kWheelLength;
constexpr int32_t kMaxHashLength = 32767;

// Every entry is reduced ahead, so a step of a wheel is one addition modulo 254.
struct StepTables {
  Wheel incU{};  // (P[h] + g) mod 254, by h
  Wheel keyA{};  // KeyA[u] mod 254, by u
  Wheel incT{};  // (KeyB[c] + g) mod 254, by c
  Wheel outK{};  // (KeyC[t] + g) mod 256, by t
  uint32_t g = 0;  // sum of the password digits' codes, mod 256
};

// The four positions: password wheel h, KeyA u, KeyB c, KeyC t.
struct WheelState {
  uint32_t h = 0, u = 0, c = 0, t = 0;
};

StepTables MakeStepTables(std::string_view pass, const KeyTables& keys) {
  const std::string digits = DigitHash(pass, static_cast<int32_t>(kW), keys.pwdDigitTable);
  uint32_t g = 0;
  for (char d : digits) g += static_cast<uint8_t>(d);
  g %= 256;
  StepTables s;
  s.g = g;
  for (uint32_t i = 0; i < kW; ++i) {
    s.incU[i] = static_cast<uint8_t>((static_cast<uint8_t>(digits[i]) + g) % kW);
    s.keyA[i] = static_cast<uint8_t>(keys.keyA[i] % kW);
    s.incT[i] = static_cast<uint8_t>((keys.keyB[i] + g) % kW);
    s.outK[i] = static_cast<uint8_t>((keys.keyC[i] + g) % 256);
  }
  return s;
}

inline uint32_t AddW(uint32_t a, uint32_t b) {
  const uint32_t s = a + b;
  return s >= kW ? s - kW : s;
}
inline uint32_t SubW(uint32_t a, uint32_t b) { return a >= b ? a - b : a + kW - b; }

// One byte at a time from the 254-entry tables: the way for short inputs.
void ForwardShort(const StepTables& s, WheelState& w, uint8_t* bytes, size_t n) {
  uint32_t h = w.h, u = w.u, c = w.c, t = w.t;
  for (size_t i = 0; i < n; ++i) {
    h = h + 1 == kW ? 0 : h + 1;
    u = AddW(u, s.incU[h]);
    c = AddW(c, s.keyA[u]);
    t = AddW(t, s.incT[c]);
    bytes[i] = static_cast<uint8_t>(bytes[i] + s.outK[t]);
  }
  w = {h, u, c, t};
}

// bytes[n - 1] down to bytes[0].
void BackwardShort(const StepTables& s, WheelState& w, uint8_t* bytes, size_t n) {
  uint32_t h = w.h, u = w.u, c = w.c, t = w.t;
  for (size_t i = n; i-- > 0;) {
    bytes[i] = static_cast<uint8_t>(SubMod(bytes[i], s.outK[t], 256));
    t = SubW(t, s.incT[c]);
    c = SubW(c, s.keyA[u]);
    u = SubW(u, s.incU[h]);
    h = h == 0 ? kW - 1 : h - 1;
  }
  w = {h, u, c, t};
}

bool g_wideWanted = true;

// Wide blocks pay off from about this many bytes: below, the vector unit's start-up after
// an idle time costs more than it saves.
constexpr size_t kWideInput = size_t{1} << 20;

bool WideBlocks(size_t length) { return g_wideWanted && length >= kWideInput && wide::Available(); }

// Long inputs. The password wheel h and the KeyA wheel u do not depend on the random
// start positions, and together they return to their start after P = 254 * 254 /
// gcd(S, 254) bytes, S being the sum of the u steps over one turn of h. So the KeyB
// position is c = k + o[i] (mod 254) with offsets o[] computed once for a cycle of a
// multiple of P bytes and k fixed for a whole cycle: then each byte costs one table
// step for t and the output look-up, the one serial chain left. The KeyC position t runs
// unreduced through a block of bytes over a table repeated (kBlock + 1) times.
class CycleStream {
 public:
  static constexpr size_t kBlock = 64;

  // `start` is the state before the first byte to process (forward), or after the last
  // (backward); `length` is how many bytes will be processed in all.
  CycleStream(const StepTables& s, const WheelState& start, size_t length, bool forward)
      : steps_(s),
        forward_(forward),
        wide_(WideBlocks(length)),
        cycle_(CycleLength(s)),
        outK_(kW * (kBlock + 1)),
        k_(start.c),
        t_(start.t) {
    for (size_t i = 0; i < outK_.size(); i += kW) {
      std::copy(s.outK.begin(), s.outK.end(), outK_.begin() + static_cast<ptrdiff_t>(i));
    }
    if (wide_) std::copy(s.outK.begin(), s.outK.end(), wideOut_.words);
    // Offsets for the bytes there are, at most one cycle, made as the first cycle runs:
    // made ahead they would cost a pass of their own over the first cycle.
    offsetCount_ = std::min(length, cycle_);
    offsets_.resize(offsetCount_);
    genH_ = start.h;
    genU_ = start.u;
    MakeShiftedSteps();
  }

  // Enciphers the next n bytes.
  void Forward(uint8_t* bytes, size_t n) {
    while (n > 0) {
      if (const size_t wide = WideBytes(n); wide > 0) {
        for (size_t done = 0; done < wide; done += kBlock) {
          t_ = wide::ForwardBlock(bytes + done, offsets_.data() + pos_ + done, wideSteps_, wideOut_, t_);
        }
        EndOfBlock(wide);
        bytes += wide;
        n -= wide;
        continue;
      }
      const size_t m = std::min({n, kBlock, offsetCount_ - pos_});
      MakeOffsets(pos_ + m);
      if (m == kBlock) {
        ForwardBlock<true>(bytes, m);
      } else {
        ForwardBlock<false>(bytes, m);
      }
      bytes += m;
      n -= m;
    }
  }

  // Deciphers the n bytes below those done so far, bytes[n - 1] first.
  void Backward(uint8_t* bytes, size_t n) {
    while (n > 0) {
      if (const size_t wide = WideBytes(n); wide > 0) {
        n -= wide;
        for (size_t done = 0; done < wide; done += kBlock) {
          t_ = wide::BackwardBlock(bytes + n + wide - done - kBlock, offsets_.data() + pos_ + done, wideSteps_,
                                   wideOut_, t_);
        }
        EndOfBlock(wide);
        continue;
      }
      const size_t m = std::min({n, kBlock, offsetCount_ - pos_});
      MakeOffsets(pos_ + m);
      n -= m;
      if (m == kBlock) {
        BackwardBlock<true>(bytes + n, m);
      } else {
        BackwardBlock<false>(bytes + n, m);
      }
    }
  }

  // The state after the last byte enciphered, `done` bytes from the start.
  [[nodiscard]] WheelState ForwardState(const WheelState& start, size_t done) const {
    WheelState w = start;
    // (h, u) repeat with the cycle; c is k plus the offset of the last byte done in the current cycle.
    const size_t rest = done % cycle_;
    if (rest == made_) {
      // The offsets were made up to here: (h, u) are where their making stopped.
      w.h = genH_;
      w.u = genU_;
    } else {
      for (size_t i = 0; i < rest; ++i) {
        w.h = w.h + 1 == kW ? 0 : w.h + 1;
        w.u = AddW(w.u, steps_.incU[w.h]);
      }
    }
    w.c = pos_ == 0 ? k_ : AddW(k_, offsets_[pos_ - 1]);
    w.t = t_;
    return w;
  }

 private:
  static size_t CycleLength(const StepTables& s) {
    uint32_t turn = 0;
    for (uint8_t step : s.incU) turn = AddW(turn, step);
    const size_t period = kW * (kW / std::gcd(turn, kW));
    // At least a few thousand bytes per cycle, so that changing cycles costs little.
    constexpr size_t kMinCycle = 16384;
    return period * ((kMinCycle + period - 1) / period);
  }

  // Forward: o[i] = KeyA steps of bytes 0..i (c after byte i is k + o[i]). Backward:
  // o[i] = KeyA steps undone before byte top - i (c there is k - o[i]). Made up to `count`.
  void MakeOffsets(size_t count) {
    if (count <= made_) return;
    uint32_t h = genH_, u = genU_, o = cycleTurn_;
    if (forward_) {
      for (size_t i = made_; i < count; ++i) {
        h = h + 1 == kW ? 0 : h + 1;
        u = AddW(u, steps_.incU[h]);
        o = AddW(o, steps_.keyA[u]);
        offsets_[i] = static_cast<uint8_t>(o);
      }
    } else {
      for (size_t i = made_; i < count; ++i) {
        offsets_[i] = static_cast<uint8_t>(o);
        o = AddW(o, steps_.keyA[u]);
        u = SubW(u, steps_.incU[h]);
        h = h == 0 ? kW - 1 : h - 1;
      }
    }
    genH_ = h;
    genU_ = u;
    cycleTurn_ = o;  // the whole turn once every offset is made
    made_ = count;
  }

  // shifted_[x] is the t step at KeyB position k + x (forward) or k - x (backward).
  void MakeShiftedSteps() {
    for (uint32_t x = 0; x < kW; ++x) shifted_[x] = steps_.incT[forward_ ? AddW(k_, x) : SubW(k_, x)];
    if (wide_) std::copy(shifted_.begin(), shifted_.end(), wideSteps_.words);
  }

  // How many of the next n bytes go through the wide block: whole blocks up to the end
  // of the cycle, their offsets made first.
  size_t WideBytes(size_t n) {
    if (!wide_) return 0;
    const size_t wide = std::min(n, offsetCount_ - pos_) / kBlock * kBlock;
    MakeOffsets(pos_ + wide);
    return wide;
  }

  void EndOfBlock(size_t m) {
    pos_ += m;
    if (pos_ < offsetCount_) return;
    pos_ = 0;
    k_ = forward_ ? AddW(k_, cycleTurn_) : SubW(k_, cycleTurn_);
    MakeShiftedSteps();
  }

  template <bool kFull>
  void ForwardBlock(uint8_t* bytes, size_t m) {
    const size_t count = kFull ? kBlock : m;
    const uint8_t* offsets = offsets_.data() + pos_;
    const uint8_t* outK = outK_.data();
    uint32_t t = t_;
    uint8_t stream[kBlock];
    // Unrolled: the loop's own counting would otherwise cost as much as the step.
#pragma GCC unroll 16
    for (size_t j = 0; j < count; ++j) {
      t += shifted_[offsets[j]];
      stream[j] = outK[t];
    }
    for (size_t j = 0; j < count; ++j) bytes[j] = static_cast<uint8_t>(bytes[j] + stream[j]);
    t_ = t % kW;
    EndOfBlock(count);
  }

  // t starts whole turns up, so it stays non-negative while falling.
  template <bool kFull>
  void BackwardBlock(uint8_t* bytes, size_t m) {
    const size_t count = kFull ? kBlock : m;
    const uint8_t* offsets = offsets_.data() + pos_;
    const uint8_t* outK = outK_.data();
    uint32_t t = t_ + kW * kBlock;
    uint8_t stream[kBlock];
#pragma GCC unroll 16
    for (size_t j = 0; j < count; ++j) {
      stream[count - 1 - j] = outK[t];
      t -= shifted_[offsets[j]];
    }
    for (size_t j = 0; j < count; ++j) bytes[j] = static_cast<uint8_t>(bytes[j] - stream[j]);
    t_ = t % kW;
    EndOfBlock(count);
  }

  const StepTables& steps_;
  bool forward_;
  bool wide_;
  wide::WordTable wideSteps_;
  wide::WordTable wideOut_;
  size_t cycle_;
  std::vector<uint8_t> outK_;
  std::vector<uint8_t> offsets_;
  // On the heap: beside the block's keystream on the stack, its loads were taken for
  // dependents of those stores and ran a third slower.
  std::vector<uint8_t> shifted_ = std::vector<uint8_t>(kW);
  size_t offsetCount_ = 0;
  size_t made_ = 0;
  uint32_t genH_ = 0;
  uint32_t genU_ = 0;
  uint32_t cycleTurn_ = 0;
  uint32_t k_;
  uint32_t t_;
  size_t pos_ = 0;
};

// Below this many bytes preparing a cycle costs more than it saves.
constexpr size_t kLongInput = 16384;

// Events run after the bytes 1, 1002, 2003, ...: `process(begin, end)` covers the
// bytes between two such points in order.
template <typename Process>
void ForwardSegments(size_t n, EventPump pump, Process process) {
  size_t begin = 0;
  size_t pumpAfter = 1;
  while (begin < n) {
    const size_t end = std::min(n, pumpAfter + 1);
    process(begin, end);
    if (end == pumpAfter + 1) {
      if (pump != nullptr) pump();
      pumpAfter += kPumpInterval;
    }
    begin = end;
  }
}

// Deciphering runs from the last byte down; events run after the bytes last - 1001,
// last - 2002, ...: `process(begin, end)` covers [begin, end) from its end.
template <typename Process>
void BackwardSegments(size_t n, EventPump pump, Process process) {
  size_t end = n;
  int64_t pumpAfter = static_cast<int64_t>(n) - 1 - static_cast<int64_t>(kPumpInterval);
  while (end > 0) {
    const size_t begin = pumpAfter > 0 ? static_cast<size_t>(pumpAfter) : 0;
    process(begin, end);
    if (static_cast<int64_t>(begin) == pumpAfter) {
      if (pump != nullptr) pump();
      pumpAfter -= static_cast<int64_t>(kPumpInterval);
    }
    end = begin;
  }
}

}  // namespace

void UseWideBlocks(bool wanted) { g_wideWanted = wanted; }

bool WideBlocksInUse(size_t length) { return WideBlocks(length); }

std::string DigitHash(std::string_view text, int32_t n, std::string_view table) {
  if (n > kMaxHashLength) Raise(err::Overflow);
  if (text.empty()) Raise(err::InvalidCall);
  if (n <= 0) return {};
  const size_t length = text.size();
  const auto code = [&text](size_t position) { return static_cast<size_t>(static_cast<uint8_t>(text[position - 1])); };
  const size_t tableLength = table.size();
  std::string result(static_cast<size_t>(n), '\0');
  // Every value of pos mod length, so the serial chain below has no division.
  std::vector<uint32_t> posModLength(tableLength);
  for (size_t p = 0; p < tableLength; ++p) posModLength[p] = static_cast<uint32_t>(p % length);
  // a stays within 0..255 and pos below the table's length, so a few subtractions reduce
  // pos + code + a.
  size_t a = code(length) % (length + 1);
  size_t pos = 0;
  for (char& digit : result) {
    if (a == 0) a = 1;
    pos += code(a) + a;
    while (pos >= tableLength) pos -= tableLength;
    if (pos == 0) pos = 1;
    digit = static_cast<char>('0' + static_cast<uint8_t>(table[pos - 1]) % 9);
    a = posModLength[pos];
  }
  return result;
}

int32_t SubMod(int32_t a, int32_t b, int32_t m) {
  const int32_t difference = a - b;
  return (difference + m * (std::abs(difference) / m + 1)) % m;
}

std::string Critt(std::span<uint8_t> bytes, std::string_view pass, const KeyTables& keys, RandomSource& random,
                  EventPump pump) {
  if (IsBlank(pass) || bytes.empty()) return {};
  const StepTables steps = MakeStepTables(pass, keys);
  const uint32_t r1 = random.StartPosition();
  const uint32_t r2 = random.StartPosition();
  WheelState w{(steps.g / 2) % kW, static_cast<uint32_t>((bytes.size() - 1) % kW), r1 % kW, r2 % kW};
  if (bytes.size() < kLongInput) {
    ForwardSegments(bytes.size(), pump,
                    [&](size_t begin, size_t end) { ForwardShort(steps, w, bytes.data() + begin, end - begin); });
  } else {
    CycleStream stream(steps, w, bytes.size(), true);
    ForwardSegments(bytes.size(), pump,
                    [&](size_t begin, size_t end) { stream.Forward(bytes.data() + begin, end - begin); });
    w = stream.ForwardState(w, bytes.size());
  }
  return {static_cast<char>(w.h), static_cast<char>(w.u), static_cast<char>(w.c), static_cast<char>(w.t)};
}

void Decritt(std::span<uint8_t> bytes, std::string_view pass, std::string_view header, const KeyTables& keys,
             EventPump pump) {
  if (header.empty() || IsBlank(pass)) Raise(err::TypeMismatch);
  const StepTables steps = MakeStepTables(pass, keys);
  if (header.size() < 4) Raise(err::InvalidCall);
  WheelState w{static_cast<uint8_t>(header[0]), static_cast<uint8_t>(header[1]), static_cast<uint8_t>(header[2]),
               static_cast<uint8_t>(header[3])};
  if (w.h >= kW || w.u >= kW || w.c >= kW || w.t >= kW) Raise(err::SubscriptOutOfRange);
  if (bytes.size() < kLongInput) {
    BackwardSegments(bytes.size(), pump,
                     [&](size_t begin, size_t end) { BackwardShort(steps, w, bytes.data() + begin, end - begin); });
  } else {
    CycleStream stream(steps, w, bytes.size(), false);
    BackwardSegments(bytes.size(), pump,
                     [&](size_t begin, size_t end) { stream.Backward(bytes.data() + begin, end - begin); });
  }
}

}  // namespace vlm::crypt_detail
