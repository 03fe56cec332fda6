#pragma once
// Fixtures of the cipher tests: a random source that replays fixed values, texts with
// every byte value, and cipher objects over the product's committed configuration.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "crypt/gen_crypt.h"
#include "crypt/product_config.h"
#include "crypt/random_source.h"
#include "support/raised_by.h"

namespace vlm::test {

// Replays queued values (start positions and filler codes draw from one queue, in
// call order); once empty it repeats `fallback`.
class SequenceRandomSource final : public RandomSource {
 public:
  explicit SequenceRandomSource(std::vector<uint8_t> values = {}, uint8_t fallback = 0)
      : values_(values.begin(), values.end()), fallback_(fallback) {}
  void Queue(uint8_t value) { values_.push_back(value); }
  [[nodiscard]] uint8_t StartPosition() override { return Next(); }
  [[nodiscard]] uint8_t FillerCode() override { return Next(); }
  [[nodiscard]] size_t Draws() const { return draws_; }

 private:
  uint8_t Next() {
    ++draws_;
    if (values_.empty()) return fallback_;
    const uint8_t v = values_.front();
    values_.pop_front();
    return v;
  }
  std::deque<uint8_t> values_;
  uint8_t fallback_;
  size_t draws_ = 0;
};

// The committed product configuration (copied beside the test executable).
[[nodiscard]] inline const ProductConfig& CommittedConfig() { return ProductConfiguration(); }

// A text of `length` characters cycling through every byte value, starting at `first`.
[[nodiscard]] inline std::string EveryByte(size_t length, uint8_t first = 0) {
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(static_cast<uint8_t>(first + i * 7 + i / 256));
  return text;
}

[[nodiscard]] inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
[[nodiscard]] inline std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace vlm::test
