// Until the X server connection lands: no X windows are known and no global
// notifications start.
#include "platform/posix/x11_desktop.h"
#include "platform/sys_hook.h"
#include "platform/window.h"

namespace vlm::platform {

bool IsKeyDown(int32_t) { return false; }
uint16_t KeyboardLanguageId() { return 0x0409; }
bool RegisterShellHook(WindowHandle, bool) { return false; }

namespace SysHook {

void SetHandle(WindowHandle) {}
bool Start_KeybHook() { return false; }
void Stop_KeybHook() {}
bool Start_MouseHook() { return false; }
void Stop_MouseHook() {}
bool Start_ShellHook() { return false; }
void Stop_ShellHook() {}

}  // namespace SysHook

namespace posix {

bool XWindowTitle(WindowHandle, std::string&) { return false; }

}  // namespace posix
}  // namespace vlm::platform
