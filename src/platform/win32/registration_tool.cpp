#include "platform/folders.h"
#include "platform/registration_tool.h"

namespace vlm::platform {

std::string RegistrationToolPath() { return SystemFolder() + "\\regsvr32.exe"; }

}  // namespace vlm::platform
