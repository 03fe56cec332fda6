// The scytale transposition of CGenCrypt: a text written down the columns of a grid of
// `iDiametro` rows and read along the rows.
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "crypt/gen_crypt.h"

namespace vlm {

std::string CGenCrypt::ScitalaSToS(const std::string& sIn, int16_t iDiametro) {
  if (iDiametro == 0 || sIn.empty()) return {};
  if (iDiametro < 0) Raise(err::InvalidCall);
  const auto d = static_cast<size_t>(iDiametro);
  std::string out(sIn.size(), '\0');
  size_t next = 0;
  // Row r holds the characters r, r + d, r + 2d, ... of the text.
  for (size_t row = 0; row < d && row < sIn.size(); ++row) {
    for (size_t k = row; k < sIn.size(); k += d) out[next++] = sIn[k];
  }
  return out;
}

std::string CGenCrypt::DeScitalaSToS(const std::string& sIn, int16_t iDiametro) {
  if (iDiametro == 0) Raise(err::DivisionByZero);
  if (sIn.empty()) Raise(err::SubscriptOutOfRange);
  if (iDiametro < 0) Raise(err::InvalidCall);
  const auto d = static_cast<size_t>(iDiametro);
  std::string out(sIn.size(), '\0');
  size_t next = 0;
  for (size_t row = 0; row < d && row < sIn.size(); ++row) {
    for (size_t k = row; k < sIn.size(); k += d) out[k] = sIn[next++];
  }
  return out;
}

}  // namespace vlm
