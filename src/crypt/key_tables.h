#pragma once
// The key tables of a cipher object, built once from the product's key sources.
// Entries are stored as their codes; positions are 0-based here (the build rules count
// from 1).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypt/product_config.h"

namespace vlm::crypt_detail {

inline constexpr size_t kWheelLength = 254;
inline constexpr size_t kHashKeyLength = 278;
inline constexpr size_t kDigitTableLength = 206;

using Wheel = std::array<uint8_t, kWheelLength>;

struct KeyTables {
  std::array<uint8_t, kHashKeyLength> hashKey{};  // codes 0 to 94
  Wheel keyA{};                                   // codes 0 to 89
  Wheel keyB{};                                   // codes 0 to 89 until Customize changes it
  Wheel keyC{};                                   // codes 0 to 89
  std::string pwdDigitTable;                      // 206 characters
  std::string digitTable;                         // 206 characters
};

// Applies the building rules; the configuration must have been validated.
[[nodiscard]] KeyTables BuildKeyTables(const ProductConfig& config);

}  // namespace vlm::crypt_detail
