// DeScitalaSToS over any text and diameter (the first two bytes): the inverse of
// ScitalaSToS, or error 11 (diameter 0), 9 (empty text) or 5 (negative diameter).
#include "common/app_error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vlm::CGenCrypt;
  if (size < 2) return 0;
  const auto diameter = static_cast<int16_t>(static_cast<uint16_t>(data[0] | data[1] << 8));
  const std::string text = vlm::fuzz::Text(data + 2, size - 2);
  try {
    const std::string plain = CGenCrypt::DeScitalaSToS(text, diameter);
    vlm::fuzz::Require(CGenCrypt::ScitalaSToS(plain, diameter) == text);
  } catch (const vlm::AppError& e) {
    vlm::fuzz::Require(e.Number() == 11 || e.Number() == 9 || e.Number() == 5);
  }
  return 0;
}
