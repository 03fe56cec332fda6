// Global keyboard and mouse notifications from the X server: XInput2 raw events of the
// root window, which come whatever window has the focus and even while another client
// grabs the devices, sent to the window given to SetHandle.
//
// Every key press and button press is sent. Pointer motion is sent at most
// kMotionsPerRound times a round of one second: the idle clock resets on every fourth
// mouse event, so more would only cost. Once a round has its motions the raw motion
// events are deselected, and selected again when the round ends, so a moving pointer
// costs the server and this process a few events a second instead of a hundred.
#include <X11/extensions/XInput2.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/posix/event_sources.h"
#include "platform/posix/x11_connection.h"
#include "platform/posix/x11_virtual_keys.h"
#include "platform/sys_hook.h"

namespace vlm::platform {
namespace {

constexpr int kMotionsPerRound = 4;
constexpr time_t kRoundSeconds = 1;

struct InputState {
  WindowHandle target = 0;
  bool keyboard = false;
  bool mouse = false;
  // The pointer as asked once per reading: raw events carry device motion, not the
  // position, and one round trip for a burst of motion keeps the cost per event small.
  bool pointerKnown = false;
  MouseRecord pointer{};
  // Motions sent in this round; the round's timer (a timerfd the message loop watches)
  // runs while motion is deselected.
  int motions = 0;
  int roundTimer = -1;
};

InputState g_input;

bool MotionWanted() { return g_input.mouse && g_input.motions < kMotionsPerRound; }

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
  if (g_input.mouse) XISetMask(bits.data(), XI_RawButtonPress);
  if (MotionWanted()) XISetMask(bits.data(), XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
  const bool selected = XISelectEvents(server.display, server.root, &mask, 1) == Success;
  XFlush(server.display);
  return selected;
}

void EndRound() {
  if (g_input.roundTimer >= 0) {
    posix::RemoveEventSource(g_input.roundTimer);
    ::close(g_input.roundTimer);
    g_input.roundTimer = -1;
  }
  g_input.motions = 0;
}

// The round's timer went off (or the loop asks on its own turn): motion is wanted again.
void RoundTimerReadable() {
  uint64_t expirations = 0;
  if (::read(g_input.roundTimer, &expirations, sizeof expirations) != sizeof expirations) return;
  EndRound();
  const posix::x11::ServerUse server;
  if (server && g_input.mouse) (void)SelectRawEvents(*server);
}

// The round has its motions: no more until the round ends.
void PauseMotion(const posix::x11::Server& server) {
  if (g_input.roundTimer < 0) {
    g_input.roundTimer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (g_input.roundTimer < 0) {
      g_input.motions = 0;  // without a timer motion stays selected, every event sent
      return;
    }
    const itimerspec due{{0, 0}, {kRoundSeconds, 0}};
    (void)::timerfd_settime(g_input.roundTimer, 0, &due, nullptr);
    posix::AddEventSource(g_input.roundTimer, RoundTimerReadable);
  }
  (void)SelectRawEvents(server);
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
  if (!g_input.mouse) EndRound();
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
  EndRound();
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
        const bool motion = cookie.evtype == XI_RawMotion;
        // Motions already queued when motion was deselected still arrive.
        if (motion && !MotionWanted()) break;
        if (motion && ++g_input.motions == kMotionsPerRound) PauseMotion(server);
        // A copy: the handler may let events run, and they would change the cached one.
        MouseRecord record = Pointer(server);
        const uint32_t message = motion ? kMouseMove : ButtonMessage(raw->detail);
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
