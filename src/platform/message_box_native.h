#pragma once
// Implemented by each backend: shows a box for real (MessageBoxA, or the terminal).
#include <cstdint>

#include "platform/message_box.h"

namespace vlm::platform::detail {

[[nodiscard]] int32_t ShowNativeMessageBox(const MessageBoxRequest& request);

}  // namespace vlm::platform::detail
