// The lock screen on the X server: a helper process puts up the lock window and asks a
// form; xdotool types into it as a person would, and this test's own connection plays
// another program of the desktop, which cannot take the keyboard while the lock holds it.
#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "lock_form_fingerprint.h"
#include "x11_private_server.h"
#include "platform/lock_screen.h"
#include "support/test_support.h"
#include "support/window_manager.h"

// Last: Xlib's macros must not meet the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace vlm::test {
namespace {

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// xdotool against the test display; the keys go wherever the keyboard is held.
bool Xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// A name, Return, a password, Return: as a person fills the form.
bool TypeForm(const std::string& name, const std::string& password) {
  return Xdotool("type --delay 20 " + name) && Xdotool("key Return") && Xdotool("type --delay 20 " + password) &&
         Xdotool("key Return");
}

// Polls `done` until it holds; false after the failure limit (a hung helper must not
// hang the suite).
bool WaitFor(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    ::usleep(10000);
  }
  return true;
}

class LockScreenX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') GTEST_SKIP() << "no X display";
    if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    display_ = XOpenDisplay(name);
    if (display_ == nullptr) GTEST_SKIP() << "the X display refused the connection";
    root_ = DefaultRootWindow(display_);
  }

  void TearDown() override {
    if (helper_ > 0) {
      ::kill(helper_, SIGKILL);
      ::waitpid(helper_, nullptr, 0);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Starts the lock form helper with its standard error in a file of `dir` (on another
  // display when one is given).
  void StartLock(const TempDir& dir, const std::vector<std::string>& forms, const std::string& display = "") {
    std::vector<std::string> args = {HelperPath("vlm_lock_form"), dir / "result", dir / "ready"};
    args.insert(args.end(), forms.begin(), forms.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errors = dir / "errors";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (display.empty() || std::string(*variable).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*variable);
    }
    if (!display.empty()) {
      environment.push_back("DISPLAY=" + display);
      // The connection to a server that ended stays allocated on purpose (closing it
      // would talk to it): no leak report at the helper's exit in sanitizer builds.
      environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&helper_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  bool HelperRunning() { return helper_ > 0 && ::waitpid(helper_, &status_, WNOHANG) == 0; }

  // Ready once its timer ran inside Ask, so the form is up.
  bool WaitUntilAsking(const TempDir& dir) {
    return WaitFor([&] { return PathExists(dir / "ready") || !HelperRunning(); }) && PathExists(dir / "ready");
  }

  // The helper's exit code once it ended by itself; -1 when it did not.
  int WaitForEnd() {
    if (!WaitFor([&] { return !HelperRunning(); })) return -1;
    helper_ = 0;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  // Whether another client could take the keyboard now (it lets go at once).
  bool KeyboardFree() {
    const int result = XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    return result == GrabSuccess;
  }

  bool PointerFree() {
    const int result = XGrabPointer(display_, root_, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0,
                                    CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(display_, CurrentTime);
    XSync(display_, False);
    return result == GrabSuccess;
  }

  // True once another client holds the keyboard (polled a short while).
  bool WaitForMenu() {
    for (int i = 0; i < 20; ++i) {
      if (!KeyboardFree()) return true;
      ::usleep(50000);
    }
    return false;
  }

  // The lock's window among the root's children, by the class the header promises.
  Window FindLockWindow() {
    Window rootOut = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display_, root_, &rootOut, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      XClassHint hint{};
      if (XGetClassHint(display_, children[i], &hint)) {
        if (std::string(hint.res_class) == platform::kLockWindowClass) found = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  Display* display_ = nullptr;
  Window root_ = 0;
  pid_t helper_ = 0;
  int status_ = 0;
};

TEST_F(LockScreenX11, CoversTheScreenAndHoldsTheKeyboardAndPointer) {
  const TempDir dir;
  StartLock(dir, {"plain"});
  ASSERT_TRUE(WaitUntilAsking(dir)) << ReadFileBytes(dir / "errors");

  const Window lock = FindLockWindow();
  ASSERT_NE(lock, 0u);
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(display_, lock, &attributes));
  EXPECT_TRUE(attributes.override_redirect);
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_EQ(attributes.x, 0);
  EXPECT_EQ(attributes.y, 0);
  EXPECT_EQ(attributes.width, DisplayWidth(display_, DefaultScreen(display_)));
  EXPECT_EQ(attributes.height, DisplayHeight(display_, DefaultScreen(display_)));
  EXPECT_FALSE(KeyboardFree());
  EXPECT_FALSE(PointerFree());
  EXPECT_EQ(ReadFileBytes(dir / "errors"), "");

  ASSERT_TRUE(TypeForm("mario", "segreta"));
  EXPECT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "result"), "form 1: first=mario second=" + Fingerprint("segreta") + "\n");
  // The lock let go when it closed.
  EXPECT_TRUE(KeyboardFree());
  EXPECT_TRUE(PointerFree());
}

TEST_F(LockScreenX11, KeysEditTheFieldsAsTyped) {
  struct Case {
    const char* name;
    std::vector<std::string> forms;
    std::vector<std::string> keys;  // xdotool commands, in turn
    std::string result;
  };
  const std::vector<Case> cases = {
      {"erase, tab to the password, an accented letter, enter",
       {"plain"},
       {"type --delay 20 marioo", "key BackSpace", "key Tab", "type --delay 20 citt\xC3\xA0", "key Return"},
       "form 1: first=mario second=" + Fingerprint("citt\xE0") + "\n"},
      {"a filled-in name: up to it, add a letter, down, and submit",
       {"plain:anna"},
       {"type --delay 20 pw", "key Up", "type --delay 20 x", "key Down", "key Return"},
       "form 1: first=annax second=" + Fingerprint("pw") + "\n"},
      {"Ctrl and Alt chords type nothing; Ctrl+U empties the field",
       {"plain"},
       {"type --delay 20 ab", "key ctrl+c", "key ctrl+v", "key alt+x", "type --delay 20 d", "key Tab",
        "type --delay 20 sbagliata", "key ctrl+u", "type --delay 20 pw", "key Return"},
       "form 1: first=abd second=" + Fingerprint("pw") + "\n"},
      {"two secret fields, then a second form",
       {"secret", "plain"},
       {"type --delay 20 nuova", "key Return", "type --delay 20 nuova", "key Return", "type --delay 20 mario",
        "key Return", "type --delay 20 nuova", "key KP_Enter"},
       "form 1: first=" + Fingerprint("nuova") + " second=" + Fingerprint("nuova") +
           "\nform 2: first=mario second=" + Fingerprint("nuova") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    StartLock(dir, c.forms);
    ASSERT_TRUE(WaitUntilAsking(dir)) << ReadFileBytes(dir / "errors");
    for (const std::string& keys : c.keys) ASSERT_TRUE(Xdotool(keys)) << keys;
    EXPECT_EQ(WaitForEnd(), 0);
    EXPECT_EQ(ReadFileBytes(dir / "result"), c.result);
  }
}

TEST_F(LockScreenX11, WaitsForAnotherProgramsGrabThenTakesTheKeyboard) {
  // Another program holds the keyboard when the lock comes up.
  ASSERT_EQ(XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
  XSync(display_, False);
  const TempDir dir;
  StartLock(dir, {"plain"});
  ASSERT_TRUE(WaitUntilAsking(dir)) << ReadFileBytes(dir / "errors");
  // Up all the same, and it says why it cannot hold the keyboard.
  EXPECT_NE(FindLockWindow(), 0u);
  EXPECT_NE(ReadFileBytes(dir / "errors").find("tastiera"), std::string::npos);

  XUngrabKeyboard(display_, CurrentTime);
  XSync(display_, False);
  ASSERT_TRUE(WaitFor([&] { return !KeyboardFree() || !HelperRunning(); }));
  ASSERT_TRUE(TypeForm("mario", "pw"));
  EXPECT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "result"), "form 1: first=mario second=" + Fingerprint("pw") + "\n");
}

// A window manager's menu open when the lock comes holds the keyboard: the lock closes it
// as a person would, takes the keyboard, and the keys typed land in its fields.
TEST_F(LockScreenX11, ClosesAnOpenMenuAndTakesTheKeyboard) {
  if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed";
  pid_t windowManager = 0;
  if (!WindowManagerRuns()) {
    char openbox[] = "openbox";
    char* argv[] = {openbox, nullptr};
    ASSERT_EQ(posix_spawnp(&windowManager, "openbox", nullptr, nullptr, argv, environ), 0);
  }
  const auto endWindowManager = [&] {
    if (windowManager > 0) {
      ::kill(windowManager, SIGTERM);
      ::waitpid(windowManager, nullptr, 0);
    }
  };
  // The root menu, as a right click on the desktop opens it; it holds the keyboard.
  bool menuOpen = false;
  for (int i = 0; i < 5 && !menuOpen; ++i) menuOpen = Xdotool("mousemove 3 3 click 3") && WaitForMenu();
  if (!menuOpen) {
    // The case cannot be set up: that is a failure, not a limit of the environment.
    endWindowManager();
    FAIL() << "openbox opened no root menu that holds the keyboard";
  }
  const TempDir dir;
  StartLock(dir, {"plain"});
  const bool asking = WaitUntilAsking(dir);
  EXPECT_TRUE(asking) << ReadFileBytes(dir / "errors");
  if (asking) {
    EXPECT_FALSE(KeyboardFree()) << "the lock holds the keyboard";
    EXPECT_TRUE(TypeForm("mario", "pw"));
    EXPECT_EQ(WaitForEnd(), 0);
    EXPECT_EQ(ReadFileBytes(dir / "result"), "form 1: first=mario second=" + Fingerprint("pw") + "\n");
  }
  endWindowManager();
}

TEST_F(LockScreenX11, EndsTheAskWhenTheServerGoesAway) {
  PrivateServer server;
  if (server.Display().empty()) GTEST_SKIP() << "no private X server";
  const TempDir dir;
  StartLock(dir, {"plain", "plain"}, server.Display());
  ASSERT_TRUE(WaitUntilAsking(dir)) << ReadFileBytes(dir / "errors");
  server.Stop();
  // Both forms fail at once, and the program goes on to its end.
  EXPECT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "result"), "form 1: gone\nform 2: gone\n");
}

}  // namespace
}  // namespace vlm::test
#endif
