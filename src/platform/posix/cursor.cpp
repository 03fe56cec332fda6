#include "platform/cursor.h"

namespace vlm::platform {

// The POSIX programs have no pointer of their own to change.
void SetBusyCursor(bool, std::intptr_t) {}

}  // namespace vlm::platform
