// English language names for the window layer, from the shared language table.
#include "platform/posix/languages.h"
#include "platform/window.h"

namespace vlm::platform {

int32_t LanguageName(uint16_t languageId, std::string& name) {
  name = posix::EnglishLanguageName(languageId);
  return name.empty() ? 0 : static_cast<int32_t>(name.size()) + 1;  // with the terminator, as the platform counts
}

}  // namespace vlm::platform
