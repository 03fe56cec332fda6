// The lock screen on the X server: one override-redirect window over the whole screen,
// on the process's shared connection, holding the keyboard and the pointer while it is
// up. The form is drawn with Xft; the message loop's reader hands the window's
// events here while Ask lets the program's messages and timers run.
#include "platform/posix/lock_screen_x11.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "common/audit.h"
#include "platform/console.h"
#include "platform/posix/lock_screen_x11_drawing.h"
#include "platform/posix/x11_connection.h"
#include "platform/window.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vlm::platform::posix {
namespace {

// How long to keep asking for the grabs while another client holds them.
constexpr int kGrabAttempts = 20;
constexpr useconds_t kGrabPause = 50000;
// The longest wait between two turns of the program's own messages and timers.
constexpr int kTurnMs = 50;
// While another client holds the devices, Ask asks for them again this often.
constexpr auto kGrabRetry = std::chrono::milliseconds(100);
// Said on the lock while another client holds the keyboard.
constexpr char kWaitingForKeyboard[] = "In attesa della tastiera, tenuta da un altro programma...";

class X11LockScreen final : public LockScreen {
 public:
  X11LockScreen(const x11::Server& server, Window window)
      : display_(server.display), window_(window), drawing_(server.display, window) {
    x11::RouteWindowEvents(window_, [this](XEvent& event) { OnEvent(event); });
  }

  ~X11LockScreen() override {
    x11::RouteWindowEvents(window_, nullptr);
    editor_.Clear();
    // A broken connection is left alone: talking to it would only fail again.
    if (!x11::IsOpen(display_)) return;
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    drawing_.Release();
    XDestroyWindow(display_, window_);
    XFlush(display_);
  }

  X11LockScreen(const X11LockScreen&) = delete;
  X11LockScreen& operator=(const X11LockScreen&) = delete;

  // Mapped, raised, focused and holding the devices (as far as the other clients allow).
  void Raise() {
    XMapRaised(display_, window_);
    XSync(display_, False);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    if (Grab(kGrabAttempts)) return;
    // Most often the holder is an open menu (the window manager's, a panel's): Escape
    // closes it as it would for the person at the keyboard.
    PressEscape();
    if (Grab(kGrabAttempts)) {
      audit::Record(audit::LockTookKeyboard(true));
      return;
    }
    audit::Record(audit::LockWaitsForKeyboard());
    WriteError("Velmoran: tastiera e mouse tenuti da un altro programma; nuovo tentativo ogni 100 ms\n");
  }

  bool Ask(const LockForm& form, LockAnswer& answer) override {
    if (!x11::IsOpen(display_)) return false;
    editor_.Start(form);
    screen_ = {{form.title, form.message, form.messageIsError, &form}, &editor_};
    submitted_ = false;
    Redraw();
    auto nextGrab = std::chrono::steady_clock::now();
    while (!submitted_) {
      if (!grabbed_ && std::chrono::steady_clock::now() >= nextGrab) {
        if (Grab(1)) {
          audit::Record(audit::LockTookKeyboard(false));
          Redraw();
        }
        nextGrab = std::chrono::steady_clock::now() + kGrabRetry;
      }
      PumpMessages();  // the reader hands this window's events to OnEvent
      if (submitted_) break;
      if (!x11::IsOpen(display_)) {
        editor_.Clear();
        screen_ = {};
        return false;
      }
      WaitForServer();
    }
    editor_.Take(answer);
    // The fields leave the screen with the submission, and so does a refusal: it was
    // about the attempt before this one.
    screen_ = {{form.title, form.messageIsError ? std::string() : form.message, false, nullptr}, nullptr};
    Redraw();
    return true;
  }

  void Show(const std::string& title, const std::string& message) override {
    if (!x11::IsOpen(display_)) return;
    editor_.Clear();
    screen_ = {{title, message, false, nullptr}, nullptr};
    Redraw();
  }

 private:
  bool Grab(int attempts) {
    for (int i = 0; i < attempts; ++i) {
      if (i > 0) ::usleep(kGrabPause);
      const bool keyboard = XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                            GrabSuccess;
      const bool pointer =
          XGrabPointer(display_, window_, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync,
                       window_, 0, CurrentTime) == GrabSuccess;
      grabbed_ = keyboard && pointer;
      if (grabbed_) return true;
    }
    return false;
  }

  void PressEscape() {
    const KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (escape == 0 || !XTestQueryExtension(display_, &event, &error, &major, &minor)) return;
    XTestFakeKeyEvent(display_, escape, True, CurrentTime);
    XTestFakeKeyEvent(display_, escape, False, CurrentTime);
    XSync(display_, False);
  }

  // Until the server sends something or the next turn of the program's timers.
  void WaitForServer() {
    if (XQLength(display_) > 0) return;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    (void)::poll(&fd, 1, kTurnMs);
  }

  void Redraw() {
    if (grabbed_) {
      drawing_.Draw(screen_);
    } else {
      LockScreenContent waiting = screen_;
      waiting.dialog.message = kWaitingForKeyboard;
      waiting.dialog.messageIsError = false;
      drawing_.Draw(waiting);
    }
    XFlush(display_);
  }

  void OnEvent(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) Redraw();
        break;
      case VisibilityNotify:
        // Another window came over the lock: back in front.
        if (event.xvisibility.state != VisibilityUnobscured) XRaiseWindow(display_, window_);
        break;
      case KeyPress:
        OnKey(event.xkey);
        break;
      case ButtonPress:
        OnClick(event.xbutton.x, event.xbutton.y);
        break;
      default:
        break;
    }
  }

  void OnKey(XKeyEvent& event) {
    if (screen_.editor == nullptr) return;
    char typed[8] = {};
    KeySym keysym = NoSymbol;
    const int count = XLookupString(&event, typed, sizeof typed, &keysym, nullptr);
    std::optional<FormKeyPress> press = FormKeyOfEvent(keysym, event.state);
    // The keypad's digits and the like come as text.
    if (!press && count == 1 && (event.state & (ControlMask | Mod1Mask)) == 0) {
      press = FormKeyOfSymbol(static_cast<unsigned char>(typed[0]));
    }
    if (!press) return;
    submitted_ = editor_.Key(press->key, press->character);
    drawing_.Draw(screen_);
  }

  void OnClick(int x, int y) {
    if (screen_.editor == nullptr) return;
    switch (drawing_.HitTest(x, y)) {
      case FormPart::FirstField: editor_.Focus(0); break;
      case FormPart::SecondField: editor_.Focus(1); break;
      case FormPart::Button: submitted_ = true; return;
      case FormPart::Nothing: return;
    }
    drawing_.Draw(screen_);
  }

  Display* display_;
  Window window_;
  LockDrawing drawing_;
  LockFormEditor editor_;
  LockScreenContent screen_;
  bool submitted_ = false;
  bool grabbed_ = false;
};

}  // namespace

std::unique_ptr<LockScreen> OpenX11LockScreen() {
  const x11::Server* server = x11::Connect();
  if (server == nullptr) return nullptr;
  Display* display = server->display;
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | VisibilityChangeMask;
  const Window window = XCreateWindow(display, server->root, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                                      static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                                      &attributes);
  if (window == 0) return nullptr;
  // The names tools and tests find the window by.
  XStoreName(display, window, kLockWindowClass);
  XClassHint hint{};
  std::string name = kLockWindowClass;
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(display, window, &hint);
  auto lock = std::make_unique<X11LockScreen>(*server, window);
  lock->Raise();
  if (!x11::IsOpen(display)) return nullptr;
  return lock;
}

}  // namespace vlm::platform::posix
