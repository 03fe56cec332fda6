#pragma once
// What the X server tests share (POSIX builds only): the test's own connection to the
// display, which plays the other programs of the desktop (windows created, renamed,
// destroyed); a window manager for the run when the display has none; a receiving
// window that records the notifications; and pumping the message loop until a
// condition holds or a failure limit passes.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys_hook.h"
#include "platform/window.h"
#include "support/window_manager.h"

// Last: Xlib's macros (None, Bool, True...) must not meet the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vlm::test {

struct Received {
  uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  std::string title;            // of the window in lParam, read while the message was handled
  platform::MouseRecord mouse;  // copied for mouse messages
};

inline bool ProgramInstalled(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A shell command against the test display; true when it succeeded.
inline bool RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class X11Desktop : public ::testing::Test {
 public:
  // The connection and the window manager serve every suite of the run; the manager
  // ends with the run (see X11DesktopEnvironment below).
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display_ != nullptr || display == nullptr || *display == '\0') return;
    display_ = XOpenDisplay(display);
    if (display_ != nullptr && !HasWindowManager() && ProgramInstalled("openbox")) StartWindowManager();
  }

  static void StopWindowManager() {
    if (windowManager_ > 0) {
      ::kill(windowManager_, SIGTERM);
      ::waitpid(windowManager_, nullptr, 0);
      windowManager_ = 0;
    }
  }

 protected:
  void SetUp() override {
    if (display_ == nullptr) GTEST_SKIP() << "no X display";
    received_.clear();
    ASSERT_EQ(platform::CreateHiddenWindow("receiver", Record, 0, receiver_), 0);
    platform::SysHook::SetHandle(receiver_.get());
  }

  void TearDown() override {
    platform::SysHook::Stop_KeybHook();
    platform::SysHook::Stop_MouseHook();
    platform::SysHook::Stop_ShellHook();
    if (receiver_) (void)platform::RegisterShellHook(receiver_.get(), false);
    platform::SysHook::SetHandle(0);
  }

  static bool HasWindowManager() { return WindowManagerRuns(); }

  // Runs the message loop until `done` holds; false when the failure limit passed first.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pumpDone_ = [&] { return done() || std::chrono::steady_clock::now() > limit; };
    if (!pumpDone_()) {
      EXPECT_TRUE(platform::SetTimer(receiver_.get(), kPumpTimer, 10));
      (void)platform::RunMessageLoop();
      (void)platform::KillTimer(receiver_.get(), kPumpTimer);
    }
    pumpDone_ = nullptr;
    return done();
  }

  // The first message received with this number and, when given, this wParam / lParam.
  static const Received* Find(uint32_t message, std::uintptr_t wParam, std::intptr_t lParam = 0) {
    for (const Received& r : received_) {
      if (r.message == message && r.wParam == wParam && (lParam == 0 || r.lParam == lParam)) return &r;
    }
    return nullptr;
  }

  bool PumpUntilReceived(uint32_t message, std::uintptr_t wParam, std::intptr_t lParam = 0) {
    return PumpUntil([&] { return Find(message, wParam, lParam) != nullptr; });
  }

  // A top-level window of "another program", mapped, with this UTF-8 _NET_WM_NAME.
  static Window CreateWindow(const std::string& utf8Title) {
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 1, 0, 0xFFFFFF);
    SetTitle(window, utf8Title);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }

  static void SetTitle(Window window, const std::string& utf8Title) {
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title.data()), static_cast<int>(utf8Title.size()));
    XSync(display_, False);
  }

  // Asks the window manager to activate the window, as a task bar would.
  static void Activate(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display_, False);
  }

  static std::string TitleOf(std::intptr_t window) {
    std::string title;
    return platform::GetWindowText(window, title, 128) > 0 ? title : std::string();
  }

  static constexpr std::uintptr_t kPumpTimer = 77;
  static inline Display* display_ = nullptr;
  static inline std::vector<Received> received_;
  static inline std::function<bool()> pumpDone_;
  platform::unique_window receiver_;

 private:
  static std::intptr_t Record(platform::WindowHandle hWnd, uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    if (message == platform::kWmTimer && wParam == kPumpTimer) {
      if (pumpDone_ && pumpDone_()) platform::PostQuitMessage(0);
      return 0;
    }
    if (message < platform::kWmUser) return platform::DefWindowProc(hWnd, message, wParam, lParam);
    Received r{message, wParam, lParam, {}, {}};
    if (message == platform::SysHook::kMouseMessage) {
      r.mouse = *reinterpret_cast<const platform::MouseRecord*>(lParam);
    } else if (message != platform::SysHook::kKeyboardMessage) {
      r.title = TitleOf(lParam);
    }
    received_.push_back(r);
    return 0;
  }

  // openbox for the suite's run, once it has taken the display.
  static void StartWindowManager() {
    windowManager_ = ::fork();
    if (windowManager_ == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready once it names itself and keeps the client list.
    const Atom clients = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    for (int i = 0; i < 500 && windowManager_ > 0; ++i) {
      int count = 0;
      Atom* properties = XListProperties(display_, DefaultRootWindow(display_), &count);
      const bool listed = std::find(properties, properties + count, clients) != properties + count;
      if (properties != nullptr) XFree(properties);
      if (listed && HasWindowManager()) break;
      ::usleep(10000);
    }
  }

  static inline pid_t windowManager_ = 0;
};

class X11DesktopEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { X11Desktop::StopWindowManager(); }
};

inline ::testing::Environment* const x11DesktopEnvironment =
    ::testing::AddGlobalTestEnvironment(new X11DesktopEnvironment);

}  // namespace vlm::test

#endif
