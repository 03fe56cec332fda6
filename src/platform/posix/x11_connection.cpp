// The X server connection: opened lazily, read by the message loop through its event
// source, and never allowed to end the process (errors about windows that vanished in
// the meantime are expected; a lost server just closes the connection down).
#include "platform/posix/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/sync.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/posix/event_sources.h"
#include "platform/posix/x11_idle_alarm.h"

namespace vlm::platform::posix::x11 {
namespace {

Server g_server;
bool g_lost = false;
bool g_reading = false;
// Windows of this process whose events go to their own handler.
std::map<Window, std::function<void(XEvent&)>> g_routes;
// A pipe the loop also watches: one byte in it makes the loop read what Xlib buffered.
int g_wake[2] = {-1, -1};

// Windows come and go between our requests (a title asked of a window just closed):
// such errors mean "no answer", not a fault.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Instead of Xlib's message and exit: the connection is marked lost and the reader drops it.
int ServerGone(Display*) { return 0; }
void ConnectionLost(Display*, void*) { g_lost = true; }

void DropLostConnection() {
  RemoveEventSource(ConnectionNumber(g_server.display));
  RemoveEventSource(g_wake[0]);
  // The broken Display stays allocated: closing it would talk to a server that is gone.
  ForgetIdleAlarms();
  g_server = Server{};
  g_lost = false;
}

void DispatchEvent(XEvent& event) {
  if (event.type == GenericEvent && event.xcookie.extension == g_server.inputOpcode) {
    if (XGetEventData(g_server.display, &event.xcookie)) {
      HandleInputEvent(g_server, event.xcookie);
      XFreeEventData(g_server.display, &event.xcookie);
    }
  } else if (g_server.syncEventBase >= 0 && event.type >= g_server.syncEventBase &&
             event.type < g_server.syncEventBase + XSyncNumberEvents) {
    HandleSyncEvent(g_server, event);
  } else if (g_server.keyboardEventBase >= 0 && event.type == g_server.keyboardEventBase) {
    HandleKeyboardEvent(g_server, event);
  } else if (const auto route = g_routes.find(event.xany.window); route != g_routes.end()) {
    const std::function<void(XEvent&)> handler = route->second;  // it may end its own routing
    handler(event);
  } else {
    HandleDesktopEvent(g_server, event);
  }
}

// Everything the server has sent. A handler that lets pending events run (a long cipher
// call) must not read the queue again from inside: the outer reading keeps the order.
void ReadEvents() {
  if (g_reading || g_server.display == nullptr) return;
  g_reading = true;
  BeginDesktopRound();
  BeginInputRound();
  // XPending flushes and reads the socket: once per batch, not once per event.
  while (!g_lost && XPending(g_server.display) > 0) {
    do {
      XEvent event;
      XNextEvent(g_server.display, &event);
      DispatchEvent(event);
    } while (!g_lost && XEventsQueued(g_server.display, QueuedAlready) > 0);
  }
  g_reading = false;
  if (g_lost) DropLostConnection();
}

void ReadAfterWake() {
  char bytes[64];
  while (::read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
  ReadEvents();
}

bool OpenWakePipe() {
  return g_wake[0] >= 0 || ::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) == 0;
}

int InputOpcode(Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return -1;
  // 2.2 asked, so raw events come even while another client grabs the devices.
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return -1;
  return opcode;
}

// The SYNC extension and its idle counter, for the mouse notifications.
void FindIdleCounter(Display* display, Server& server) {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XSyncQueryExtension(display, &eventBase, &errorBase) || !XSyncInitialize(display, &major, &minor)) return;
  server.syncEventBase = eventBase;
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(counters[i].name, "IDLETIME") == 0) server.idleCounter = counters[i].counter;
  }
  if (counters != nullptr) XSyncFreeSystemCounterList(counters);
}

int KeyboardEventBase(Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) return -1;
  return event;
}

}  // namespace

const Server* Connect() {
  if (g_server.display != nullptr) return g_lost ? nullptr : &g_server;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0' || !OpenWakePipe()) return nullptr;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  XSetErrorHandler(IgnoreError);
  XSetIOErrorHandler(ServerGone);
  XSetIOErrorExitHandler(display, ConnectionLost, nullptr);
  g_server.display = display;
  g_server.root = DefaultRootWindow(display);
  g_server.inputOpcode = InputOpcode(display);
  g_server.keyboardEventBase = KeyboardEventBase(display);
  FindIdleCounter(display, g_server);
  AddEventSource(ConnectionNumber(display), ReadEvents);
  AddEventSource(g_wake[0], ReadAfterWake);
  ResumeInput(g_server);
  ResumeDesktop(g_server);
  return &g_server;
}

ServerUse::~ServerUse() {
  if (server_ == nullptr || g_reading || g_lost || XQLength(server_->display) == 0) return;
  const char byte = 0;
  (void)!::write(g_wake[1], &byte, 1);
}

bool IsOpen(const Display* display) { return display != nullptr && g_server.display == display && !g_lost; }

void RouteWindowEvents(Window window, std::function<void(XEvent&)> handler) {
  if (handler) {
    g_routes[window] = std::move(handler);
  } else {
    g_routes.erase(window);
  }
}

Atom InternAtom(const Server& server, const char* name) { return XInternAtom(server.display, name, False); }

}  // namespace vlm::platform::posix::x11
