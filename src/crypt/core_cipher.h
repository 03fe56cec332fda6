#pragma once
// The core keyed byte cipher and the digit hash it is keyed with. These are the class's
// private workings, kept here so that tests can reach them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crypt/key_tables.h"
#include "crypt/random_source.h"

namespace vlm::crypt_detail {

// Lets the program's pending events run during long calls.
using EventPump = void (*)();

// Events run after every this many bytes (the first time after the second byte).
inline constexpr size_t kPumpInterval = 1001;

// `n` decimal digits '0'..'8' hashed from `text` over the 206-character `table`; none when
// n <= 0. An empty `text` raises error 5; n above 32767 raises overflow error 6.
[[nodiscard]] std::string DigitHash(std::string_view text, int32_t n, std::string_view table);

// The non-negative remainder of a - b modulo m: whole multiples of m are added to the
// difference first, so a negative difference wraps onto the wheel.
[[nodiscard]] int32_t SubMod(int32_t a, int32_t b, int32_t m);

// Long inputs go through AVX-512 kernels where the CPU has them, or through scalar
// blocks. Both give the same bytes. (AVX2 kernels, whose look-ups are gathers, measured
// two to three times slower than the scalar blocks, so there are none.)
enum class CipherPath { Scalar, Avx512 };

[[nodiscard]] bool CipherPathAvailable(CipherPath path);
// Forces a path the CPU has (error 5 otherwise), for tests and benchmarks that compare
// them; none goes back to the best one.
void UseCipherPath(std::optional<CipherPath> path);
[[nodiscard]] CipherPath CipherPathInUse();

// Enciphers `bytes` in place under `pass` and returns the four-character header (the
// final positions h, u, c, t). Returns an empty header, leaving `bytes` unchanged, when
// `pass` is blank or there are no bytes.
[[nodiscard]] std::string Critt(std::span<uint8_t> bytes, std::string_view pass, const KeyTables& keys,
                                RandomSource& random, EventPump pump);

// Enciphers a content of known length piece after piece, each in place: the bytes and the
// header are those Critt gives the whole content, however it is cut, and events run after
// the same bytes. So a file can be enciphered through a small buffer.
class CrittStream {
 public:
  // `length` bytes in all, at least one, under a password that is not blank (5
  // otherwise). Draws the two random start positions.
  CrittStream(size_t length, std::string_view pass, const KeyTables& keys, RandomSource& random, EventPump pump);
  ~CrittStream();
  CrittStream(const CrittStream&) = delete;
  CrittStream& operator=(const CrittStream&) = delete;

  // Enciphers the next bytes of the content; raises 5 past its length.
  void Next(std::span<uint8_t> bytes);
  // The four-character header, once every byte is enciphered (5 before).
  [[nodiscard]] std::string Header() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Deciphers `bytes` in place. Raises 13 for an empty header or a blank password, 5 for a
// header shorter than four characters, 9 for a position outside its wheel.
void Decritt(std::span<uint8_t> bytes, std::string_view pass, std::string_view header, const KeyTables& keys,
             EventPump pump);

}  // namespace vlm::crypt_detail
