#pragma once
// How the lock form helper reports a secret without showing it: its length and an
// FNV-1a hash, "<length>/<8 hex digits>".
#include <cstdint>
#include <cstdio>
#include <string>

namespace vlm::test {

inline std::string Fingerprint(const std::string& secret) {
  uint32_t hash = 2166136261u;
  for (const char c : secret) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", hash);
  return std::to_string(secret.size()) + "/" + text;
}

}  // namespace vlm::test
