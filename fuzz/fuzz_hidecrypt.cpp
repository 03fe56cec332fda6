// HiDeCrypt over any ciphertext, enlargement and flag (taken from the first bytes): it
// never raises; a failure leaves an error number and an empty text.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t enlarge = data[0] <= 200 ? data[0] : -1;
  const bool noNull = (data[1] & 1) != 0;
  const std::string pass = (data[1] & 2) != 0 ? std::string() : std::string(vlm::fuzz::kPass);
  const std::string text = vlm::fuzz::Text(data + 2, size - 2);
  int32_t lErr = 0;
  const std::string plain = vlm::fuzz::Cipher().HiDeCrypt(text, pass, lErr, enlarge, noNull);
  vlm::fuzz::Require(lErr == 0 || plain.empty());
  if (lErr == 0 && !(noNull && text.empty())) vlm::fuzz::Require(plain.size() + static_cast<size_t>(enlarge) + 34 == text.size());
  return 0;
}
