/*
 * Derives keys with PBKDF2-HMAC-SHA256, hashes with SHA-256 and draws random bytes through the
 * Windows CNG (BCrypt) calls. Algorithm and hash handles are held by unique_handle owners whose
 * close keeps the thread's last error, so they are released on every return path. Every failure,
 * bad input included, comes back as err::InvalidCall, and success comes back as err::Ok.
 */
#include "platform/crypto.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <bcrypt.h>

#include <climits>

#include "common/error_numbers.h"
#include "platform/unique_handle.h"

namespace vlm::platform {

namespace {
// Owner traits for an algorithm provider, where null is the invalid value.
struct algorithm_traits {
  using type = BCRYPT_ALG_HANDLE;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept {
    const DWORD saved = ::GetLastError();
    (void)::BCryptCloseAlgorithmProvider(h, 0);
    ::SetLastError(saved);
  }
};
using unique_algorithm = unique_handle<algorithm_traits>;

struct hash_traits {
  using type = BCRYPT_HASH_HANDLE;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept {
    const DWORD saved = ::GetLastError();
    (void)::BCryptDestroyHash(h);
    ::SetLastError(saved);
  }
};
using unique_hash = unique_handle<hash_traits>;

// NTSTATUS values at or above zero are success or informational codes; only negative values are
// errors.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// BCrypt takes lengths as ULONG, which is 32 bits on Windows, so a larger span is refused rather
// than cut short by the cast.
bool FitsUlong(size_t size) { return size <= ULONG_MAX; }

// BCrypt takes its input buffers as non-const.
PUCHAR Bytes(std::span<const uint8_t> bytes) { return const_cast<PUCHAR>(bytes.data()); }

// With BCRYPT_ALG_HANDLE_HMAC_FLAG the provider is the HMAC form that PBKDF2 needs. An empty owner
// means the open failed.
unique_algorithm OpenSha256(ULONG flags) {
  BCRYPT_ALG_HANDLE h = nullptr;
  if (!Succeeded(::BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, flags))) return {};
  return unique_algorithm(h);
}
}  // namespace

int32_t Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint32_t iterations,
                         std::span<uint8_t> out) {
  // Zero iterations and an empty output are refused, but an empty password or salt is passed on.
  if (iterations < 1 || !FitsUlong(password.size()) || !FitsUlong(salt.size()) || !FitsUlong(out.size()) ||
      out.empty()) {
    return err::InvalidCall;
  }
  const unique_algorithm hmac = OpenSha256(BCRYPT_ALG_HANDLE_HMAC_FLAG);
  if (!hmac) return err::InvalidCall;
  const NTSTATUS status = ::BCryptDeriveKeyPBKDF2(hmac.get(), Bytes(password), static_cast<ULONG>(password.size()),
                                                  Bytes(salt), static_cast<ULONG>(salt.size()), iterations, out.data(),
                                                  static_cast<ULONG>(out.size()), 0);
  return Succeeded(status) ? err::Ok : err::InvalidCall;
}

int32_t Sha256(std::span<const uint8_t> data, Sha256Digest& digest) {
  if (!FitsUlong(data.size())) return err::InvalidCall;
  const unique_algorithm sha = OpenSha256(0);
  if (!sha) return err::InvalidCall;
  BCRYPT_HASH_HANDLE raw = nullptr;
  // A null object buffer with length 0 lets BCrypt allocate the hash object itself.
  if (!Succeeded(::BCryptCreateHash(sha.get(), &raw, nullptr, 0, nullptr, 0, 0))) return err::InvalidCall;
  // Declared after `sha`, so the hash object is destroyed before the provider it was made from.
  const unique_hash hash(raw);
  if (!Succeeded(::BCryptHashData(hash.get(), Bytes(data), static_cast<ULONG>(data.size()), 0))) {
    return err::InvalidCall;
  }
  return Succeeded(::BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0))
             ? err::Ok
             : err::InvalidCall;
}

int32_t RandomBytes(std::span<uint8_t> out) {
  // With nothing to fill, the call succeeds without reaching BCrypt.
  if (out.empty()) return err::Ok;
  if (!FitsUlong(out.size())) return err::InvalidCall;
  // A null algorithm handle together with BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the system's
  // default generator.
  return Succeeded(::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG))
             ? err::Ok
             : err::InvalidCall;
}

}  // namespace vlm::platform
