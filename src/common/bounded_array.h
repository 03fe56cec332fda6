#pragma once
// A resizable array with a lower bound and a "not yet dimensioned" state: the shape of
// the product's arrays of names, dates and bytes, whose callers rely on their bounds
// (names from index 1, a single entry 0 for "none found", a byte vector from 0 or 1).
#include <cstdint>
#include <vector>

#include "common/app_error.h"
#include "common/error_numbers.h"

namespace vlm {

template <typename T>
class BoundedArray {
 public:
  BoundedArray() = default;

  [[nodiscard]] bool Dimensioned() const noexcept { return dimensioned_; }
  // Bounds raise subscript error 9 while the array has no dimensions.
  [[nodiscard]] int64_t LBound() const { Require(); return lower_; }
  [[nodiscard]] int64_t UBound() const { Require(); return lower_ + static_cast<int64_t>(items_.size()) - 1; }
  [[nodiscard]] size_t Size() const noexcept { return items_.size(); }

  // New bounds, every element reset.
  void ReDim(int64_t lower, int64_t upper) {
    if (upper < lower - 1) Raise(err::SubscriptOutOfRange);
    items_.assign(static_cast<size_t>(upper - lower + 1), T{});
    lower_ = lower;
    dimensioned_ = true;
  }
  // New upper bound, keeping every element that still fits; the lower bound stays.
  void ReDimPreserve(int64_t upper) {
    Require();
    if (upper < lower_ - 1) Raise(err::SubscriptOutOfRange);
    items_.resize(static_cast<size_t>(upper - lower_ + 1));
  }
  void Erase() noexcept { items_.clear(); lower_ = 0; dimensioned_ = false; }

  [[nodiscard]] T& operator[](int64_t index) { return items_[Offset(index)]; }
  [[nodiscard]] const T& operator[](int64_t index) const { return items_[Offset(index)]; }

  [[nodiscard]] std::vector<T>& Items() noexcept { return items_; }
  [[nodiscard]] const std::vector<T>& Items() const noexcept { return items_; }

 private:
  void Require() const {
    if (!dimensioned_) Raise(err::SubscriptOutOfRange);
  }
  [[nodiscard]] size_t Offset(int64_t index) const {
    Require();
    if (index < lower_ || index - lower_ >= static_cast<int64_t>(items_.size())) Raise(err::SubscriptOutOfRange);
    return static_cast<size_t>(index - lower_);
  }

  std::vector<T> items_;
  int64_t lower_ = 0;
  bool dimensioned_ = false;
};

}  // namespace vlm
