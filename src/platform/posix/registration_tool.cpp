#include "platform/registration_tool.h"

namespace vlm::platform {

// Component servers have no meaning here: nothing registers them.
std::string RegistrationToolPath() { return {}; }

}  // namespace vlm::platform
