// Shell notifications made from the X server's top-level windows. With a window manager:
// its client list and active window on the root, and the title of each client. Without
// one: the root's children as they are created and destroyed (no activations then).
// The titles of the clients are kept, so a window that is gone can still be named while
// its "destroyed" notification is handled.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/posix/x11_connection.h"
#include "platform/posix/x11_desktop.h"
#include "platform/posix/x11_window_titles.h"
#include "platform/sys_hook.h"

namespace vlm::platform {
namespace {

using posix::x11::Server;

constexpr std::uintptr_t kCreated = 1;
constexpr std::uintptr_t kDestroyed = 2;
constexpr std::uintptr_t kActivated = 4;
constexpr std::uintptr_t kRetitled = 6;

struct DesktopState {
  bool sysHookShell = false;
  std::vector<WindowHandle> receivers;  // windows of RegisterShellHook
  bool watching = false;
  bool managed = false;                     // a window manager keeps the client list
  Window managerCheck = 0;                  // that manager's check window, watched for its end
  std::map<Window, std::string> clients;    // known top-level windows and their titles
  std::map<Window, std::string> gone;       // titles of clients gone, until the next reading
  Window active = 0;
};

DesktopState g_desktop;

struct Notification {
  std::uintptr_t code;
  Window window;
};

// A window list property of `window`; false when it has none (or is gone).
bool ReadWindows(const Server& server, Window window, const char* name, std::vector<Window>& windows) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  windows.clear();
  const bool read = XGetWindowProperty(server.display, window, InternAtom(server, name), 0, 1L << 16, False,
                                       XA_WINDOW, &type, &format, &count, &remaining, &data) == Success &&
                    type == XA_WINDOW && format == 32;
  if (read) {
    // Format 32 comes as longs whatever the width of long.
    const auto* ids = reinterpret_cast<const unsigned long*>(data);
    windows.assign(ids, ids + count);
  }
  if (data != nullptr) XFree(data);
  return read;
}

bool ReadRootWindows(const Server& server, const char* name, std::vector<Window>& windows) {
  return ReadWindows(server, server.root, name, windows);
}

// The running window manager's check window: the root names it and it names itself. A
// manager that ended leaves the root's properties behind, naming a window that is gone;
// that desktop has no manager, and its client list is stale. 0 when there is none.
Window LiveManagerCheck(const Server& server) {
  std::vector<Window> named;
  std::vector<Window> self;
  if (!ReadRootWindows(server, "_NET_SUPPORTING_WM_CHECK", named) || named.empty() ||
      !ReadWindows(server, named[0], "_NET_SUPPORTING_WM_CHECK", self) || self.empty() || self[0] != named[0]) {
    return 0;
  }
  return named[0];
}

// Whether a live window manager keeps the client list, read into `clients`; its check
// window is then watched, so that its end is heard even when it leaves the root as it was.
bool ReadManagedClients(const Server& server, std::vector<Window>& clients) {
  clients.clear();
  const Window check = LiveManagerCheck(server);
  if (check != 0 && check != g_desktop.managerCheck) XSelectInput(server.display, check, StructureNotifyMask);
  g_desktop.managerCheck = check;
  return check != 0 && ReadRootWindows(server, "_NET_CLIENT_LIST", clients);
}

// Top-level windows of a desktop without a window manager: the root's ordinary children.
std::vector<Window> UnmanagedTopLevels(const Server& server) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> windows;
  if (!XQueryTree(server.display, server.root, &root, &parent, &children, &count)) return windows;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(server.display, children[i], &attributes) && !attributes.override_redirect) {
      windows.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return windows;
}

void SelectRootEvents(const Server& server) {
  long mask = 0;
  if (g_desktop.watching) mask = PropertyChangeMask | (g_desktop.managed ? 0 : SubstructureNotifyMask);
  XSelectInput(server.display, server.root, mask);
}

void Adopt(const Server& server, Window window) {
  XSelectInput(server.display, window, PropertyChangeMask);
  std::string title;
  (void)posix::x11::ReadWindowTitle(server, window, title);
  g_desktop.clients[window] = title;
}

void Forget(const Server& server, Window window) {
  const auto found = g_desktop.clients.find(window);
  if (found == g_desktop.clients.end()) return;
  g_desktop.gone[window] = std::move(found->second);
  g_desktop.clients.erase(found);
  XSelectInput(server.display, window, NoEventMask);  // an error when it is destroyed already; ignored
}

// Takes the windows there are now as known, without notifications.
void AdoptAll(const Server& server, const std::vector<Window>& windows) {
  for (const Window window : windows) {
    if (g_desktop.clients.count(window) == 0) Adopt(server, window);
  }
}

void StartWatching(const Server& server) {
  g_desktop.watching = true;
  std::vector<Window> clients;
  g_desktop.managed = ReadManagedClients(server, clients);
  if (!g_desktop.managed) clients = UnmanagedTopLevels(server);
  SelectRootEvents(server);
  AdoptAll(server, clients);
  std::vector<Window> active;
  g_desktop.active = ReadRootWindows(server, "_NET_ACTIVE_WINDOW", active) && !active.empty() ? active[0] : 0;
  XkbSelectEventDetails(server.display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
  XFlush(server.display);
}

void StopWatching(const Server& server) {
  g_desktop.watching = false;
  SelectRootEvents(server);
  for (const auto& client : g_desktop.clients) XSelectInput(server.display, client.first, NoEventMask);
  g_desktop.clients.clear();
  if (g_desktop.managerCheck != 0) XSelectInput(server.display, g_desktop.managerCheck, NoEventMask);
  g_desktop.managerCheck = 0;
  XkbSelectEventDetails(server.display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, 0);
  XFlush(server.display);
}

// Watches while anybody listens.
void UpdateWatching(const Server& server) {
  const bool wanted = g_desktop.sysHookShell || !g_desktop.receivers.empty();
  if (wanted && !g_desktop.watching) StartWatching(server);
  if (!wanted && g_desktop.watching) StopWatching(server);
}

void ClientListChanged(const Server& server, std::vector<Notification>& out) {
  std::vector<Window> list;
  const bool managed = ReadManagedClients(server, list);
  if (managed != g_desktop.managed) {
    // A window manager came or went: what there is now becomes the known set.
    g_desktop.managed = managed;
    SelectRootEvents(server);
    AdoptAll(server, managed ? list : UnmanagedTopLevels(server));
    return;
  }
  if (!managed) return;
  std::vector<Window> vanished;
  for (const auto& client : g_desktop.clients) {
    if (std::find(list.begin(), list.end(), client.first) == list.end()) vanished.push_back(client.first);
  }
  for (const Window window : vanished) {
    Forget(server, window);
    out.push_back({kDestroyed, window});
  }
  for (const Window window : list) {
    if (g_desktop.clients.count(window) != 0) continue;
    Adopt(server, window);
    out.push_back({kCreated, window});
  }
}

void ActiveWindowChanged(const Server& server, std::vector<Notification>& out) {
  std::vector<Window> active;
  const Window window = ReadRootWindows(server, "_NET_ACTIVE_WINDOW", active) && !active.empty() ? active[0] : 0;
  if (window == g_desktop.active) return;
  g_desktop.active = window;
  if (window != 0) out.push_back({kActivated, window});
}

void TitleChanged(const Server& server, Window window, std::vector<Notification>& out) {
  const auto found = g_desktop.clients.find(window);
  if (found == g_desktop.clients.end()) return;
  std::string title;
  (void)posix::x11::ReadWindowTitle(server, window, title);
  if (title == found->second) return;
  found->second = title;
  out.push_back({kRetitled, window});
}

void Collect(const Server& server, const XEvent& event, std::vector<Notification>& out) {
  switch (event.type) {
    case PropertyNotify: {
      const XPropertyEvent& property = event.xproperty;
      if (property.window == server.root) {
        if (property.atom == InternAtom(server, "_NET_CLIENT_LIST") ||
            property.atom == InternAtom(server, "_NET_SUPPORTING_WM_CHECK")) {
          ClientListChanged(server, out);
        }
        if (property.atom == InternAtom(server, "_NET_ACTIVE_WINDOW")) ActiveWindowChanged(server, out);
      } else if (property.atom == XA_WM_NAME || property.atom == InternAtom(server, "_NET_WM_NAME")) {
        TitleChanged(server, property.window, out);
      }
      break;
    }
    case CreateNotify: {
      const XCreateWindowEvent& created = event.xcreatewindow;
      if (g_desktop.managed || created.parent != server.root || created.override_redirect) break;
      Adopt(server, created.window);
      out.push_back({kCreated, created.window});
      break;
    }
    case DestroyNotify:
      if (g_desktop.managerCheck != 0 && event.xdestroywindow.window == g_desktop.managerCheck) {
        ClientListChanged(server, out);  // the manager ended
        break;
      }
      if (!g_desktop.managed && g_desktop.clients.count(event.xdestroywindow.window) != 0) {
        Forget(server, event.xdestroywindow.window);
        out.push_back({kDestroyed, event.xdestroywindow.window});
      }
      break;
    default:
      break;
  }
}

}  // namespace

namespace posix::x11 {

void ResumeDesktop(const Server& server) {
  // What was known belonged to the server that was lost.
  g_desktop.clients.clear();
  g_desktop.gone.clear();
  g_desktop.managerCheck = 0;
  g_desktop.watching = false;
  UpdateWatching(server);
}

void BeginDesktopRound() { g_desktop.gone.clear(); }

void HandleDesktopEvent(const Server& server, XEvent& event) {
  if (!g_desktop.watching) return;
  // All state first, then the messages: a receiver may ask for titles meanwhile.
  std::vector<Notification> notifications;
  Collect(server, event, notifications);
  for (const Notification& n : notifications) NotifyShell(n.code, static_cast<std::intptr_t>(n.window));
}

void NotifyShell(std::uintptr_t code, std::intptr_t subject) {
  const WindowHandle target = SysHookTarget();
  if (g_desktop.sysHookShell && target != 0 && (code == kCreated || code == kDestroyed || code == kActivated)) {
    (void)SendMessage(target, SysHook::kShellMessage, code, subject);
  }
  const uint32_t shellHook = RegisterWindowMessage("SHELLHOOK");
  const std::vector<WindowHandle> receivers = g_desktop.receivers;  // a receiver may unregister
  for (const WindowHandle receiver : receivers) {
    if (IsWindow(receiver)) (void)SendMessage(receiver, shellHook, code, subject);
  }
}

}  // namespace posix::x11

namespace posix {

bool XWindowTitle(WindowHandle hWnd, std::string& title) {
  if (hWnd <= 0 || hWnd >= kFirstLocalWindow) return false;
  const auto window = static_cast<Window>(hWnd);
  if (const auto gone = g_desktop.gone.find(window); gone != g_desktop.gone.end()) {
    title = gone->second;
    return !title.empty();
  }
  const x11::ServerUse server;
  return server && x11::ReadWindowTitle(*server, window, title) && !title.empty();
}

}  // namespace posix

bool RegisterShellHook(WindowHandle hWnd, bool registerIt) {
  const posix::x11::ServerUse server;
  if (!server) return false;
  auto& receivers = g_desktop.receivers;
  // Receivers that were destroyed without unregistering leave too.
  receivers.erase(std::remove_if(receivers.begin(), receivers.end(), [](WindowHandle r) { return !IsWindow(r); }),
                  receivers.end());
  const auto found = std::find(receivers.begin(), receivers.end(), hWnd);
  bool done = true;
  if (registerIt) {
    done = IsWindow(hWnd);
    if (done && found == receivers.end()) receivers.push_back(hWnd);
  } else if (found != receivers.end()) {
    receivers.erase(found);
  }
  UpdateWatching(*server);
  return done;
}

namespace SysHook {

bool Start_ShellHook() {
  const posix::x11::ServerUse server;
  if (!server) return false;
  g_desktop.sysHookShell = true;
  UpdateWatching(*server);
  return true;
}

void Stop_ShellHook() {
  if (!g_desktop.sysHookShell) return;
  g_desktop.sysHookShell = false;
  const posix::x11::ServerUse server;
  if (server) UpdateWatching(*server);
}

}  // namespace SysHook
}  // namespace vlm::platform
