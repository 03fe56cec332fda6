#include "crypt/key_tables.h"


namespace vlm::crypt_detail {

namespace {

uint8_t Code(char ch) { return static_cast<uint8_t>(ch); }

// Entry i (from 1) is (a + code of S[a]) mod m, a being the code of the source's i-th
// character; S[a] is read from `indexed` (the unchanged source itself, or a finished table).
template <size_t N, typename Indexed>
std::array<uint8_t, N> Build(const std::string& source, const Indexed& indexed, uint8_t modulus) {
  std::array<uint8_t, N> table{};
  for (size_t i = 0; i < N; ++i) {
    const size_t a = Code(source[i]);
    table[i] = static_cast<uint8_t>((a + static_cast<size_t>(indexed(a))) % modulus);
  }
  return table;
}

}  // namespace

KeyTables BuildKeyTables(const ProductConfig& config) {
  KeyTables keys;
  // Sources are printable ASCII (codes 32 to 126), so a always lies inside the indexed text.
  auto sourceAt = [](const std::string& source) { return [&source](size_t a) { return Code(source[a - 1]); }; };
  keys.hashKey = Build<kHashKeyLength>(config.hashKeySource, sourceAt(config.hashKeySource), 95);
  keys.keyA = Build<kWheelLength>(config.keyASource, sourceAt(config.keyASource), 90);
  auto keyAAt = [&keys](size_t a) { return keys.keyA[a - 1]; };
  keys.keyB = Build<kWheelLength>(config.keyBSource, keyAAt, 90);
  keys.keyC = Build<kWheelLength>(config.keyCSource, keyAAt, 90);
  keys.pwdDigitTable = config.pwdDigitTable;
  keys.digitTable = config.digitTable;
  return keys;
}

}  // namespace vlm::crypt_detail
