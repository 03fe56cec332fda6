#include "platform/crypto.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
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

#define VLM_TEXT_OF(x) #x
#define VLM_TEXT(x) VLM_TEXT_OF(x)
constexpr char kLibrary[] = "libcrypto.so." VLM_TEXT(OPENSSL_SHLIB_VERSION);

// libcrypto is opened at the first call, not when a program starts: the checker, which
// runs all day, never hashes a password and so never carries the library's pages.
struct Library {
  decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
  decltype(&::EVP_Digest) digest = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::RAND_bytes) randomBytes = nullptr;
};

template <typename Function>
void Bind(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
}

// The library's functions; nullptr when it cannot be opened (every call then fails with 5).
const Library* Crypto() {
  static const Library library = [] {
    Library bound;
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return bound;
    Bind(handle, "PKCS5_PBKDF2_HMAC", bound.pbkdf2);
    Bind(handle, "EVP_Digest", bound.digest);
    Bind(handle, "EVP_sha256", bound.sha256);
    Bind(handle, "RAND_bytes", bound.randomBytes);
    return bound;
  }();
  const bool complete = library.pbkdf2 && library.digest && library.sha256 && library.randomBytes;
  return complete ? &library : nullptr;
}
}  // namespace

int32_t Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint32_t iterations,
                         std::span<uint8_t> out) {
  if (iterations < 1 || iterations > static_cast<uint32_t>(INT_MAX) || !FitsInt(password.size()) ||
      !FitsInt(salt.size()) || !FitsInt(out.size()) || out.empty()) {
    return err::InvalidCall;
  }
  const Library* crypto = Crypto();
  if (crypto == nullptr) return err::InvalidCall;
  const int ok = crypto->pbkdf2(Chars(password), static_cast<int>(password.size()),
                                reinterpret_cast<const unsigned char*>(Chars(salt)), static_cast<int>(salt.size()),
                                static_cast<int>(iterations), crypto->sha256(), static_cast<int>(out.size()),
                                out.data());
  return ok == 1 ? err::Ok : err::InvalidCall;
}

int32_t Sha256(std::span<const uint8_t> data, Sha256Digest& digest) {
  const Library* crypto = Crypto();
  if (crypto == nullptr) return err::InvalidCall;
  unsigned int size = 0;
  const int ok = crypto->digest(Chars(data), data.size(), digest.data(), &size, crypto->sha256(), nullptr);
  return ok == 1 && size == digest.size() ? err::Ok : err::InvalidCall;
}

int32_t RandomBytes(std::span<uint8_t> out) {
  if (out.empty()) return err::Ok;
  if (!FitsInt(out.size())) return err::InvalidCall;
  const Library* crypto = Crypto();
  if (crypto == nullptr) return err::InvalidCall;
  return crypto->randomBytes(out.data(), static_cast<int>(out.size())) == 1 ? err::Ok : err::InvalidCall;
}

}  // namespace vlm::platform
