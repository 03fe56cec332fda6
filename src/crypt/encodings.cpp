// Hexadecimal text and the byte-vector conversions of CGenCrypt.
#include <algorithm>
#include <array>

#include "common/app_error.h"
#include "common/caught_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "crypt/gen_crypt.h"

namespace vlm {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Marks a character that is no hex digit; no digit value reaches 0xFF, so the mark cannot clash
// with one.
constexpr uint8_t kNotHex = 0xFF;

// Built at compile time: every entry starts as kNotHex, then 0-9 and both cases of A-F get 0..15,
// so 'b' and 'B' both read as 11.
constexpr std::array<uint8_t, 256> MakeHexValues() {
  std::array<uint8_t, 256> values{};
  for (auto& v : values) v = kNotHex;
  for (uint8_t d = 0; d < 10; ++d) values['0' + d] = d;
  for (uint8_t d = 0; d < 6; ++d) {
    values['A' + d] = static_cast<uint8_t>(10 + d);
    values['a' + d] = static_cast<uint8_t>(10 + d);
  }
  return values;
}
constexpr std::array<uint8_t, 256> kHexValues = MakeHexValues();

}  // namespace

// Each byte becomes two uppercase digits, high nibble first: byte 0xA7 gives "A7", so the result
// is twice as long, and empty input gives an empty string.
std::string CGenCrypt::HexString(const std::string& sString) {
  std::string hex(sString.size() * 2, '0');
  for (size_t i = 0; i < sString.size(); ++i) {
    const auto code = static_cast<uint8_t>(sString[i]);
    hex[2 * i] = kHexDigits[code >> 4];
    hex[2 * i + 1] = kHexDigits[code & 0xF];
  }
  return hex;
}

// Reads pairs of digits in either case; an odd trailing character is dropped, since the length is
// halved down, and any other character raises TypeMismatch.
std::string CGenCrypt::DeHexString(const std::string& sHexString) {
  std::string text(sHexString.size() / 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t high = kHexValues[static_cast<uint8_t>(sHexString[2 * i])];
    const uint8_t low = kHexValues[static_cast<uint8_t>(sHexString[2 * i + 1])];
    if (high == kNotHex || low == kNotHex) Raise(err::TypeMismatch);
    text[i] = static_cast<char>((high << 4) | low);
  }
  return text;
}

// Empty input returns SubscriptOutOfRange without touching the array; otherwise the bounds run
// 0..size-1 or 1..size, so "abc" one-based gives 1..3. A throwing ReDim is turned into
// CurrentError's number.
int32_t CGenCrypt::CStringToArr(const std::string& sString, BoundedArray<uint8_t>& abVector, bool fZeroBased) {
  if (sString.empty()) return err::SubscriptOutOfRange;
  const int64_t lower = fZeroBased ? 0 : 1;
  try {
    abVector.ReDim(lower, lower + static_cast<int64_t>(sString.size()) - 1);
  } catch (...) {
    return CurrentError().number;
  }
  std::copy(sString.begin(), sString.end(), abVector.Items().begin());
  return err::Ok;
}

// An empty array returns -1 and leaves sString as it was.
int32_t CGenCrypt::CArrToString(const BoundedArray<uint8_t>& abVector, std::string& sString) {
  if (KorCommon::ArrayIsEmpty(abVector)) return -1;
  sString.assign(abVector.Items().begin(), abVector.Items().end());
  return err::Ok;
}

}  // namespace vlm
