// DecStoS over any ciphertext: a text four characters shorter, or one of the errors a
// short text or a bad header raises.
#include "common/app_error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = vlm::fuzz::Text(data, size);
  try {
    const std::string plain = vlm::fuzz::Cipher().DecStoS(text, vlm::fuzz::kPass);
    vlm::fuzz::Require(plain.size() + 4 == size);
  } catch (const vlm::AppError& e) {
    vlm::fuzz::Require(e.Number() == 9);
  }
  return 0;
}
