#include "reference_cipher.h"

#include <cstdlib>

namespace vlm::test {

namespace {
int32_t Asc(const std::string& s, int32_t position) { return static_cast<uint8_t>(s[static_cast<size_t>(position - 1)]); }

std::vector<int32_t> BuildRule(const std::string& source, const std::vector<int32_t>* finished, int32_t modulus) {
  std::vector<int32_t> table(source.size());
  for (int32_t i = 1; i <= static_cast<int32_t>(source.size()); ++i) {
    const int32_t a = Asc(source, i);
    const int32_t indexed = finished == nullptr ? Asc(source, a) : (*finished)[static_cast<size_t>(a - 1)];
    table[static_cast<size_t>(i - 1)] = (a + indexed) % modulus;
  }
  return table;
}

struct Password {
  std::vector<int32_t> p;
  int32_t g = 0;
};

Password Wheel(const std::string& pass, const ReferenceKeys& keys) {
  const std::string d = ReferencePwdHash(pass, 254, keys.pwdDigitTable);
  Password w;
  for (int32_t k = 0; k < 254; ++k) w.p.push_back(static_cast<uint8_t>(d[static_cast<size_t>(k)]));
  for (int32_t code : w.p) w.g += code;
  w.g %= 256;
  return w;
}
}  // namespace

ReferenceKeys ReferenceBuildKeys(const ProductConfig& config) {
  ReferenceKeys keys;
  keys.hashKey = BuildRule(config.hashKeySource, nullptr, 95);
  keys.keyA = BuildRule(config.keyASource, nullptr, 90);
  keys.keyB = BuildRule(config.keyBSource, &keys.keyA, 90);
  keys.keyC = BuildRule(config.keyCSource, &keys.keyA, 90);
  keys.pwdDigitTable = config.pwdDigitTable;
  keys.digitTable = config.digitTable;
  return keys;
}

std::string ReferencePwdHash(const std::string& s, int32_t n, const std::string& table) {
  const auto length = static_cast<int32_t>(s.size());
  int32_t a = Asc(s, length) % (length + 1);
  int32_t pos = 0;
  std::string result;
  while (static_cast<int32_t>(result.size()) < n) {
    if (a == 0) a = 1;
    pos = (pos + Asc(s, a) + a) % 206;
    if (pos == 0) pos = 1;
    result += static_cast<char>('0' + Asc(table, pos) % 9);
    a = pos % length;
  }
  return result;
}

int32_t ReferenceSubMod(int32_t a, int32_t b, int32_t m) {
  const auto a16 = static_cast<int16_t>(a);
  const auto b16 = static_cast<int16_t>(b);
  const int32_t diff = a16 - b16;
  return (diff + m * (std::abs(diff) / m + 1)) % m;
}

std::string ReferenceCritt(std::vector<uint8_t>& bytes, const std::string& pass, const ReferenceKeys& keys,
                           int32_t r1, int32_t r2) {
  const Password w = Wheel(pass, keys);
  const auto n = static_cast<int64_t>(bytes.size());
  int32_t h = (w.g / 2) % 254;
  auto u = static_cast<int32_t>((n - 1) % 254);
  int32_t c = r1 % 254;
  int32_t t = r2 % 254;
  for (int64_t i = 0; i < n; ++i) {
    h = (h + 1) % 254;
    u = (u + w.p[static_cast<size_t>(h)] + w.g) % 254;
    c = (c + keys.keyA[static_cast<size_t>(u)]) % 254;
    t = (t + keys.keyB[static_cast<size_t>(c)] + w.g) % 254;
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>((bytes[static_cast<size_t>(i)] + keys.keyC[static_cast<size_t>(t)] + w.g) % 256);
  }
  return {static_cast<char>(h), static_cast<char>(u), static_cast<char>(c), static_cast<char>(t)};
}

void ReferenceDecritt(std::vector<uint8_t>& bytes, const std::string& pass, const std::string& header,
                      const ReferenceKeys& keys) {
  const Password w = Wheel(pass, keys);
  int32_t h = static_cast<uint8_t>(header[0]);
  int32_t u = static_cast<uint8_t>(header[1]);
  int32_t c = static_cast<uint8_t>(header[2]);
  int32_t t = static_cast<uint8_t>(header[3]);
  for (auto i = static_cast<int64_t>(bytes.size()) - 1; i >= 0; --i) {
    auto& b = bytes[static_cast<size_t>(i)];
    b = static_cast<uint8_t>(ReferenceSubMod(b, w.g + keys.keyC[static_cast<size_t>(t)], 256));
    t = ReferenceSubMod(t, keys.keyB[static_cast<size_t>(c)] + w.g, 254);
    c = ReferenceSubMod(c, keys.keyA[static_cast<size_t>(u)], 254);
    u = ReferenceSubMod(u, w.p[static_cast<size_t>(h)] + w.g, 254);
    h = ReferenceSubMod(h, 1, 254);
  }
}

}  // namespace vlm::test
