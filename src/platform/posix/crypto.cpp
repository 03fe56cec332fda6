#include "platform/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "common/error_numbers.h"

namespace vlm::platform {

namespace {
// What an int-sized OpenSSL length can carry.
bool FitsInt(size_t size) { return size <= static_cast<size_t>(INT_MAX); }

// OpenSSL wants a non-null pointer even for an empty buffer.
const char* Chars(std::span<const uint8_t> bytes) {
  static const char kEmpty = 0;
  return bytes.empty() ? &kEmpty : reinterpret_cast<const char*>(bytes.data());
}
}  // namespace

int32_t Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint32_t iterations,
                         std::span<uint8_t> out) {
  if (iterations < 1 || iterations > static_cast<uint32_t>(INT_MAX) || !FitsInt(password.size()) ||
      !FitsInt(salt.size()) || !FitsInt(out.size()) || out.empty()) {
    return err::InvalidCall;
  }
  const int ok = ::PKCS5_PBKDF2_HMAC(Chars(password), static_cast<int>(password.size()),
                                     reinterpret_cast<const unsigned char*>(Chars(salt)), static_cast<int>(salt.size()),
                                     static_cast<int>(iterations), ::EVP_sha256(), static_cast<int>(out.size()),
                                     out.data());
  return ok == 1 ? err::Ok : err::InvalidCall;
}

int32_t Sha256(std::span<const uint8_t> data, Sha256Digest& digest) {
  unsigned int size = 0;
  const int ok = ::EVP_Digest(Chars(data), data.size(), digest.data(), &size, ::EVP_sha256(), nullptr);
  return ok == 1 && size == digest.size() ? err::Ok : err::InvalidCall;
}

int32_t RandomBytes(std::span<uint8_t> out) {
  if (out.empty()) return err::Ok;
  if (!FitsInt(out.size())) return err::InvalidCall;
  return ::RAND_bytes(out.data(), static_cast<int>(out.size())) == 1 ? err::Ok : err::InvalidCall;
}

}  // namespace vlm::platform
