#pragma once
// The core cipher's rules written plainly, one byte at a time (positions from 1 in the
// build and hash rules, every wheel step through SubMod or mod). The product's fast
// cipher must give exactly its output.
#include <cstdint>
#include <string>
#include <vector>

#include "crypt/product_config.h"

namespace vlm::test {

struct ReferenceKeys {
  std::vector<int32_t> hashKey, keyA, keyB, keyC;  // codes, index 0 = position 1
  std::string pwdDigitTable, digitTable;
};

[[nodiscard]] ReferenceKeys ReferenceBuildKeys(const ProductConfig& config);
[[nodiscard]] std::string ReferencePwdHash(const std::string& s, int32_t n, const std::string& table);
[[nodiscard]] int32_t ReferenceSubMod(int32_t a, int32_t b, int32_t m);
// Enciphers with the random draws r1 and r2 (0 to 254); returns the header.
[[nodiscard]] std::string ReferenceCritt(std::vector<uint8_t>& bytes, const std::string& pass,
                                         const ReferenceKeys& keys, int32_t r1, int32_t r2);
void ReferenceDecritt(std::vector<uint8_t>& bytes, const std::string& pass, const std::string& header,
                      const ReferenceKeys& keys);

}  // namespace vlm::test
