#pragma once
// The process's one connection to the X server of $DISPLAY, shared by the global
// notifications, the key state and the window titles. It opens at first need and the
// message loop reads it; without a display every caller simply gets nullptr.
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>

#include "platform/window.h"

namespace vlm::platform::posix::x11 {

struct Server {
  Display* display = nullptr;
  Window root = 0;
  int inputOpcode = -1;        // XInput2 (2.0 or later) major opcode; -1 when the server has none
  int keyboardEventBase = -1;  // Xkb event base; -1 when the server has no Xkb
  int syncEventBase = -1;      // SYNC event base; -1 when the server has no SYNC
  XID idleCounter = 0;         // SYNC system counter "IDLETIME"; 0 when there is none
};

// The open connection, opened now when needed; nullptr when there is no display or the
// server refuses (tried again at the next call).
[[nodiscard]] const Server* Connect();

// The connection for a call made outside the reader (a title asked, the key state):
// events that its round trips buffer inside Xlib would not wake the message loop's
// poll(), so on the way out it makes the loop read them at its next turn.
class ServerUse {
 public:
  ServerUse() : server_(Connect()) {}
  ~ServerUse();
  ServerUse(const ServerUse&) = delete;
  ServerUse& operator=(const ServerUse&) = delete;

  explicit operator bool() const { return server_ != nullptr; }
  const Server& operator*() const { return *server_; }
  const Server* operator->() const { return server_; }

 private:
  const Server* server_;
};

// True while `display` is the connection and it works (false once the server is lost,
// even when a later Connect opened a new one).
[[nodiscard]] bool IsOpen(const Display* display);

// Events of a window that this process made on the server (the lock screen) go to
// `handler` instead of the desktop's modules; an empty handler ends the routing. The
// handler runs inside the reader, so it must not wait for further events itself.
void RouteWindowEvents(Window window, std::function<void(XEvent&)> handler);

// Interned atoms of the connection (only called with a live server).
[[nodiscard]] Atom InternAtom(const Server& server, const char* name);

// What the reader hands each module; each returns quickly and sends its messages itself.
void HandleInputEvent(const Server& server, XGenericEventCookie& cookie);
// An event of the SYNC extension (the idle alarm of the mouse notifications).
void HandleSyncEvent(const Server& server, XEvent& event);
void HandleDesktopEvent(const Server& server, XEvent& event);
void HandleKeyboardEvent(const Server& server, XEvent& event);
// The window given to SysHook::SetHandle.
[[nodiscard]] WindowHandle SysHookTarget();
// Sends a shell notification to the windows that asked for it (SysHook's 1027 for codes
// 1, 2 and 4; "SHELLHOOK" to the windows of RegisterShellHook for every code).
void NotifyShell(std::uintptr_t code, std::intptr_t subject);
// A new connection (the first, or one after the server was lost) takes up again what
// the modules are asked to watch.
void ResumeInput(const Server& server);
void ResumeDesktop(const Server& server);
// Start of one reading of the queued events.
void BeginInputRound();
void BeginDesktopRound();

}  // namespace vlm::platform::posix::x11
