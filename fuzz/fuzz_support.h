#pragma once
// What the fuzz targets share: one cipher object over the product configuration beside
// the executable, message boxes answered without showing them, and fuzz input as text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypt/gen_crypt.h"
#include "platform/message_box.h"

namespace vlm::fuzz {

inline constexpr const char* kPass = "Segreto1";

inline CGenCrypt& Cipher() {
  static CGenCrypt* cipher = [] {
    (void)platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return platform::answer::Cancel; });
    return new CGenCrypt;
  }();
  return *cipher;
}

inline std::string Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A broken promise of the code under test: stop with a crash libFuzzer records.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace vlm::fuzz
