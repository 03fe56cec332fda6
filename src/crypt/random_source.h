#pragma once
// Where the cipher's random values come from: the start positions of the core cipher
// and the filler characters of the layered cipher. Deciphering never depends on them,
// so tests may inject a fixed sequence to pin exact outputs.
#include <cstdint>
#include <memory>
#include <random>

namespace vlm {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A start position: floor(u * 255) for a uniform u in [0, 1), so 0 to 254.
  [[nodiscard]] virtual uint8_t StartPosition() = 0;
  // A filler code: u * 255 rounded to the nearest integer, halves to even, so 0 to 255.
  [[nodiscard]] virtual uint8_t FillerCode() = 0;
};

// A uniform generator seeded once from the system's entropy source.
class UniformRandomSource final : public RandomSource {
 public:
  UniformRandomSource();
  [[nodiscard]] uint8_t StartPosition() override;
  [[nodiscard]] uint8_t FillerCode() override;

 private:
  [[nodiscard]] double Uniform();

  std::mt19937_64 engine_;
};

[[nodiscard]] std::shared_ptr<RandomSource> MakeUniformRandomSource();

}  // namespace vlm
