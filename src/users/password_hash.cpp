#include "users/password_hash.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <random>
#include <string_view>
#include <vector>

#include "common/ansi.h"
#include "users/sha256.h"

namespace vlm {

namespace {
constexpr std::string_view kPrefix = "$p5$";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 16;
// A stored count above this is refused rather than run: a damaged or hostile store must
// not be able to stall every logon.
constexpr int64_t kMaxIterations = 1'000'000;
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string ToHex(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t b : bytes) {
    text += kHexDigits[b >> 4];
    text += kHexDigits[b & 15];
  }
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly `size` bytes as upper-case hexadecimal digits.
bool FromHex(std::string_view text, size_t size, std::vector<uint8_t>& bytes) {
  if (text.size() != size * 2) return false;
  bytes.assign(size, 0);
  for (size_t i = 0; i < size; ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

struct ParsedHash {
  uint32_t iterations = 0;
  std::vector<uint8_t> salt;
  std::vector<uint8_t> hash;
};

bool Parse(std::string_view text, ParsedHash& parsed) {
  if (!text.starts_with(kPrefix)) return false;
  text.remove_prefix(kPrefix.size());
  const size_t firstSep = text.find('$');
  if (firstSep == std::string_view::npos || firstSep == 0) return false;
  const std::string_view count = text.substr(0, firstSep);
  if (count.front() == '0') return false;  // one spelling per count
  int64_t iterations = 0;
  const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), iterations);
  if (ec != std::errc{} || end != count.data() + count.size() || iterations < 1 || iterations > kMaxIterations) {
    return false;
  }
  const std::string_view rest = text.substr(firstSep + 1);
  const size_t secondSep = rest.find('$');
  if (secondSep == std::string_view::npos) return false;
  parsed.iterations = static_cast<uint32_t>(iterations);
  return FromHex(rest.substr(0, secondSep), kSaltBytes, parsed.salt) &&
         FromHex(rest.substr(secondSep + 1), kHashBytes, parsed.hash);
}

std::vector<uint8_t> Derive(const std::string& password, std::span<const uint8_t> salt, uint32_t iterations) {
  const std::vector<uint8_t> bytes = ToBytes(password);
  return users_detail::Pbkdf2HmacSha256(bytes, salt, iterations, kHashBytes);
}

// Compares without stopping at the first difference.
bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  uint8_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}
}  // namespace

void SystemSalt(std::span<uint8_t> out) {
  std::random_device entropy;
  for (size_t i = 0; i < out.size();) {
    uint32_t word = entropy();
    for (int k = 0; k < 4 && i < out.size(); ++k, ++i, word >>= 8) out[i] = static_cast<uint8_t>(word);
  }
}

std::string HashPasswordText(const std::string& password, int32_t iterations, const SaltSource& salt) {
  const uint32_t rounds = static_cast<uint32_t>(std::clamp<int64_t>(iterations, 1, kMaxIterations));
  std::array<uint8_t, kSaltBytes> saltBytes{};
  if (salt) {
    salt(saltBytes);
  } else {
    SystemSalt(saltBytes);
  }
  const std::vector<uint8_t> hash = Derive(password, saltBytes, rounds);
  return std::string(kPrefix) + std::to_string(rounds) + "$" + ToHex(saltBytes) + "$" + ToHex(hash);
}

bool VerifyPasswordText(const std::string& password, const std::string& hashText) {
  ParsedHash parsed;
  if (!Parse(hashText, parsed)) return false;
  return SameBytes(Derive(password, parsed.salt, parsed.iterations), parsed.hash);
}

bool IsPasswordHashText(const std::string& text) {
  ParsedHash parsed;
  return Parse(text, parsed);
}

}  // namespace vlm
