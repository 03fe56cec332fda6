/*
 * Reads payload entries from the running program's own resources: manifest lines from the string
 * table and data blocks of type kPayloadDataType. Any nonzero platform result becomes the same
 * AppError kResourceNotFound, carrying the entry number.
 */
#include "upgrade/payload_store.h"

#include "common/app_error.h"
#include "common/kor_common.h"
#include "platform/resources.h"

namespace vlm {

void RaiseResourceNotFound(uint32_t id) {
  throw AppError(kResourceNotFound, KorCommon::ProgramName(),
                 "Impossibile trovare la risorsa con identificatore '" + std::to_string(id) + "'");
}

std::string ProgramPayloadStore::ManifestLine(uint32_t id) const {
  std::string line;
  if (platform::LoadResourceString(id, line) != 0) RaiseResourceNotFound(id);
  return line;
}

std::span<const uint8_t> ProgramPayloadStore::Data(uint32_t id) const {
  std::span<const uint8_t> bytes;
  if (platform::LoadResourceData(id, kPayloadDataType, bytes) != 0) RaiseResourceNotFound(id);
  return bytes;
}

}  // namespace vlm
