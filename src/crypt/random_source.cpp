/*
 * Each object owns a 64-bit Mersenne Twister, seeded once from eight words of std::random_device
 * through a seed_seq. Canonical doubles from it become core-cipher start positions from 0 to 254
 * and filler codes from 0 to 255.
 */
#include "crypt/random_source.h"

#include <array>
#include <cmath>

#include "common/rounding.h"

namespace vlm {

namespace {
std::mt19937_64 SeededEngine() {
  std::random_device entropy;
  std::array<std::random_device::result_type, 8> seed{};
  for (auto& word : seed) word = entropy();
  std::seed_seq sequence(seed.begin(), seed.end());
  return std::mt19937_64(sequence);
}
}  // namespace

UniformRandomSource::UniformRandomSource() : engine_(SeededEngine()) {}

double UniformRandomSource::Uniform() { return std::generate_canonical<double, 53>(engine_); }

uint8_t UniformRandomSource::StartPosition() {
  // generate_canonical may return 1.0 with some library versions; keep the range.
  const double scaled = std::floor(Uniform() * 255.0);
  return static_cast<uint8_t>(scaled >= 255.0 ? 254.0 : scaled);
}

uint8_t UniformRandomSource::FillerCode() {
  // Example: u = 0.5 gives 127.5, which rounds half to even to 128.
  return static_cast<uint8_t>(RoundHalfEven(Uniform() * 255.0));
}

std::shared_ptr<RandomSource> MakeUniformRandomSource() { return std::make_shared<UniformRandomSource>(); }

}  // namespace vlm
