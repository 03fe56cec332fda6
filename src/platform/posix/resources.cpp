// The program's embedded entries on POSIX: a table filled before main by the generated
// source of the build (cmake/Payload.cmake) and read by identifier.
#include "platform/resources.h"

#include <strings.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace vlm::platform {

namespace {
struct Table {
  std::mutex mutex;
  std::vector<EmbeddedString> strings;
  std::vector<EmbeddedData> data;
};

// Built on first use: registrations run from static initialisers of other sources.
Table& Entries() {
  static Table table;
  return table;
}
}  // namespace

void RegisterEmbeddedResources(std::span<const EmbeddedString> strings, std::span<const EmbeddedData> data) {
  Table& table = Entries();
  const std::lock_guard lock(table.mutex);
  table.strings.insert(table.strings.end(), strings.begin(), strings.end());
  table.data.insert(table.data.end(), data.begin(), data.end());
}

int32_t LoadResourceString(uint32_t id, std::string& text) {
  Table& table = Entries();
  const std::lock_guard lock(table.mutex);
  for (const EmbeddedString& entry : table.strings) {
    if (entry.id != id || entry.text == nullptr || *entry.text == '\0') continue;
    text = entry.text;
    return 0;
  }
  return ENOENT;
}

int32_t LoadResourceData(uint32_t id, const std::string& type, std::span<const uint8_t>& bytes) {
  Table& table = Entries();
  const std::lock_guard lock(table.mutex);
  for (const EmbeddedData& entry : table.data) {
    if (entry.id != id || ::strcasecmp(entry.type, type.c_str()) != 0) continue;
    bytes = std::span<const uint8_t>(entry.begin, entry.end);
    return 0;
  }
  return ENOENT;
}

}  // namespace vlm::platform
