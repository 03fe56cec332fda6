// The layered text cipher of CGenCrypt and its hashes: random filler, transpositions
// and a password-derived mask around the core cipher.

#include "common/app_error.h"
#include "common/caught_error.h"
#include "common/error_numbers.h"
#include "crypt/gen_crypt.h"

namespace vlm {

namespace {

// Limits and layer settings of the layered cipher: the longest text UniqueHash accepts, the
// longest password material, and the scytale diameters and filler length of the inner and outer
// layers.
constexpr int32_t kMaxText = 32767;
constexpr size_t kMaxMaterial = 255;
constexpr int16_t kPlainScitala = 3;
constexpr int16_t kMaskScitala = 4;
constexpr int32_t kOuterFiller = 30;
constexpr int16_t kOuterScitala = 9;

uint8_t Code(char ch) { return static_cast<uint8_t>(ch); }

// The mask must be at least as long as the target; only the target's length is walked.
void XorInto(std::string& target, const std::string& mask) {
  for (size_t i = 0; i < target.size(); ++i) target[i] = static_cast<char>(Code(target[i]) ^ Code(mask[i]));
}

// Runs a layered step; any failure becomes an error number in lErr and an empty text.
template <typename Step>
std::string Trapped(int32_t& lErr, Step step) {
  try {
    return step();
  } catch (...) {
    // The error number replaces whatever lErr held; on success lErr is never written.
    lErr = CurrentError().number;
  }
  return {};
}

}  // namespace

std::string CGenCrypt::Hash(const std::string& Stringa, int16_t Lunghezza) const {
  if (Stringa.empty()) return {};
  return crypt_detail::DigitHash(Stringa, Lunghezza, keys_.digitTable);
}

std::string CGenCrypt::UniqueHash(const std::string& sToCritt, const std::string& sPass) const {
  if (sToCritt.size() > static_cast<size_t>(kMaxText)) Raise(err::Overflow);
  const size_t length = sToCritt.size();
  // With 278 HashKey entries, m is 268. step yields n = (n + 1) mod 268 + 1: from 0 it gives 2,
  // and from 267 it gives 1. So n stays between 1 and 268, inside the table.
  constexpr uint32_t m = crypt_detail::kHashKeyLength - 10;
  std::string a(length, ' ');
  std::string b(length, ' ');
  uint32_t n = 0;
  uint32_t c = 0;
  // n = (n + 1) mod m + 1 and the sums mod 255, by subtraction (every operand is below 255).
  const auto step = [m](uint32_t k) { return k + 1 < m ? k + 2 : k + 2 - m; };
  // The largest sum is 255 + 254 + 94 = 603. That is below 765, so subtracting 510 or 255 at most
  // once is enough.
  const auto mod255 = [](uint32_t v) { return v >= 510 ? v - 510 : v >= 255 ? v - 255 : v; };
  // HashKey position n + 1 counted from 1 is index n.
  for (size_t i = 0; i < length; ++i) {
    n = step(n);
    c = mod255(Code(sToCritt[i]) + keys_.hashKey[n]);
    a[i] = static_cast<char>(c);
  }
  if (!sPass.empty()) XorInto(a, crypt_detail::DigitHash(sPass, static_cast<int32_t>(length), keys_.digitTable));
  for (size_t i = 0; i < length; ++i) {
    n = step(n);
    // The second pass chains c from the previous character, and it starts from the last c of the
    // first pass. It also continues n where the first pass stopped, so b differs from a even for
    // the same text.
    c = mod255(Code(sToCritt[i]) + c + keys_.hashKey[n]);
    b[i] = static_cast<char>(c);
  }
  a = ScitalaSToS(a, 3);
  // Both transposed strings have the text's length, so the XOR lines up character by character.
  XorInto(a, ScitalaSToS(b, 2));
  return a;
}

std::string CGenCrypt::EnlargeS(const std::string& sString, int32_t lNumCar, int16_t iScitala) const {
  if (lNumCar < 0) Raise(err::InvalidCall);
  std::string filled(static_cast<size_t>(lNumCar), '\0');
  for (char& ch : filled) ch = static_cast<char>(random_->FillerCode());
  filled += sString;
  return ScitalaSToS(filled, iScitala);
}

std::string CGenCrypt::DeEnlargeS(const std::string& sString, int32_t lNumCar, int16_t iScitala) {
  std::string text = DeScitalaSToS(sString, iScitala);
  // The filler is counted after undoing the transposition, so lNumCar and iScitala must match
  // those given to EnlargeS.
  if (lNumCar < 0 || static_cast<size_t>(lNumCar) > text.size()) Raise(err::InvalidCall);
  return text.substr(static_cast<size_t>(lNumCar));
}

std::string CGenCrypt::PasswordMaterial(const std::string& sPass) const {
  // A blank password uses the configured default text. Otherwise the material mixes a 20-digit
  // hash of the password, the password itself and the salt.
  std::string material =
      sPass.empty() ? UniqueHash(defaultPass_, {})
                    : UniqueHash(crypt_detail::DigitHash(sPass, 20, keys_.digitTable) + sPass + passSalt_, {});
  if (material.size() > kMaxMaterial) material.resize(kMaxMaterial);
  return material;
}

// The text xor the mask that the material makes for its length (its own inverse).
std::string CGenCrypt::MaskedLayer(const std::string& text, const std::string& material) const {
  const std::string digits =
      crypt_detail::DigitHash(material, static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)),
                              keys_.digitTable);
  std::string masked = text;
  // The mask depends only on the material and the text's length, so applying the layer twice gives
  // the text back.
  XorInto(masked, UniqueHash(digits, material));
  return masked;
}

std::string CGenCrypt::HiCrypt(const std::string& sString, const std::string& sPass, int32_t& lErr,
                               int32_t lStrEnlarge, bool fNoNull) const {
  // With fNoNull an empty text gives an empty result without touching lErr.
  if (fNoNull && sString.empty()) return {};
  return Trapped(lErr, [&] {
    const std::string material = PasswordMaterial(sPass);
    // Inner order: filler and scytale 3, then the mask, then scytale 4, then the core cipher under
    // the material, then 30 filler characters and scytale 9. HiDeCrypt undoes these in reverse.
    const std::string masked = ScitalaSToS(MaskedLayer(EnlargeS(sString, lStrEnlarge, kPlainScitala), material),
                                           kMaskScitala);
    const std::string core = CrittSToS(masked, material);
    // The core cipher reports its own failure and gives nothing; do not pass filler off as a result.
    if (core.empty()) Raise(err::InvalidCall);
    return EnlargeS(core, kOuterFiller, kOuterScitala);
  });
}

std::string CGenCrypt::HiDeCrypt(const std::string& sString, const std::string& sPass, int32_t& lErr,
                                 int32_t lStrEnlarge, bool fNoNull) const {
  if (fNoNull && sString.empty()) return {};
  return Trapped(lErr, [&] {
    const std::string material = PasswordMaterial(sPass);
    const std::string core = DecStoS(DeEnlargeS(sString, kOuterFiller, kOuterScitala), material);
    return DeEnlargeS(MaskedLayer(DeScitalaSToS(core, kMaskScitala), material), lStrEnlarge, kPlainScitala);
  });
}

int32_t CGenCrypt::Customize(const std::string& sCode) {
  constexpr size_t kPart = 20;
  try {
    const std::string p = Hash(sCode, kPart);
    const std::string q = Hash(p, kPart);
    // An empty code hashes to an empty text, so it ends here with error 5.
    if (q.size() < kPart) return err::InvalidCall;
    std::string y(kPart, ' ');
    // The last character of y stays a blank; each other one is a digit's value plus the next
    // digit's code.
    for (size_t i = 0; i + 1 < kPart; ++i) y[i] = static_cast<char>((Code(q[i]) - '0') + Code(q[i + 1]));
    std::string z(kPart, ' ');
    uint32_t k = 37;
    for (size_t i = 0; i < kPart; ++i) {
      // Each character of z depends on the one before, starting from 37.
      z[i] = static_cast<char>(Code(q[i]) + k % 110);
      k = Code(z[i]);
    }
    const std::string v = p + z + q + y;
    std::string keyB(keys_.keyB.begin(), keys_.keyB.end());
    // Positions 2, 4, ..., 160 counted from 1.
    for (size_t j = 0; j < v.size(); ++j) keyB[2 * j + 1] = v[j];
    keyB = ScitalaSToS(keyB, 3);
    // The transposed wheel replaces KeyB in place, which is why Customize is not const.
    std::copy(keyB.begin(), keyB.end(), keys_.keyB.begin());
    return err::Ok;
  } catch (...) {
    return CurrentError().number;
  }
}

}  // namespace vlm
