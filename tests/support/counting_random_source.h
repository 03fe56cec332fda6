#pragma once
// A random source whose draws follow a fixed formula, for enciphered outputs that tests pin.
#include <cstdint>

#include "crypt/random_source.h"

namespace vlm::test {

class CountingRandomSource final : public RandomSource {
 public:
  [[nodiscard]] uint8_t StartPosition() override { return static_cast<uint8_t>(Next() % 255); }
  [[nodiscard]] uint8_t FillerCode() override { return static_cast<uint8_t>(Next()); }

 private:
  uint32_t Next() { return (count_++ * 97 + 31) % 256; }
  uint32_t count_ = 0;
};

}  // namespace vlm::test
