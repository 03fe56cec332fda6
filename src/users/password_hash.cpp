/*
 * Builds and checks salted password hash texts. Parse splits either form into rounds, salt and
 * digest, Derive runs the system's PBKDF2 over them, and HashText writes the current form in the
 * 64-character alphabet. New texts come from HashPasswordText, HashPasswordTextLike and
 * DecoyHashText, and stored texts are read only through Parse, so every reader accepts the same
 * spellings. PasswordMatcher keeps its last derivation, so one password checked against texts
 * sharing rounds, salt and digest length is derived once.
 */
#include "users/password_hash.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "platform/crypto.h"

namespace vlm {

namespace {
constexpr std::string_view kPrefix = "$p6$";
constexpr std::string_view kOldPrefix = "$p5$";
constexpr size_t kOldBytes = 16;  // salt and hash of the earlier form
// A stored count above this is refused rather than run: a damaged or hostile store must
// not be able to stall every logon.
constexpr int64_t kMaxIterations = 10'000'000;
// A character's position here is its six-bit value.
constexpr char kAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Six bits per character, rounded up: 12 bytes make 16 characters, 9 bytes 12, and 16 bytes 22.
size_t EncodedSize(size_t bytes) { return (bytes * 8 + 5) / 6; }

// Shifts each byte into a bit buffer and emits one character per six bits, high bits first. Only
// the low bits are read, so bits shifted out of the top lose nothing.
std::string Encode64(std::span<const uint8_t> bytes) {
  std::string text;
  uint32_t bits = 0;
  int held = 0;
  for (const uint8_t b : bytes) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kAlphabet[(bits >> held) & 63];
    }
  }
  // A leftover of 2 or 4 bits is filled with zero bits on the right, which is what Decode64
  // requires.
  if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
  return text;
}

int Value64(char c) {
  const char* found = std::find(kAlphabet, kAlphabet + 64, c);
  return found == kAlphabet + 64 ? -1 : static_cast<int>(found - kAlphabet);
}

// Exactly `size` bytes in the alphabet, the spare bits of the last character zero (one
// spelling per value).
bool Decode64(std::string_view text, size_t size, std::vector<uint8_t>& bytes) {
  // The length is checked first, so an extra or missing character fails before any decoding.
  if (text.size() != EncodedSize(size)) return false;
  bytes.clear();
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int v = Value64(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      if (bytes.size() < size) bytes.push_back(static_cast<uint8_t>(bits >> held));
    }
  }
  // The spare bits must be zero: of 22 characters for 16 bytes, the last may carry only two data
  // bits, so another spelling of the same bytes is refused.
  return bytes.size() == size && (bits & ((1u << held) - 1)) == 0;
}

// Upper-case digits only; a lower-case letter gives -1 and the text does not parse.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeHex(std::string_view text, size_t size, std::vector<uint8_t>& bytes) {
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
  std::vector<uint8_t> digest;
  // Counted from the end of the whole text, so it still holds after Parse strips the prefix and
  // count.
  size_t digestStart = 0;  // where the digest begins in the text
  bool current = false;    // the "$p6$" form
};

// "<count>$" at the start of `text`, one spelling per count.
bool TakeCount(std::string_view& text, uint32_t& iterations) {
  const size_t sep = text.find('$');
  // An empty count and a leading zero are refused, so "$" and "0120000$" fail.
  if (sep == std::string_view::npos || sep == 0 || text.front() == '0') return false;
  int64_t count = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + sep, count);
  // from_chars must consume every digit up to the '$', and the count must lie within
  // 1..kMaxIterations before the cast.
  if (ec != std::errc{} || end != text.data() + sep || count < 1 || count > kMaxIterations) return false;
  iterations = static_cast<uint32_t>(count);
  text.remove_prefix(sep + 1);
  return true;
}

bool Parse(std::string_view text, ParsedHash& parsed) {
  const std::string_view whole = text;
  parsed.current = text.starts_with(kPrefix);
  if (!parsed.current && !text.starts_with(kOldPrefix)) return false;
  // Both prefixes are four characters, so this also strips "$p5$".
  text.remove_prefix(kPrefix.size());
  if (!TakeCount(text, parsed.iterations)) return false;
  const size_t sep = text.find('$');
  if (sep == std::string_view::npos) return false;
  const std::string_view salt = text.substr(0, sep);
  const std::string_view digest = text.substr(sep + 1);
  // For "$p6$1$" with a 16-character salt, the digest starts at 4 + 2 + 17 = 23.
  parsed.digestStart = whole.size() - digest.size();
  // The earlier form has a 16-byte salt and a 16-byte hash, each as 32 hex digits.
  if (!parsed.current) return DecodeHex(salt, kOldBytes, parsed.salt) && DecodeHex(digest, kOldBytes, parsed.digest);
  if (!Decode64(salt, kSaltBytes, parsed.salt)) return false;
  // Tried as an account digest of 16 bytes, then as a history entry's 9; the lengths in characters
  // differ, so at most one fits.
  for (const size_t size : {kAccountDigestBytes, kHistoryDigestBytes}) {
    if (Decode64(digest, size, parsed.digest)) return true;
  }
  return false;
}

std::vector<uint8_t> Derive(const std::string& password, std::span<const uint8_t> salt, uint32_t iterations,
                            size_t size) {
  std::vector<uint8_t> derived(size);
  const std::vector<uint8_t> bytes = ToBytes(password);
  // A derivation the system refuses is raised: a false "wrong password" would lock out.
  if (const int32_t rc = platform::Pbkdf2HmacSha256(bytes, salt, iterations, derived); rc != 0) Raise(rc);
  return derived;
}

// Compares without stopping at the first difference.
bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // Texts of different length return at once; equal lengths are always compared in full.
  if (a.size() != b.size()) return false;
  uint8_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

std::string HashText(uint32_t iterations, std::span<const uint8_t> salt, std::span<const uint8_t> digest) {
  return std::string(kPrefix) + std::to_string(iterations) + "$" + Encode64(salt) + "$" + Encode64(digest);
}
}  // namespace

void SystemSalt(std::span<uint8_t> out) {
  if (const int32_t rc = platform::RandomBytes(out); rc != 0) Raise(rc);
}

std::string HashPasswordText(const std::string& password, int32_t iterations, const SaltSource& salt,
                             size_t digestBytes) {
  // The rounds are clamped into what Parse accepts, so 0 or a negative count becomes 1 and the
  // text verifies later.
  const auto rounds = static_cast<uint32_t>(std::clamp<int64_t>(iterations, 1, kMaxIterations));
  std::array<uint8_t, kSaltBytes> saltBytes{};
  // An empty std::function falls back to SystemSalt.
  if (salt) {
    salt(saltBytes);
  } else {
    SystemSalt(saltBytes);
  }
  return HashText(rounds, saltBytes, Derive(password, saltBytes, rounds, digestBytes));
}

const std::string& DecoyHashText(int32_t iterations) {
  // Random salt and digest: it costs what a real hash costs to verify and matches no
  // password. Made once per process and round count; a derivation is not needed.
  static std::string decoy;
  static int32_t decoyIterations = 0;
  // The returned reference always names this one static string, so a call with another count
  // replaces the text it holds.
  if (decoy.empty() || decoyIterations != iterations) {
    std::array<uint8_t, kSaltBytes> saltBytes{};
    std::array<uint8_t, kAccountDigestBytes> digest{};
    SystemSalt(saltBytes);
    // A random digest of account size, so Parse accepts the decoy as a current hash.
    SystemSalt(digest);
    decoy = HashText(static_cast<uint32_t>(std::clamp<int64_t>(iterations, 1, kMaxIterations)), saltBytes, digest);
    decoyIterations = iterations;
  }
  return decoy;
}

std::string HashPasswordTextLike(const std::string& password, const std::string& sameSaltAs) {
  ParsedHash parsed;
  // Only a current-form text is accepted, and the result always has a history digest, even when
  // `sameSaltAs` carries an account digest.
  if (!Parse(sameSaltAs, parsed) || !parsed.current) Raise(err::InvalidCall);
  return HashText(parsed.iterations, parsed.salt, Derive(password, parsed.salt, parsed.iterations, kHistoryDigestBytes));
}

bool VerifyPasswordText(const std::string& password, const std::string& stored) {
  PasswordMatcher matcher(password);
  return matcher.Matches(stored);
}

bool PasswordMatcher::Matches(const std::string& stored) {
  ParsedHash parsed;
  // A text that is not a hash is a password kept as given, compared byte for byte without any
  // derivation.
  if (!Parse(stored, parsed)) return SameBytes(ToBytes(password_), ToBytes(stored));
  // Texts hashed alike share everything before the digest, and their digest length.
  const std::string key = stored.substr(0, parsed.digestStart) + std::to_string(parsed.digest.size());
  if (key != lastKey_) {
    const std::vector<uint8_t> derived = Derive(password_, parsed.salt, parsed.iterations, parsed.digest.size());
    lastDigest_.assign(derived.begin(), derived.end());
    lastKey_ = key;
  }
  // On a key hit the cached digest is compared without a new derivation.
  return SameBytes(ToBytes(lastDigest_), parsed.digest);
}

bool IsPasswordHashText(const std::string& text) {
  ParsedHash parsed;
  return Parse(text, parsed);
}

bool IsCurrentPasswordHash(const std::string& stored, int32_t iterations) {
  ParsedHash parsed;
  // The earlier form, or fewer rounds than asked, gives false, so the caller renews that text.
  return Parse(stored, parsed) && parsed.current && static_cast<int64_t>(parsed.iterations) >= iterations;
}

std::string HashTextSaltPart(const std::string& stored) {
  ParsedHash parsed;
  // Empty for the earlier form and for any text that is not a hash.
  if (!Parse(stored, parsed) || !parsed.current) return {};
  return stored.substr(0, parsed.digestStart);
}

}  // namespace vlm
