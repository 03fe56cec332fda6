#pragma once
// The file steps of the install loop, as a port: the system's by default; tests hand in
// one that fails a chosen step, to see every original come back.
#include <cstdint>
#include <span>
#include <string>

#include "platform/install_files.h"

namespace vlm {

class InstallFileOps {
 public:
  virtual ~InstallFileOps() = default;
  [[nodiscard]] virtual int32_t Kind(const std::string& path, platform::EntryKind& kind) = 0;
  [[nodiscard]] virtual int32_t FreeBytes(const std::string& folder, uint64_t& bytes) = 0;
  [[nodiscard]] virtual int32_t Attributes(const std::string& path, uint32_t& attributes) = 0;
  [[nodiscard]] virtual int32_t SetAttributes(const std::string& path, uint32_t attributes) = 0;
  // 0 when no other opener refuses writing the file (a running program: 70).
  [[nodiscard]] virtual int32_t ProbeWritable(const std::string& path) = 0;
  // Creates `path` afresh, never through a link, with exactly `bytes`, on the disk when it
  // returns; a program file may then be run.
  [[nodiscard]] virtual int32_t WriteNew(const std::string& path, std::span<const uint8_t> bytes) = 0;
  [[nodiscard]] virtual int32_t Move(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual int32_t Remove(const std::string& path) = 0;
};

// The system's file steps. VELMORAN_UPGRADE_FREE_BYTES, when set, caps the free space
// they report: a full disk for tests that cannot fill one.
[[nodiscard]] InstallFileOps& SystemInstallFileOps();

}  // namespace vlm
