#pragma once
// Where the upgrade's payload comes from: for each entry number, a manifest line and the
// bytes of one file. The upgrade program carries its entries in its own file; tests
// hand the install loop a table of their own.
#include <cstdint>
#include <span>
#include <string>

#include "platform/sys_hook.h"

namespace vlm {

// The entries the install loop visits, in this order: the programs and PackVer.dat (101 to
// 104), then what the new programs need beside them: the product configuration, and the
// hook library where the build has one.
inline constexpr uint32_t kFirstPayloadEntry = 101;
inline constexpr uint32_t kConfigurationEntry = 105;
inline constexpr uint32_t kHookLibraryEntry = 106;
inline constexpr uint32_t kLastPayloadEntry =
    platform::SysHook::kLibraryFile[0] != '\0' ? kHookLibraryEntry : kConfigurationEntry;
// Type name of the data blocks in the program's resources.
inline constexpr const char* kPayloadDataType = "Custom";
// Raised for an entry missing from the store.
inline constexpr int32_t kResourceNotFound = 326;

class PayloadStore {
 public:
  virtual ~PayloadStore() = default;
  // Both raise AppError kResourceNotFound for an entry the store does not hold. The bytes
  // stay valid while the store lives.
  [[nodiscard]] virtual std::string ManifestLine(uint32_t id) const = 0;
  [[nodiscard]] virtual std::span<const uint8_t> Data(uint32_t id) const = 0;
};

// The running program's own entries: string-table texts and "Custom" data blocks.
class ProgramPayloadStore final : public PayloadStore {
 public:
  [[nodiscard]] std::string ManifestLine(uint32_t id) const override;
  [[nodiscard]] std::span<const uint8_t> Data(uint32_t id) const override;
};

// Raises the error of an entry the store does not hold.
[[noreturn]] void RaiseResourceNotFound(uint32_t id);

}  // namespace vlm
