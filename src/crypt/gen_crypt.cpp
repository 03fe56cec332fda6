/*
 * Builds cipher objects and wraps the core cipher. Each object's keys come from a product
 * configuration that is validated before the key tables are built. The core cipher's header and
 * body are packed into one string.
 */
#include "crypt/gen_crypt.h"

#include <algorithm>

#include "common/app_error.h"
#include "common/caught_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace vlm {

namespace {
// A writable byte view of the text from `offset` to its end; the offset must not exceed the text's
// size.
std::span<uint8_t> BytesOf(std::string& text, size_t offset = 0) {
  return {reinterpret_cast<uint8_t*>(text.data()) + offset, text.size() - offset};
}
}  // namespace

CGenCrypt::CGenCrypt() : CGenCrypt(ProductConfiguration()) {}

CGenCrypt::CGenCrypt(const ProductConfig& config, std::shared_ptr<RandomSource> random)
    : passSalt_(config.passSalt),
      defaultPass_(config.defaultPass),
      random_(random ? std::move(random) : MakeUniformRandomSource()),
      pump_(&platform::PumpEvents) {
  // Validation comes first because BuildKeyTables indexes each source by its characters' codes and
  // relies on their lengths and character sets.
  ValidateProductConfig(config, "CGenCrypt");
  keys_ = crypt_detail::BuildKeyTables(config);
}

void CGenCrypt::ReportCrittFailure() {
  (void)platform::ShowMessageBox(CurrentError().description, KorCommon::ProgramName() + ":Crypt.Critt",
                                 platform::mb::Ok);
}

std::string CGenCrypt::Critt(std::span<uint8_t> bytes, const std::string& pass) const {
  std::string header;
  // Any exception from the core cipher is shown in a message box and swallowed, so an empty header
  // is the only sign of failure.
  if (!CrittStep([&] { header = crypt_detail::Critt(bytes, pass, keys_, *random_, pump_); })) return {};
  return header;
}

void CGenCrypt::Decritt(std::span<uint8_t> bytes, const std::string& pass, const std::string& header) const {
  crypt_detail::Decritt(bytes, pass, header, keys_, pump_);
}

std::string CGenCrypt::CrittSToS(const std::string& sString, const std::string& sPass) const {
  // An empty text cannot be given bounds as a byte vector.
  if (sString.empty()) Raise(err::SubscriptOutOfRange);
  // The body is enciphered in place behind room for the header: no copy besides the result.
  std::string result(4, '\0');
  result += sString;
  // For "abc" the result is four NUL characters then "abc"; only bytes 4 to 6 are enciphered in
  // place, and the header later overwrites the first four.
  const std::string header = Critt(BytesOf(result, 4), sPass);
  if (header.empty()) return {};
  std::copy(header.begin(), header.end(), result.begin());
  return result;
}

std::string CGenCrypt::DecStoS(const std::string& sString, const std::string& sPass) const {
  // The header takes the first 4 characters, so at least one body character must follow: a
  // 5-character text gives a 1-character body.
  if (sString.size() <= 4) Raise(err::SubscriptOutOfRange);
  std::string body = sString.substr(4);
  Decritt(BytesOf(body), sPass, sString.substr(0, 4));
  return body;
}

void CGenCrypt::SecureDel(bool /*blnX*/) noexcept { secureDel_ = true; }

}  // namespace vlm
