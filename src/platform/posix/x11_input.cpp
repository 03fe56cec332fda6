// Global keyboard and mouse notifications from the X server: XInput2 raw events of the
// root window, which come whatever window has the focus and even while another client
// grabs the devices, sent to the window given to SetHandle.
#include <X11/extensions/XInput2.h>

#include <array>
#include <cstdlib>

#include "platform/posix/x11_connection.h"
#include "platform/posix/x11_virtual_keys.h"
#include "platform/sys_hook.h"

namespace vlm::platform {
namespace {

struct InputState {
  WindowHandle target = 0;
  bool keyboard = false;
  bool mouse = false;
  // The pointer as asked once per reading: raw events carry device motion, not the
  // position, and one round trip for a burst of motion keeps the cost per event small.
  bool pointerKnown = false;
  MouseRecord pointer{};
};

InputState g_input;

// Mouse messages of the platform for the record's event (WM_MOUSEMOVE, button downs, wheel).
constexpr uint32_t kMouseMove = 0x0200;
uint32_t ButtonMessage(int button) {
  switch (button) {
    case 1: return 0x0201;  // WM_LBUTTONDOWN
    case 2: return 0x0207;  // WM_MBUTTONDOWN
    case 3: return 0x0204;  // WM_RBUTTONDOWN
    case 4:
    case 5: return 0x020A;  // WM_MOUSEWHEEL
    default: return 0x020B;  // WM_XBUTTONDOWN
  }
}

// The raw events selected on the root: those of the notifications that are on.
bool SelectRawEvents(const posix::x11::Server& server) {
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
  if (g_input.keyboard) XISetMask(bits.data(), XI_RawKeyPress);
  if (g_input.mouse) {
    XISetMask(bits.data(), XI_RawMotion);
    XISetMask(bits.data(), XI_RawButtonPress);
  }
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
  const bool selected = XISelectEvents(server.display, server.root, &mask, 1) == Success;
  XFlush(server.display);
  return selected;
}

bool Start(bool InputState::*kind) {
  const posix::x11::ServerUse server;
  if (!server || server->inputOpcode < 0) return false;
  g_input.*kind = true;
  return SelectRawEvents(*server);
}

void Stop(bool InputState::*kind) {
  if (!(g_input.*kind)) return;
  g_input.*kind = false;
  const posix::x11::ServerUse server;
  if (server) (void)SelectRawEvents(*server);
}

const MouseRecord& Pointer(const posix::x11::Server& server) {
  if (!g_input.pointerKnown) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned buttons = 0;
    if (XQueryPointer(server.display, server.root, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons)) {
      g_input.pointer = {rootX, rootY, static_cast<uint32_t>(child), 0, 0};
    }
    g_input.pointerKnown = true;
  }
  return g_input.pointer;
}

}  // namespace

namespace posix::x11 {

void ResumeInput(const Server& server) {
  if ((g_input.keyboard || g_input.mouse) && server.inputOpcode >= 0) (void)SelectRawEvents(server);
}

void BeginInputRound() { g_input.pointerKnown = false; }

WindowHandle SysHookTarget() { return g_input.target; }

void HandleInputEvent(const Server& server, XGenericEventCookie& cookie) {
  if (g_input.target == 0) return;
  const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
  switch (cookie.evtype) {
    case XI_RawKeyPress:
      if (g_input.keyboard) {
        (void)SendMessage(g_input.target, SysHook::kKeyboardMessage,
                          VirtualKeyOfKeycode(server.display, static_cast<unsigned>(raw->detail)), 0);
      }
      break;
    case XI_RawMotion:
    case XI_RawButtonPress:
      if (g_input.mouse) {
        // A copy: the handler may let events run, and they would change the cached one.
        MouseRecord record = Pointer(server);
        const uint32_t message = cookie.evtype == XI_RawMotion ? kMouseMove : ButtonMessage(raw->detail);
        (void)SendMessage(g_input.target, SysHook::kMouseMessage, message, reinterpret_cast<std::intptr_t>(&record));
      }
      break;
    default:
      break;
  }
}

}  // namespace posix::x11

namespace SysHook {

void SetHandle(WindowHandle hWnd) { g_input.target = hWnd; }

bool Start_KeybHook() { return Start(&InputState::keyboard); }
void Stop_KeybHook() { Stop(&InputState::keyboard); }
bool Start_MouseHook() { return Start(&InputState::mouse); }
void Stop_MouseHook() { Stop(&InputState::mouse); }

std::string FailureReason() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "nessun display X (DISPLAY vuota)";
  return std::string("display X ") + display + " non raggiungibile o senza XInput2";
}

// The X server keeps no count that this program reads without a further extension.
std::optional<uint32_t> MillisecondsSinceInput() { return std::nullopt; }

}  // namespace SysHook
}  // namespace vlm::platform
