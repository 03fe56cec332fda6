// Until the X server connection lands: no X windows are known.
#include "platform/posix/x11_desktop.h"

namespace vlm::platform::posix {

bool XWindowTitle(WindowHandle, std::string&) { return false; }

}  // namespace vlm::platform::posix
