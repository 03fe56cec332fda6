// The container reader over any bytes, without a file: head, body and deciphering, as
// UnlockFile and DecFileToS run them (the password check skipped, to reach the cipher).
// Whatever the lengths in the bytes say, nothing is read or allocated beyond them.
#include "common/app_error.h"
#include "crypt/container_format.h"
#include "crypt/core_cipher.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace detail = vlm::crypt_detail;
  detail::SpanByteSource source(std::span<const uint8_t>(data, size));
  try {
    const detail::ContainerHead head = detail::ReadContainerHead(source);
    std::vector<uint8_t> body = detail::ReadContainerBody(source, head);
    vlm::fuzz::Require(body.size() <= size);
    detail::Decritt(body, vlm::fuzz::kPass, detail::CheckedHeader(head), vlm::fuzz::Cipher().Keys(), nullptr);
  } catch (const vlm::AppError& e) {
    const int32_t n = e.Number();
    vlm::fuzz::Require(n == 62 || n == 9 || n == 5 || n == 13);
  }
  return 0;
}
