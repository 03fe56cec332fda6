#include <windows.h>

#include "platform/message_box_native.h"

namespace vlm::platform::detail {

int32_t ShowNativeMessageBox(const MessageBoxRequest& request) {
  return MessageBoxA(nullptr, request.text.c_str(), request.title.c_str(), request.style);
}

}  // namespace vlm::platform::detail
