#include "platform/session_autostart.h"

namespace vlm::platform {

// The registry's Run value is the only entry on Windows.
bool HasSessionAutostart() { return false; }

int32_t SetSessionAutostart(const std::string& /*name*/, const std::string& /*title*/,
                            const std::string& /*program*/) {
  return 0;
}

int32_t RemoveSessionAutostart(const std::string& /*name*/) { return 0; }

std::optional<std::string> SessionAutostartFile(const std::string& /*name*/) { return std::nullopt; }

}  // namespace vlm::platform
