#include "crypt/core_cipher.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <cstdlib>
#include <optional>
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

// The path forced by a test or benchmark; none picks the best the CPU has.
std::optional<CipherPath> g_forcedPath;

const wide::Kernels* KernelsOf(CipherPath path) {
  switch (path) {
    case CipherPath::Avx512:
      return wide::Avx512Kernels();
    case CipherPath::Scalar:
      break;
  }
  return nullptr;
}

// AVX-512 where the CPU has it, else the scalar path.
CipherPath BestPath() {
  static const CipherPath best = KernelsOf(CipherPath::Avx512) != nullptr ? CipherPath::Avx512 : CipherPath::Scalar;
  return best;
}

CipherPath PathInUse() { return g_forcedPath.value_or(BestPath()); }

// Long inputs. The password wheel h and the KeyA wheel u do not depend on the random
// start positions, and together they return to their start after P = 254 * 254 /
// gcd(S, 254) bytes, S being the sum of the u steps over one turn of h. So the KeyB
// position is c = k + o[i] (mod 254) with offsets o[] computed once for a cycle of a
// multiple of P bytes and k fixed for a whole cycle: then each byte costs one table
// step for t and the output look-up, the one serial chain left. On a vector unit the
// kernels take whole runs of the cycle; the scalar blocks run the KeyC position t
// unreduced through a block of bytes over a table repeated (kBlock + 1) times.
// Deciphering stores its offsets in the order of the bytes: the top byte's last.
class CycleStream {
 public:
  static constexpr size_t kBlock = 64;

  // `start` is the state before the first byte to process (forward), or after the last
  // (backward); `length` is how many bytes will be processed in all.
  CycleStream(const StepTables& s, const WheelState& start, size_t length, bool forward)
      : steps_(s),
        forward_(forward),
        kernels_(KernelsOf(PathInUse())),
        length_(length),
        cycle_(CycleLength(s)),
        k_(start.c),
        t_(start.t) {
    if (kernels_ != nullptr) {
      std::copy(s.outK.begin(), s.outK.end(), wideOut_.words);
      std::copy(s.incU.begin(), s.incU.end(), offsetTables_.incU.words);
      std::copy(s.keyA.begin(), s.keyA.end(), offsetTables_.keyA.words);
    } else {
      outK_.resize(kW * (kBlock + 1));
      for (size_t i = 0; i < outK_.size(); i += kW) {
        std::copy(s.outK.begin(), s.outK.end(), outK_.begin() + static_cast<ptrdiff_t>(i));
      }
    }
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
      size_t m = std::min(n, offsetCount_ - pos_);
      if (phase_ == Phase::Replay) {
        const uint8_t* record = record_.data() + recordPos_;
        kernels_->replayAdd(bytes, record, m, rotatedOut_);
        t_ = AddW(record[m - 1], shift_);
        EndOfBlock(m);
      } else if (kernels_ != nullptr) {
        MakeOffsets(pos_ + m);
        uint8_t* record = phase_ == Phase::Record ? record_.data() + recordPos_ : nullptr;
        t_ = kernels_->forward(bytes, offsets_.data() + pos_, m, wideSteps_, wideOut_, t_, record);
        EndOfBlock(m);
      } else {
        m = std::min(m, kBlock);
        MakeOffsets(pos_ + m);
        if (m == kBlock) {
          ForwardBlock<true>(bytes, m);
        } else {
          ForwardBlock<false>(bytes, m);
        }
      }
      bytes += m;
      n -= m;
    }
  }

  // Deciphers the n bytes below those done so far, bytes[n - 1] first.
  void Backward(uint8_t* bytes, size_t n) {
    while (n > 0) {
      size_t m = std::min(n, offsetCount_ - pos_);
      if (phase_ == Phase::Replay) {
        n -= m;
        kernels_->replaySubtract(bytes + n, record_.data() + record_.size() - recordPos_ - m, m, rotatedOut_);
        EndOfBlock(m);
      } else if (kernels_ != nullptr) {
        MakeOffsets(pos_ + m);
        n -= m;
        uint8_t* record = phase_ == Phase::Record ? record_.data() + record_.size() - recordPos_ - m : nullptr;
        t_ = kernels_->backward(bytes + n, offsets_.data() + offsetCount_ - pos_ - m, m, wideSteps_, wideOut_, t_,
                                record);
        EndOfBlock(m);
      } else {
        m = std::min(m, kBlock);
        MakeOffsets(pos_ + m);
        n -= m;
        if (m == kBlock) {
          BackwardBlock<true>(bytes + n, m);
        } else {
          BackwardBlock<false>(bytes + n, m);
        }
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
  // o[i] = KeyA steps undone before byte top - i (c there is k - o[i]), stored at
  // offsets_[offsetCount_ - 1 - i]. Made up to `count`.
  void MakeOffsets(size_t count) {
    if (count <= made_) return;
    if (kernels_ != nullptr) {
      wide::OffsetState state{genH_, genU_, cycleTurn_};
      if (forward_) {
        kernels_->offsetsForward(offsets_.data() + made_, count - made_, offsetTables_, state);
      } else {
        kernels_->offsetsBackward(offsets_.data() + offsetCount_ - made_, count - made_, offsetTables_, state);
      }
      genH_ = state.h;
      genU_ = state.u;
      cycleTurn_ = state.o;
      made_ = count;
      return;
    }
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
        offsets_[offsetCount_ - 1 - i] = static_cast<uint8_t>(o);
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
    if (kernels_ != nullptr) std::copy(shifted_.begin(), shifted_.end(), wideSteps_.words);
  }

  void EndOfBlock(size_t m) {
    done_ += m;
    pos_ += m;
    if (phase_ != Phase::Direct) {
      recordPos_ += m;
      if (recordPos_ == record_.size()) {
        // A whole period: every position from here on is the one a period back, moved on
        // by the period's turn.
        if (phase_ == Phase::Record) periodTurn_ = SubW(t_, recordStartT_);
        phase_ = Phase::Replay;
        recordPos_ = 0;
        shift_ = AddW(shift_, periodTurn_);
        for (uint32_t x = 0; x < kW; ++x) rotatedOut_.words[x] = steps_.outK[AddW(x, shift_)];
      }
    }
    if (pos_ < offsetCount_) return;
    pos_ = 0;
    k_ = forward_ ? AddW(k_, cycleTurn_) : SubW(k_, cycleTurn_);
    if (phase_ != Phase::Replay) MakeShiftedSteps();
    if (kernels_ != nullptr && phase_ == Phase::Direct && done_ == cycle_) StartRecording();
  }

  // After the first cycle: the KeyB start k of a cycle comes back after 254 / gcd(turn,
  // 254) cycles, and with it the whole sequence of t steps. When more than such a period
  // is left, its t positions are recorded, and the rest takes one look-up a byte.
  void StartRecording() {
    const size_t period = cycle_ * (kW / std::gcd(cycleTurn_, kW));
    if (length_ - done_ <= period) return;
    record_.resize(period);
    phase_ = Phase::Record;
    recordStartT_ = t_;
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
    const uint8_t* offsets = offsets_.data() + offsetCount_ - pos_ - count;
    const uint8_t* outK = outK_.data();
    uint32_t t = t_ + kW * kBlock;
    uint8_t stream[kBlock];
#pragma GCC unroll 16
    for (size_t i = 0; i < count; ++i) {
      const size_t j = count - 1 - i;
      stream[j] = outK[t];
      t -= shifted_[offsets[j]];
    }
    for (size_t j = 0; j < count; ++j) bytes[j] = static_cast<uint8_t>(bytes[j] - stream[j]);
    t_ = t % kW;
    EndOfBlock(count);
  }

  const StepTables& steps_;
  bool forward_;
  const wide::Kernels* kernels_;  // none: the scalar blocks
  // Direct: every byte stepped. Record: the same, its t kept. Replay: t from the record.
  enum class Phase { Direct, Record, Replay };
  Phase phase_ = Phase::Direct;
  size_t length_;
  size_t done_ = 0;
  std::vector<uint8_t> record_;  // forward: t after each byte; backward: t before it, in the order of the bytes
  size_t recordPos_ = 0;
  uint32_t recordStartT_ = 0;
  uint32_t periodTurn_ = 0;
  uint32_t shift_ = 0;
  wide::WordTable rotatedOut_;
  wide::WordTable wideSteps_;
  wide::WordTable wideOut_;
  wide::OffsetTables offsetTables_;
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

// Below this many bytes preparing a cycle costs more than it saves: with scalar
// offsets, made one byte at a time, that is most of a cycle; vector kernels make them
// as fast as they use them, and pay off from about 3 KiB (measured: crypt_bench
// BM_CrittLength, the vector path against the short one at 2, 3 and 4 KiB).
constexpr size_t kLongInput = 16384;
constexpr size_t kLongInputWide = 3072;

size_t LongInput() { return PathInUse() == CipherPath::Scalar ? kLongInput : kLongInputWide; }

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

bool CipherPathAvailable(CipherPath path) { return path == CipherPath::Scalar || KernelsOf(path) != nullptr; }

void UseCipherPath(std::optional<CipherPath> path) {
  if (path && !CipherPathAvailable(*path)) Raise(err::InvalidCall);
  g_forcedPath = path;
}

CipherPath CipherPathInUse() { return PathInUse(); }

std::string DigitHash(std::string_view text, int32_t n, std::string_view table) {
  if (n > kMaxHashLength) Raise(err::Overflow);
  if (text.empty()) Raise(err::InvalidCall);
  if (n <= 0) return {};
  const size_t length = text.size();
  const auto code = [&text](size_t position) { return static_cast<size_t>(static_cast<uint8_t>(text[position - 1])); };
  const size_t tableLength = table.size();
  std::string result(static_cast<size_t>(n), '\0');
  // Every value of pos mod length, so the serial chain below has no division (nor this
  // loop: a division per entry was most of a short call's time).
  std::vector<uint32_t> posModLength(tableLength);
  for (size_t p = 0, rest = 0; p < tableLength; ++p) {
    posModLength[p] = static_cast<uint32_t>(rest);
    rest = rest + 1 == length ? 0 : rest + 1;
  }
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

// Events run after the bytes 1, 1002, 2003, ... of the content: `pumpAfter` is the next
// such index.
struct CrittStream::State {
  StepTables steps;
  WheelState start;
  WheelState w;  // the short path's
  std::optional<CycleStream> stream;  // the long path
  EventPump pump;
  size_t length;
  size_t done = 0;
  size_t pumpAfter = 1;
};

CrittStream::CrittStream(size_t length, std::string_view pass, const KeyTables& keys, RandomSource& random,
                         EventPump pump) {
  if (IsBlank(pass) || length == 0) Raise(err::InvalidCall);
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.steps = MakeStepTables(pass, keys);
  const uint32_t r1 = random.StartPosition();
  const uint32_t r2 = random.StartPosition();
  s.start = {(s.steps.g / 2) % kW, static_cast<uint32_t>((length - 1) % kW), r1 % kW, r2 % kW};
  s.w = s.start;
  s.pump = pump;
  s.length = length;
  if (length >= LongInput()) s.stream.emplace(s.steps, s.start, length, true);
}

CrittStream::~CrittStream() = default;

void CrittStream::Next(std::span<uint8_t> bytes) {
  State& s = *state_;
  if (bytes.size() > s.length - s.done) Raise(err::InvalidCall);
  uint8_t* next = bytes.data();
  const size_t last = s.done + bytes.size();
  while (s.done < last) {
    const size_t end = std::min(last, s.pumpAfter + 1);
    const size_t n = end - s.done;
    if (s.stream) {
      s.stream->Forward(next, n);
    } else {
      ForwardShort(s.steps, s.w, next, n);
    }
    next += n;
    s.done = end;
    if (end == s.pumpAfter + 1) {
      if (s.pump != nullptr) s.pump();
      s.pumpAfter += kPumpInterval;
    }
  }
}

std::string CrittStream::Header() const {
  const State& s = *state_;
  if (s.done != s.length) Raise(err::InvalidCall);
  const WheelState w = s.stream ? s.stream->ForwardState(s.start, s.length) : s.w;
  return {static_cast<char>(w.h), static_cast<char>(w.u), static_cast<char>(w.c), static_cast<char>(w.t)};
}

std::string Critt(std::span<uint8_t> bytes, std::string_view pass, const KeyTables& keys, RandomSource& random,
                  EventPump pump) {
  if (IsBlank(pass) || bytes.empty()) return {};
  CrittStream stream(bytes.size(), pass, keys, random, pump);
  stream.Next(bytes);
  return stream.Header();
}

void Decritt(std::span<uint8_t> bytes, std::string_view pass, std::string_view header, const KeyTables& keys,
             EventPump pump) {
  if (header.empty() || IsBlank(pass)) Raise(err::TypeMismatch);
  const StepTables steps = MakeStepTables(pass, keys);
  if (header.size() < 4) Raise(err::InvalidCall);
  WheelState w{static_cast<uint8_t>(header[0]), static_cast<uint8_t>(header[1]), static_cast<uint8_t>(header[2]),
               static_cast<uint8_t>(header[3])};
  if (w.h >= kW || w.u >= kW || w.c >= kW || w.t >= kW) Raise(err::SubscriptOutOfRange);
  if (bytes.size() < LongInput()) {
    BackwardSegments(bytes.size(), pump,
                     [&](size_t begin, size_t end) { BackwardShort(steps, w, bytes.data() + begin, end - begin); });
  } else {
    CycleStream stream(steps, w, bytes.size(), false);
    BackwardSegments(bytes.size(), pump,
                     [&](size_t begin, size_t end) { stream.Backward(bytes.data() + begin, end - begin); });
  }
}

}  // namespace vlm::crypt_detail
