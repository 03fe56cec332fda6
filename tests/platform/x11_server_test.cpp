// The desktop notifications against a private X server: one without a window manager
// (top-level windows seen as the root's children) that then goes away under the
// program, which must live on. Each run in a fresh process: the connection is the
// process's own for its whole life.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys_hook.h"
#include "platform/window.h"
#include "x11_private_server.h"
#include "x11_test_desktop.h"

namespace vlm::test {
namespace {

namespace SysHook = platform::SysHook;

std::vector<Received> g_received;

std::intptr_t Record(platform::WindowHandle hWnd, uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message < platform::kWmUser) return platform::DefWindowProc(hWnd, message, wParam, lParam);
  std::string title;
  if (platform::GetWindowText(lParam, title, 128) <= 0) title.clear();
  g_received.push_back({message, wParam, lParam, title, {}});
  return 0;
}

// The received message with these values, once the loop has run for it (failure limit 10 s).
const Received* WaitFor(uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  for (int turn = 0; turn < 1000; ++turn) {
    platform::PumpMessages();
    for (const Received& r : g_received) {
      if (r.message == message && r.wParam == wParam && r.lParam == lParam) return &r;
    }
    ::usleep(10000);
  }
  return nullptr;
}

// Everything checked in the child process; its exit code says which step failed.
int WithoutWindowManagerThenServerGone() {
  PrivateServer server("640x480x24");
  const std::string display = server.Display();
  if (display.empty()) return 10;
  ::setenv("DISPLAY", display.c_str(), 1);
  platform::unique_window receiver;
  if (platform::CreateHiddenWindow("receiver", Record, 0, receiver) != 0) return 11;
  SysHook::SetHandle(receiver.get());
  if (!SysHook::Start_ShellHook() || !platform::RegisterShellHook(receiver.get(), true)) return 12;
  const uint32_t shellHook = platform::RegisterWindowMessage("SHELLHOOK");

  Display* other = XOpenDisplay(display.c_str());
  const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 50, 50, 0, 0, 0);
  XSync(other, False);
  const auto id = static_cast<std::intptr_t>(window);
  if (WaitFor(shellHook, 1, id) == nullptr || WaitFor(SysHook::kShellMessage, 1, id) == nullptr) return 13;
  XStoreName(other, window, "Senza gestore");
  XSync(other, False);
  const Received* retitled = WaitFor(shellHook, 6, id);
  if (retitled == nullptr || retitled->title != "Senza gestore") return 14;
  XDestroyWindow(other, window);
  XSync(other, False);
  const Received* destroyed = WaitFor(shellHook, 2, id);
  if (destroyed == nullptr || destroyed->title != "Senza gestore") return 15;
  if (WaitFor(SysHook::kShellMessage, 2, id) == nullptr) return 16;

  // The server ends under the program: it reads the end of the connection and goes on.
  server.Stop();
  for (int turn = 0; turn < 20; ++turn) {
    platform::PumpMessages();
    ::usleep(10000);
  }
  std::string title;
  if (SysHook::Start_KeybHook() || platform::IsKeyDown('A') || platform::GetWindowText(id, title, 128) != 0) {
    return 17;
  }
  return 0;
}

// A window list property set by hand, as a window manager sets it.
void SetWindows(Display* display, Window on, const char* name, const std::vector<Window>& windows) {
  std::vector<unsigned long> ids(windows.begin(), windows.end());  // format 32 goes as longs
  XChangeProperty(display, on, XInternAtom(display, name, False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(ids.data()), static_cast<int>(ids.size()));
  XSync(display, False);
}

// Runs the message loop until `done` holds; false when 10 s passed first.
bool PumpUntil(const std::function<bool()>& done) {
  for (int turn = 0; turn < 1000; ++turn) {
    platform::PumpMessages();
    if (done()) return true;
    ::usleep(10000);
  }
  return false;
}

// A window manager that ends without cleaning up leaves its check window named on the
// root, and a client list nobody keeps: the windows made afterwards are still seen.
int WindowsAfterAManagerEndedAreSeen() {
  PrivateServer server("640x480x24");
  if (server.Display().empty()) return 10;
  ::setenv("DISPLAY", server.Display().c_str(), 1);

  // The stand-in manager, there before the program looks: a check window naming itself,
  // and the client list it keeps.
  Display* manager = XOpenDisplay(server.Display().c_str());
  const Window root = DefaultRootWindow(manager);
  const Window check = XCreateSimpleWindow(manager, root, -10, -10, 1, 1, 0, 0, 0);
  SetWindows(manager, check, "_NET_SUPPORTING_WM_CHECK", {check});
  SetWindows(manager, root, "_NET_SUPPORTING_WM_CHECK", {check});
  SetWindows(manager, root, "_NET_CLIENT_LIST", {});

  platform::unique_window receiver;
  if (platform::CreateHiddenWindow("receiver", Record, 0, receiver) != 0) return 11;
  if (!platform::RegisterShellHook(receiver.get(), true)) return 12;
  const uint32_t shellHook = platform::RegisterWindowMessage("SHELLHOOK");
  const Window managed = XCreateSimpleWindow(manager, root, 0, 0, 50, 50, 0, 0, 0);
  SetWindows(manager, root, "_NET_CLIENT_LIST", {managed});
  if (WaitFor(shellHook, 1, static_cast<std::intptr_t>(managed)) == nullptr) return 13;

  // The manager ends; the root's properties stay. The program then watches the root's
  // children itself, as on a desktop without a manager.
  XDestroyWindow(manager, check);
  XSync(manager, False);
  const bool watchesChildren = PumpUntil([&] {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(manager, root, &attributes) != 0 &&
           (attributes.all_event_masks & SubstructureNotifyMask) != 0;
  });
  if (!watchesChildren) return 14;
  const Window later = XCreateSimpleWindow(manager, root, 0, 0, 50, 50, 0, 0, 0);
  XSync(manager, False);
  if (WaitFor(shellHook, 1, static_cast<std::intptr_t>(later)) == nullptr) return 15;
  XDestroyWindow(manager, later);
  XSync(manager, False);
  if (WaitFor(shellHook, 2, static_cast<std::intptr_t>(later)) == nullptr) return 16;
  XCloseDisplay(manager);
  (void)platform::RegisterShellHook(receiver.get(), false);
  return 0;
}

TEST(X11PrivateServer, WindowsMadeAfterTheWindowManagerEndedAreSeen) {
  if (!ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(::_exit(WindowsAfterAManagerEndedAreSeen()), ::testing::ExitedWithCode(0), "");
}

TEST(X11PrivateServer, WithoutWindowManagerAndAfterTheServerEnds) {
  if (!ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _exit: the connections to the ended server are left allocated on purpose (closing
  // them would talk to it), which a leak check at exit would report.
  EXPECT_EXIT(::_exit(WithoutWindowManagerThenServerGone()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vlm::test

#endif
