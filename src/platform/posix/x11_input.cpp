// Global keyboard and mouse notifications from the X server, sent to the window given to
// SetHandle. Key presses and button presses come as XInput2 raw events of the root
// window, which come whatever window has the focus and even while another client grabs
// the devices; each is sent.
//
// Pointer motion is not watched event by event: a moving pointer makes a hundred events
// a second, and the idle clock needs four mouse events (it resets on every fourth). The
// server's idle counter stands for it instead, through two alarms that fire only when
// input begins after a still spell and when a still spell of kStillMs has passed. Input
// that no key or button press explains is taken as pointer activity: kMotionsPerRound
// mouse moves go at its beginning, at the pointer's position then, and again at the end
// of each round of about a second while it lasts. The round ends at a turn of the message
// loop that falls in its window (the checker's tick), not on a wake-up of its own; so a
// pointer that keeps moving costs no traffic with the server at all.
#include <X11/extensions/XInput2.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/posix/event_sources.h"
#include "platform/posix/x11_connection.h"
#include "platform/posix/x11_idle_alarm.h"
#include "platform/posix/x11_virtual_keys.h"
#include "platform/sys_hook.h"

namespace vlm::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kMotionsPerRound = 4;
// A still spell this long ends the input that began: rounds stop until input comes again.
constexpr int kStillMs = 1000;
// Long enough a window that a tick of one second always falls in it.
constexpr milliseconds kRoundShortest{900};
constexpr milliseconds kRoundLongest{1900};
// A key notice this recent may stand for all the input of the last still spell's length
// (with a margin for the notice's way here).
constexpr milliseconds kKeyCovers{kStillMs + 100};
// The loop's key of the round's end.
constexpr int kRoundEndKey = 0x1026;
// Server milliseconds between a key or button press and the alarm's input for the
// press to explain it (the counter and the notice's time are read a moment apart).
constexpr Time kSameInputMs = 2;

struct InputState {
  WindowHandle target = 0;
  bool keyboard = false;
  bool mouse = false;
  // Input came within the last kStillMs, as the server's alarms tell.
  bool active = false;
  // The pointer as asked once per reading: raw events carry device motion, not the
  // position, and one round trip serves every event of a burst.
  bool pointerKnown = false;
  MouseRecord pointer{};
  // Server time of the last key event or button press, to tell it from pointer activity.
  bool pressSeen = false;
  Time lastPress = 0;
  // When the last key event came, to tell whether keys may be all of a round's input.
  Clock::time_point lastKey{};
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

// The raw events selected on the root. Key presses and releases are also watched for the
// mouse alone, so that typing is not taken for pointer activity.
bool SelectRawEvents(const posix::x11::Server& server) {
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
  if (g_input.keyboard || g_input.mouse) XISetMask(bits.data(), XI_RawKeyPress);
  if (g_input.mouse) {
    XISetMask(bits.data(), XI_RawKeyRelease);
    XISetMask(bits.data(), XI_RawButtonPress);
  }
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
  const bool selected = XISelectEvents(server.display, server.root, &mask, 1) == Success;
  XFlush(server.display);
  return selected;
}

void CancelRound() { posix::CancelRunOnce(kRoundEndKey); }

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

// A copy of the record: the handler may let events run, and they would change the cached one.
void SendRecord(uint32_t message, MouseRecord record) {
  (void)SendMessage(g_input.target, SysHook::kMouseMessage, message, reinterpret_cast<std::intptr_t>(&record));
}

void SendMouse(const posix::x11::Server& server, uint32_t message) { SendRecord(message, Pointer(server)); }

void SendMotions(const MouseRecord& record) {
  for (int i = 0; i < kMotionsPerRound; ++i) SendRecord(kMouseMove, record);
}

void StartRound();

// Whether input came after the last key: the server's idle time is shorter than the time
// since that key (a round trip).
bool InputAfterKey(milliseconds sinceKey) {
  const posix::x11::ServerUse server;
  if (!server) return false;
  const std::optional<int> idle = posix::x11::IdleMilliseconds(*server);
  return idle && milliseconds(*idle + static_cast<int>(kSameInputMs)) < sinceKey;
}

// A round is over: while input goes on, it is reported again, unless keys may be all of
// it (they reset the idle clock themselves). The moves carry the position last asked (at
// the input's beginning or the last button press): the checker does not use it, and
// asking each round would cost a round trip with the server every second of motion.
void EndRound() {
  if (!g_input.active || !g_input.mouse) return;
  StartRound();
  if (g_input.target == 0) return;
  const auto sinceKey = std::chrono::duration_cast<milliseconds>(Clock::now() - g_input.lastKey);
  if (sinceKey < kKeyCovers && !InputAfterKey(sinceKey)) return;
  SendMotions(g_input.pointer);
}

void StartRound() {
  const Clock::time_point now = Clock::now();
  posix::RunOnceBetween(kRoundEndKey, now + kRoundShortest, now + kRoundLongest, EndRound);
}

bool StartMouse(const posix::x11::Server& server) {
  CancelRound();
  g_input.active = false;
  if (!SelectRawEvents(server) || !posix::x11::WatchIdleTransitions(server, kStillMs)) return false;
  // Input already going on: its alarm fired before the watch began.
  const std::optional<int> idle = posix::x11::IdleMilliseconds(server);
  g_input.active = idle && *idle < kStillMs;
  if (g_input.active) {
    g_input.pointerKnown = false;
    (void)Pointer(server);
    StartRound();
  }
  return true;
}

bool Start(bool InputState::*kind) {
  const posix::x11::ServerUse server;
  if (!server || server->inputOpcode < 0) return false;
  if (kind == &InputState::mouse && server->idleCounter == 0) return false;
  g_input.*kind = true;
  return kind == &InputState::mouse ? StartMouse(*server) : SelectRawEvents(*server);
}

void Stop(bool InputState::*kind) {
  if (!(g_input.*kind)) return;
  g_input.*kind = false;
  const posix::x11::ServerUse server;
  if (kind == &InputState::mouse) {
    CancelRound();
    g_input.active = false;
    if (server) posix::x11::UnwatchIdleTransitions(*server);
  }
  if (server) (void)SelectRawEvents(*server);
}

void NotePress(Time time) {
  g_input.pressSeen = true;
  g_input.lastPress = time;
}

// Whether the press seen last is the input that fired the alarm (server times wrap).
bool PressExplains(Time inputTime) {
  if (!g_input.pressSeen) return false;
  const auto apart = static_cast<int32_t>(static_cast<uint32_t>(inputTime - g_input.lastPress));
  return apart >= -static_cast<int32_t>(kSameInputMs) && apart <= static_cast<int32_t>(kSameInputMs);
}

}  // namespace

namespace posix::x11 {

void ResumeInput(const Server& server) {
  CancelRound();
  if (server.inputOpcode < 0) return;
  if (g_input.mouse) {
    (void)StartMouse(server);
  } else if (g_input.keyboard) {
    (void)SelectRawEvents(server);
  }
}

void BeginInputRound() { g_input.pointerKnown = false; }

WindowHandle SysHookTarget() { return g_input.target; }

void HandleInputEvent(const Server& server, XGenericEventCookie& cookie) {
  const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
  switch (cookie.evtype) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease:
      NotePress(raw->time);
      g_input.lastKey = Clock::now();
      if (cookie.evtype == XI_RawKeyPress && g_input.keyboard && g_input.target != 0) {
        (void)SendMessage(g_input.target, SysHook::kKeyboardMessage,
                          VirtualKeyOfKeycode(server.display, static_cast<unsigned>(raw->detail)), 0);
      }
      break;
    case XI_RawButtonPress:
      NotePress(raw->time);
      if (g_input.mouse && g_input.target != 0) SendMouse(server, ButtonMessage(raw->detail));
      break;
    default:
      break;
  }
}

void HandleSyncEvent(const Server& server, XEvent& event) {
  Time inputTime = 0;
  const IdleTransition transition = IdleAlarmEvent(server, event, inputTime);
  if (transition == IdleTransition::kNone || !g_input.mouse) return;
  g_input.active = transition == IdleTransition::kInputBegan;
  if (!g_input.active) {
    CancelRound();
    return;
  }
  StartRound();
  if (g_input.target != 0 && !PressExplains(inputTime)) SendMotions(Pointer(server));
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
  return std::string("display X ") + display + " non raggiungibile o senza XInput2 e SYNC";
}

// The X server keeps no count that this program reads without a further extension.
std::optional<uint32_t> MillisecondsSinceInput() { return std::nullopt; }

}  // namespace SysHook
}  // namespace vlm::platform
