// DeHexString over any text: error 13 or the decoded bytes, which encode back to the
// same digits (upper case).
#include "common/app_error.h"
#include "common/ansi.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vlm::CGenCrypt;
  const std::string text = vlm::fuzz::Text(data, size);
  try {
    const std::string decoded = CGenCrypt::DeHexString(text);
    vlm::fuzz::Require(decoded.size() == size / 2);
    vlm::fuzz::Require(CGenCrypt::HexString(decoded) == vlm::ToUpper(text.substr(0, decoded.size() * 2)));
  } catch (const vlm::AppError& e) {
    vlm::fuzz::Require(e.Number() == 13);
  }
  return 0;
}
