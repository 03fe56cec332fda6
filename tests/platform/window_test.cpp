/*
 * Tests the platform window layer through its public calls: hidden windows and captions,
 * destruction order, procedure chaining, properties, registered messages, send and post order,
 * timers, the quit request, thread hooks, the shell hook and language names. Each test window
 * procedure appends what it sees to one shared log, which each test clears in SetUp and reads back
 * through helpers such as MessagesOf and TicksOf. Procedures are plain functions, so anything they
 * need across calls lives in globals that a test sets before messages flow, such as the previous
 * procedure or a hook handle. TearDown pumps the queue so that one test's posted messages and
 * timers never land in the next test's log. Some tests run only off Windows, where keys and mouse
 * events are delivered in-process, and others only on Windows, where they need real input and the
 * desktop.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/process_test_support.h"
#include "support/wine.h"
#ifdef _WIN32
#include "platform/win32/user32.h"
#endif

namespace vlm::platform {
namespace {

// What the test procedures saw: one entry per message of interest, in order.
struct Seen {
  // Names the procedure that recorded the entry ("base", "filter" or "shell"), so a test can pick
  // out one procedure's messages.
  std::string who;
  WindowHandle hWnd;
  uint32_t uMsg;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

// A function-local static gives one log shared by every procedure and every test. Only the fixture
// clears it, so the order across chained procedures is kept.
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

constexpr uint32_t kWmKeyDown = 0x0100;

// The platform sends windows many messages of its own; the tests look at these.
bool OfInterest(uint32_t uMsg) {
  // Everything at or above kWmUser counts, so the tests' own messages, such as kPing and
  // kDestroyYourself, are logged alongside destroy, timer and key-down messages.
  return uMsg >= kWmUser || uMsg == kWmDestroy || uMsg == kWmTimer || uMsg == kWmKeyDown;
}

// Logs the message first and then falls through to DefWindowProc, so default handling still
// happens, such as close destroying the window. That default result is what the caller gets back.
std::intptr_t Record(const char* who, WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (OfInterest(uMsg)) Log().push_back({who, hWnd, uMsg, wParam, lParam});
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

constexpr uint32_t kPing = kWmUser + 7;
constexpr std::intptr_t kPingAnswer = 4242;

std::intptr_t BaseProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  const std::intptr_t result = Record("base", hWnd, uMsg, wParam, lParam);
  // Every message except kPing returns the default result. kPing's fixed answer lets the chaining
  // test tell that a reply came from this procedure.
  return uMsg == kPing ? kPingAnswer : result;
}

// Holds what SetWindowProc returned when FilterProc was installed. A plain function has nowhere
// else to keep it, and FilterProc forwards every message through it.
std::intptr_t g_previousProc = 0;
std::intptr_t FilterProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (OfInterest(uMsg)) Log().push_back({"filter", hWnd, uMsg, wParam, lParam});
  // Forwarding through CallWindowProc, rather than calling BaseProc directly, is what the chaining
  // test checks: the previous procedure's answer comes back unchanged.
  return CallWindowProc(g_previousProc, hWnd, uMsg, wParam, lParam);
}

// Keeps the log's order, so the expected vectors list messages in the order they were handled.
std::vector<uint32_t> MessagesOf(const std::string& who) {
  std::vector<uint32_t> messages;
  for (const Seen& seen : Log()) {
    if (seen.who == who) messages.push_back(seen.uMsg);
  }
  return messages;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Log().clear(); }
  void TearDown() override { PumpMessages(); }  // nothing of one test reaches the next

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
  // return void. On failure the test goes on with whatever window came back.
  unique_window Create(const std::string& caption, WindowProc proc = BaseProc, WindowHandle parent = 0) {
    unique_window window;
    const int32_t rc = CreateHiddenWindow(caption, proc, parent, window);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(window.valid());
    return window;
  }
};

TEST_F(WindowTest, AHiddenWindowKeepsItsCaptionUntilDestroyed) {
  unique_window window = Create("FProc");
  const WindowHandle hWnd = window.get();
  EXPECT_TRUE(IsWindow(hWnd));

  struct Case {
    int32_t bufferChars;
    std::string text;
  };
  // Each case pairs a buffer size in characters with the expected text and length. A buffer of 6
  // fits "FProc" with its terminator, 4 keeps three characters ("FPr"), and 1 or 0 leave only the
  // empty string. Starting from "stale" shows that the call overwrites the output even when
  // nothing fits.
  for (const Case& c : {Case{128, "FProc"}, Case{6, "FProc"}, Case{4, "FPr"}, Case{1, ""}, Case{0, ""}}) {
    std::string text = "stale";
    EXPECT_EQ(GetWindowText(hWnd, text, c.bufferChars), static_cast<int32_t>(c.text.size())) << c.bufferChars;
    EXPECT_EQ(text, c.text) << c.bufferChars;
  }
  // The caption ends in the single byte 0xE0, so its 14 characters are 5 + 1 + 6 + 1 + 1. The
  // round trip must keep that byte as one character.
  ASSERT_TRUE(SetWindowText(hWnd, "Altro titolo \xE0"));
  std::string text;
  EXPECT_EQ(GetWindowText(hWnd, text, 128), 14);
  EXPECT_EQ(text, "Altro titolo \xE0");

  // Resetting the owner destroys the window. Afterwards the dead handle reads as an empty caption
  // of length 0, and a sent kPing returns 0 rather than kPingAnswer.
  window.reset();
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(MessagesOf("base"), std::vector<uint32_t>{kWmDestroy});
  EXPECT_EQ(GetWindowText(hWnd, text, 128), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(SendMessage(hWnd, kPing, 0, 0), 0);
}

TEST_F(WindowTest, DestroyingAParentDestroysItsChildrenAfterTellingTheParentFirst) {
  unique_window parent = Create("parent");
  unique_window child = Create("child", BaseProc, parent.get());
  unique_window grandchild = Create("grandchild", BaseProc, child.get());
  const WindowHandle handles[] = {parent.get(), child.get(), grandchild.get()};

  // The three destroy notifications must arrive parent first, then child, then grandchild,
  // matching the order in handles.
  EXPECT_TRUE(DestroyWindow(parent.get()));
  std::vector<WindowHandle> told;
  for (const Seen& seen : Log()) {
    if (seen.uMsg == kWmDestroy) told.push_back(seen.hWnd);
  }
  EXPECT_EQ(told, std::vector<WindowHandle>(std::begin(handles), std::end(handles)));
  for (const WindowHandle hWnd : handles) EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_FALSE(DestroyWindow(parent.get()));  // already gone: nothing happens
}

TEST_F(WindowTest, AChildNeedsALiveParent) {
  unique_window parent = Create("parent");
  const WindowHandle gone = parent.get();
  parent.reset();
  unique_window child;
  // Only a nonzero code is required. The unique_window must stay invalid, so nothing is left to
  // destroy.
  EXPECT_NE(CreateHiddenWindow("child", BaseProc, gone, child), 0);
  EXPECT_FALSE(child.valid());
}

TEST_F(WindowTest, TheDefaultHandlingOfCloseDestroysTheWindow) {
  unique_window window = Create("closing");
  // kWmClose itself is not a logged message; only the destroy caused by its default handling shows
  // up.
  SendMessage(window.get(), kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(window.get()));
  EXPECT_EQ(MessagesOf("base"), std::vector<uint32_t>{kWmDestroy});
}

TEST_F(WindowTest, AReplacedProcedureSeesMessagesFirstAndPassesThemOnToThePreviousOne) {
  unique_window window = Create("chain");
  const WindowHandle hWnd = window.get();
  const std::intptr_t original = GetWindowProc(hWnd);
  ASSERT_NE(original, 0);

  // SetWindowProc returns the procedure it replaced, which must equal what GetWindowProc read
  // before. Storing it in g_previousProc before any message is sent lets FilterProc forward from
  // the first call on.
  g_previousProc = SetWindowProc(hWnd, ProcValue(FilterProc));
  EXPECT_EQ(g_previousProc, original);
  EXPECT_EQ(GetWindowProc(hWnd), ProcValue(FilterProc));
  EXPECT_EQ(SendMessage(hWnd, kPing, 5, 6), kPingAnswer);  // the previous procedure's answer comes back
  // Exactly two entries are expected: the filter logs first, then the base procedure receives the
  // same wParam 5 and lParam 6.
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].who, "filter");
  EXPECT_EQ(Log()[1].who, "base");
  EXPECT_EQ(Log()[1].wParam, 5u);
  EXPECT_EQ(Log()[1].lParam, 6);

  // Putting the previous procedure back returns FilterProc. After that, a kPing reaches only the
  // base procedure.
  EXPECT_EQ(SetWindowProc(hWnd, g_previousProc), ProcValue(FilterProc));
  Log().clear();
  SendMessage(hWnd, kPing, 0, 0);
  EXPECT_EQ(MessagesOf("filter"), std::vector<uint32_t>{});
  EXPECT_EQ(MessagesOf("base"), std::vector<uint32_t>{kPing});
  EXPECT_EQ(SetWindowProc(0, ProcValue(FilterProc)), 0);  // no window: failure
}

TEST_F(WindowTest, PropertiesAreNamedValuesPerWindowInAnyLetterCase) {
  unique_window window = Create("props");
  unique_window other = Create("other");
  const WindowHandle hWnd = window.get();
  const std::string handleName = std::to_string(hWnd);
  // The log's address serves only as a distinct nonzero value for a property; it is never read
  // through.
  const auto address = reinterpret_cast<std::intptr_t>(&Log());

  ASSERT_TRUE(SetProp(hWnd, "Count", 1));
  ASSERT_TRUE(SetProp(hWnd, handleName, address));  // a name of digits, as subclassing uses
  ASSERT_TRUE(SetProp(hWnd, "Obj#1", address + 8));
  // Setting "COUNT" overwrites "Count" instead of adding a second property, so every lookup below
  // expects 2, not 1.
  ASSERT_TRUE(SetProp(hWnd, "COUNT", 2));  // the same property

  struct Case {
    std::string name;
    std::intptr_t value;
  };
  // Lookups in another letter case find the same value, a name never set yields 0, and a different
  // window shares none of this window's properties.
  for (const Case& c : {Case{"Count", 2}, Case{"count", 2}, Case{handleName, address}, Case{"obj#1", address + 8},
                        Case{"Obj#2", 0}}) {
    EXPECT_EQ(GetProp(hWnd, c.name), c.value) << c.name;
  }
  EXPECT_EQ(GetProp(other.get(), "Count"), 0);

  // RemoveProp returns the value it removed (2), then 0 once nothing is left. The other properties
  // stay in place.
  EXPECT_EQ(RemoveProp(hWnd, "Count"), 2);
  EXPECT_EQ(RemoveProp(hWnd, "Count"), 0);
  EXPECT_EQ(GetProp(hWnd, "Count"), 0);
  EXPECT_EQ(GetProp(hWnd, handleName), address);
}

TEST_F(WindowTest, ARegisteredMessageHasOneNumberForItsNameInAnyLetterCase) {
  const std::string name = test::UniqueName("VlmShellHookTest");
  std::string upper = name;
  // Casting to unsigned char before toupper avoids undefined behaviour for bytes above 0x7F.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  const uint32_t number = RegisterWindowMessage(name);
  // The number must fall between 0xC000 and 0xFFFF. The upper-case spelling and a repeated
  // registration must give the same number, while another name gives a different one.
  EXPECT_GE(number, 0xC000u);
  EXPECT_LE(number, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage(upper), number);
  EXPECT_EQ(RegisterWindowMessage(name), number);
  EXPECT_NE(RegisterWindowMessage(name + "-other"), number);
  EXPECT_EQ(RegisterWindowMessage("SHELLHOOK"), RegisterWindowMessage("ShellHook"));
}

// Posts two messages and sends a third while handling the first send.
std::intptr_t PostingProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg == kWmUser + 1) {
    EXPECT_TRUE(PostMessage(hWnd, kWmUser + 2, 0, 0));
    EXPECT_TRUE(PostMessage(hWnd, kWmUser + 3, 0, 0));
    // The send runs at once, nested inside this handler, so kWmUser + 4 is recorded before kWmUser
    // + 1, whose Record call comes only after this block.
    SendMessage(hWnd, kWmUser + 4, 0, 0);
  }
  return Record("base", hWnd, uMsg, wParam, lParam);
}

TEST_F(WindowTest, SentMessagesRunAtOnceAndPostedOnesWhenTheLoopGetsToThemInOrder) {
  unique_window window = Create("order", PostingProc);
  SendMessage(window.get(), kWmUser + 1, 0, 0);
  // The posted kWmUser + 2 and + 3 are still queued when SendMessage returns. Only PumpMessages
  // delivers them, in posting order.
  EXPECT_EQ(MessagesOf("base"), (std::vector<uint32_t>{kWmUser + 4, kWmUser + 1}));
  PumpMessages();
  EXPECT_EQ(MessagesOf("base"), (std::vector<uint32_t>{kWmUser + 4, kWmUser + 1, kWmUser + 2, kWmUser + 3}));
}

constexpr std::uintptr_t kTickTimer = 1;
constexpr std::uintptr_t kEndTimer = 2;
constexpr std::uintptr_t kDeadlineTimer = 3;
constexpr int32_t kQuitCode = 7;
// The deadline code differs from kQuitCode, so a loop ended by the deadline fails the return-value
// check instead of passing.
constexpr int32_t kDeadlineCode = -99;

// Counts the fast timer; the end timer quits with kQuitCode; the deadline keeps a broken
// loop from hanging the suite.
std::intptr_t TimerProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg == kWmTimer && wParam == kEndTimer) {
    (void)KillTimer(hWnd, kEndTimer);
    PostQuitMessage(kQuitCode);
  } else if (uMsg == kWmTimer && wParam == kDeadlineTimer) {
    PostQuitMessage(kDeadlineCode);
  }
  return Record("base", hWnd, uMsg, wParam, lParam);
}

// Counts the logged timer messages whose wParam carries the given timer identifier.
int TicksOf(std::uintptr_t timer) {
  int ticks = 0;
  for (const Seen& seen : Log()) ticks += seen.uMsg == kWmTimer && seen.wParam == timer ? 1 : 0;
  return ticks;
}

TEST_F(WindowTest, TimersTickWhileTheLoopRunsUntilTheQuitCodeEndsIt) {
  unique_window window = Create("timers", TimerProc);
  ASSERT_TRUE(SetTimer(window.get(), kTickTimer, 20));
  ASSERT_TRUE(SetTimer(window.get(), kEndTimer, 300));
  ASSERT_TRUE(SetTimer(window.get(), kDeadlineTimer, 20000));

  // RunMessageLoop returns the code passed to PostQuitMessage: kQuitCode after about 300 ms, or
  // kDeadlineCode after 20 s if the end timer never fired.
  EXPECT_EQ(RunMessageLoop(), kQuitCode);
  // At 20 ms per tick, 300 ms holds about 15 ticks; the bounds leave wide room on both sides.
  const int ticks = TicksOf(kTickTimer);
  EXPECT_GE(ticks, 2);  // 300 ms of 20 ms ticks, on however busy a machine
  EXPECT_LE(ticks, 31);  // never faster than the shortest interval allows
  EXPECT_EQ(TicksOf(kEndTimer), 1);
  EXPECT_TRUE(KillTimer(window.get(), kTickTimer));
  // A second kill of the same timer fails, since the timer no longer exists.
  EXPECT_FALSE(KillTimer(window.get(), kTickTimer));
  EXPECT_FALSE(KillTimer(window.get(), kEndTimer));  // killed by its own handler
}

TEST_F(WindowTest, ALateTimerFiresOnceNotOncePerMissedInterval) {
  unique_window window = Create("late", TimerProc);
  ASSERT_TRUE(SetTimer(window.get(), kTickTimer, 20));
  Sleep(150);  // the program is busy: several intervals pass without a message loop
  PumpMessages();
  // About seven 20 ms intervals pass during the 150 ms sleep, yet pumping delivers a single tick.
  EXPECT_EQ(TicksOf(kTickTimer), 1);
}

TEST_F(WindowTest, TheQuitRequestWaitsForTheMessagesPostedBeforeIt) {
  unique_window window = Create("quit", TimerProc);
  ASSERT_TRUE(SetTimer(window.get(), kDeadlineTimer, 20000));
  ASSERT_TRUE(PostMessage(window.get(), kWmUser + 1, 0, 0));
  // The quit request is posted after kWmUser + 1, which PumpMessages still delivers.
  PostQuitMessage(3);
  PumpMessages();  // leaves the quit request for the loop
  EXPECT_EQ(MessagesOf("base"), std::vector<uint32_t>{kWmUser + 1});
  ASSERT_TRUE(PostMessage(window.get(), kWmUser + 2, 0, 0));
  // kWmUser + 2 was posted after the quit request, yet it is still handled before RunMessageLoop
  // returns 3.
  EXPECT_EQ(RunMessageLoop(), 3);
  EXPECT_EQ(MessagesOf("base"), (std::vector<uint32_t>{kWmUser + 1, kWmUser + 2}));
}

// Holds tick arrival times in a function-local static. The test clears it first because
// SlowTickProc never does.
std::vector<std::chrono::steady_clock::time_point>& TickTimes() {
  static std::vector<std::chrono::steady_clock::time_point> times;
  return times;
}

// The first tick takes long, as a tick inside a long cipher call may; the sixth ends.
std::intptr_t SlowTickProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg == kWmTimer && wParam == kTickTimer) {
    TickTimes().push_back(std::chrono::steady_clock::now());
    // Sleeping in the first tick holds up the loop for about seven intervals; the sixth tick ends
    // the loop.
    if (TickTimes().size() == 1) Sleep(150);
    if (TickTimes().size() == 6) PostQuitMessage(kQuitCode);
  } else if (uMsg == kWmTimer && wParam == kDeadlineTimer) {
    PostQuitMessage(kDeadlineCode);
  }
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

TEST_F(WindowTest, AfterALongTickTheTimerCatchesUpOnceAndKeepsItsInterval) {
  TickTimes().clear();
  unique_window window = Create("slow", SlowTickProc);
  ASSERT_TRUE(SetTimer(window.get(), kTickTimer, 20));
  ASSERT_TRUE(SetTimer(window.get(), kDeadlineTimer, 20000));
  ASSERT_EQ(RunMessageLoop(), kQuitCode);
  ASSERT_EQ(TickTimes().size(), 6u);
  // The tick after the long one comes at once, and the next one may come early to get
  // back to the timer's beat (Windows keeps it); the later ones keep the interval
  // instead of making up for the missed ones in a burst.
  for (std::size_t i = 3; i < TickTimes().size(); ++i) {
    // Gaps are checked from the fourth tick on, with i = 3 comparing the fourth tick with the
    // third. Each gap must be at least 10 ms, half the 20 ms interval, so no burst of missed ticks
    // follows the long one.
    EXPECT_GE(TickTimes()[i] - TickTimes()[i - 1], std::chrono::milliseconds(10)) << "tick " << i + 1;
  }
}

constexpr uint32_t kDestroyYourself = kWmUser + 20;
std::intptr_t SelfDestroyingProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  Record("base", hWnd, uMsg, wParam, lParam);
  if (uMsg == kDestroyYourself) {
    // DestroyWindow runs here while SendMessage is still on the stack. The destroy notification is
    // logged before the handler returns 11, and SendMessage still returns that 11.
    EXPECT_TRUE(DestroyWindow(hWnd));
    return 11;
  }
  return 0;
}

TEST_F(WindowTest, AProcedureMayDestroyItsOwnWindowWhileHandlingASentMessage) {
  unique_window window = Create("self", SelfDestroyingProc);
  const WindowHandle hWnd = window.get();
  // A 10 ms timer and a posted message are queued before the destroy, so the test can check that
  // neither reaches the procedure afterwards.
  ASSERT_TRUE(SetTimer(hWnd, kTickTimer, 10));
  ASSERT_TRUE(PostMessage(hWnd, kWmUser + 1, 0, 0));

  EXPECT_EQ(SendMessage(hWnd, kDestroyYourself, 0, 0), 11);
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(MessagesOf("base"), (std::vector<uint32_t>{kDestroyYourself, kWmDestroy}));
  // Posting to the dead handle fails, and so does setting a timer on it further down.
  EXPECT_FALSE(PostMessage(hWnd, kWmUser + 2, 0, 0));
  Sleep(30);
  PumpMessages();  // the message posted before and the timer died with the window
  EXPECT_EQ(MessagesOf("base"), (std::vector<uint32_t>{kDestroyYourself, kWmDestroy}));
  EXPECT_FALSE(SetTimer(hWnd, kTickTimer, 10));
}

TEST_F(WindowTest, OnlyALiveWindowHasClientCoordinates) {
  unique_window window = Create("coordinates");
  int32_t x = 100;
  int32_t y = 50;
  // ScreenToClient converts x and y in place and returns whether the handle names a live window.
  EXPECT_TRUE(ScreenToClient(window.get(), x, y));
#ifndef _WIN32
  EXPECT_EQ(x, 100);  // in-process windows sit at the origin
  EXPECT_EQ(y, 50);
#endif
  const WindowHandle gone = window.get();
  window.reset();
  // After the reset the handle is dead, so the conversion fails.
  EXPECT_FALSE(ScreenToClient(gone, x, y));
}

// --- Thread hooks ---------------------------------------------------------------------

struct HookCall {
  // The code, wParam and lParam exactly as the hook received them.
  int32_t code;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  MouseRecord record;  // the mouse hook's record as it read it during the call
};

std::vector<HookCall>& HookCalls() {
  static std::vector<HookCall> calls;
  return calls;
}

// Handle of the installed keyboard hook. A test sets it so KeyboardHook can pass calls on with
// CallNextHook.
std::intptr_t g_keyboardHook = 0;
constexpr std::uintptr_t kSwallowedKey = 'A';

// Swallows one key and passes the others on.
std::intptr_t KeyboardHook(int32_t code, std::uintptr_t wParam, std::intptr_t lParam) {
  HookCalls().push_back({code, wParam, lParam, {}});
  // A nonnegative code with the swallowed key returns 1 without calling the next hook. A negative
  // code is always passed on.
  if (code >= 0 && wParam == kSwallowedKey) return 1;
  return CallNextHook(g_keyboardHook, code, wParam, lParam);
}

std::intptr_t g_mouseHook = 0;
std::intptr_t MouseHook(int32_t code, std::uintptr_t wParam, std::intptr_t lParam) {
  HookCall call{code, wParam, lParam, {}};
  // Copying the record during the call means the test's checks do not depend on lParam's memory
  // after the hook returns. A zero lParam leaves the record value-initialized.
  if (lParam != 0) call.record = *reinterpret_cast<const MouseRecord*>(lParam);
  HookCalls().push_back(call);
  return CallNextHook(g_mouseHook, code, wParam, lParam);
}

class ThreadHookTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Clears the hook calls after the base fixture clears the log, so each hook test starts with
    // both empty.
    HookCalls().clear();
  }
};

TEST_F(ThreadHookTest, OneHookOfEachKindAtATime) {
  unique_thread_hook keyboard = InstallThreadHook(ThreadHookKind::Keyboard, KeyboardHook);
  ASSERT_TRUE(keyboard.valid());
  // While the first keyboard hook is held, a second of the same kind is refused. A mouse hook is a
  // different kind and is accepted, and after the reset a keyboard hook can be installed again.
  EXPECT_FALSE(InstallThreadHook(ThreadHookKind::Keyboard, KeyboardHook).valid());
  unique_thread_hook mouse = InstallThreadHook(ThreadHookKind::Mouse, MouseHook);
  EXPECT_TRUE(mouse.valid());
  keyboard.reset();
  keyboard = InstallThreadHook(ThreadHookKind::Keyboard, KeyboardHook);
  EXPECT_TRUE(keyboard.valid());
}

#ifndef _WIN32
TEST_F(ThreadHookTest, DeliveredKeysReachTheKeyboardHookWhichMaySwallowThem) {
  EXPECT_FALSE(DeliverThreadKey(kSwallowedKey, 1));  // no hook: nobody swallows
  unique_thread_hook hook = InstallThreadHook(ThreadHookKind::Keyboard, KeyboardHook);
  ASSERT_TRUE(hook.valid());
  // Set before the first delivery, so the hook's CallNextHook gets its own handle.
  g_keyboardHook = hook.get();

  struct Case {
    std::uintptr_t key;
    std::intptr_t flags;
    bool swallowed;
  };
  constexpr std::intptr_t kRepeat = 0x40000001;   // bit 30: the key was already down
  constexpr std::intptr_t kRelease = static_cast<std::intptr_t>(0xC0000001u);  // bits 30 and 31
  // Each case delivers one key and expects exactly one hook call with the same key and flags. The
  // swallowed key is swallowed on press and release alike, while 'B' is passed on even as a
  // repeat.
  for (const Case& c : {Case{kSwallowedKey, 1, true}, Case{'B', 1, false}, Case{'B', kRepeat, false},
                        Case{kSwallowedKey, kRelease, true}}) {
    HookCalls().clear();
    // DeliverThreadKey returns true only when the hook swallowed the key.
    EXPECT_EQ(DeliverThreadKey(c.key, c.flags), c.swallowed) << c.key << " " << c.flags;
    ASSERT_EQ(HookCalls().size(), 1u);
    EXPECT_EQ(HookCalls()[0].code, 0);  // HC_ACTION
    EXPECT_EQ(HookCalls()[0].wParam, c.key);
    EXPECT_EQ(HookCalls()[0].lParam, c.flags);
  }
  EXPECT_FALSE(DeliverThreadMouse(0x0200, MouseRecord{}));  // a keyboard hook sees no mouse

  hook.reset();
  HookCalls().clear();
  // With the hook removed, the delivery reaches no hook and is not swallowed.
  EXPECT_FALSE(DeliverThreadKey(kSwallowedKey, 1));
  EXPECT_TRUE(HookCalls().empty());
}

TEST_F(ThreadHookTest, DeliveredMouseEventsReachTheMouseHookAsA20ByteRecord) {
  unique_thread_hook hook = InstallThreadHook(ThreadHookKind::Mouse, MouseHook);
  ASSERT_TRUE(hook.valid());
  g_mouseHook = hook.get();
  constexpr uint32_t kMouseMove = 0x0200;
  // The mouse hook passes the event on, so nothing is swallowed. The record's five fields,
  // including a negative x, must come back as delivered.
  EXPECT_FALSE(DeliverThreadMouse(kMouseMove, MouseRecord{-5, 700, 0x40000001u, 1, 9}));
  ASSERT_EQ(HookCalls().size(), 1u);
  EXPECT_EQ(HookCalls()[0].wParam, kMouseMove);
  const MouseRecord& seen = HookCalls()[0].record;
  EXPECT_EQ(seen.x, -5);
  EXPECT_EQ(seen.y, 700);
  EXPECT_EQ(seen.window, 0x40000001u);
  EXPECT_EQ(seen.hitTest, 1u);
  EXPECT_EQ(seen.extraInfo, 9u);
}
#endif

#ifdef _WIN32
// Types a key into the focused window as the keyboard would (down, then up).
void TypeKey(uint16_t virtualKey) {
  // Two keyboard inputs, the second flagged KEYEVENTF_KEYUP; SendInput must accept both.
  INPUT keys[2]{};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = virtualKey;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2u);
}

// Posted key messages do not pass the keyboard hook (the platform calls it for keyboard
// input only), so the window takes real input focus and gets typed keys.
TEST_F(ThreadHookTest, TheKeyboardHookSeesTypedKeysAndMaySwallowThem) {
  unique_window window = Create("keys");
  const HWND hwnd = reinterpret_cast<HWND>(window.get());
  ShowWindow(window.get(), true);
  ::SetForegroundWindow(hwnd);
  ::SetFocus(hwnd);
  // Typed keys go only to the focused window, so without focus the test is skipped rather than
  // failed.
  if (::GetFocus() != hwnd) GTEST_SKIP() << "no input focus on this desktop";
  unique_thread_hook hook = InstallThreadHook(ThreadHookKind::Keyboard, KeyboardHook);
  ASSERT_TRUE(hook.valid());
  g_keyboardHook = hook.get();

  TypeKey(kSwallowedKey);
  TypeKey('K');
  // Four hook calls are expected, a press and a release for each of the two keys. 500 rounds of 20
  // ms give the 10 s limit.
  for (int i = 0; i < 500 && HookCalls().size() < 4; ++i) {  // a failure limit of 10 s
    PumpMessages();
    Sleep(20);
  }
  ASSERT_EQ(HookCalls().size(), 4u);
  const std::uintptr_t keys[] = {kSwallowedKey, kSwallowedKey, 'K', 'K'};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(HookCalls()[i].code, 0);
    EXPECT_EQ(HookCalls()[i].wParam, keys[i]);
    // Bit 31 of lParam marks a release, so the odd entries, 1 and 3, must be the key-ups.
    const bool release = (HookCalls()[i].lParam & 0x80000000) != 0;
    EXPECT_EQ(release, i % 2 == 1) << i;
  }
  std::vector<std::uintptr_t> arrived;
  for (const Seen& seen : Log()) {
    if (seen.uMsg == kWmKeyDown) arrived.push_back(seen.wParam);
  }
  EXPECT_EQ(arrived, std::vector<std::uintptr_t>{'K'});  // the swallowed key never reached the window
}

uint32_t g_shellHookMessage = 0;
std::intptr_t ShellListener(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  // Logs only the registered shell hook message, whose wParam is the notification kind and lParam
  // the window it concerns.
  if (uMsg == g_shellHookMessage) Log().push_back({"shell", hWnd, uMsg, wParam, lParam});
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

TEST_F(WindowTest, ARegisteredShellHookWindowHearsOfNewTopLevelWindows) {
  if (test::RunsOnWine()) GTEST_SKIP() << "Wine's desktop sends no shell hook notifications";
  g_shellHookMessage = RegisterWindowMessage("SHELLHOOK");
  unique_window listener = Create("listener", ShellListener);
  // The listener is registered before the second window is created and shown, so the creation
  // notice can reach it.
  ASSERT_TRUE(RegisterShellHook(listener.get(), true));
  unique_window opened = Create("opened");
  ShowWindow(opened.get(), true);
  constexpr std::uintptr_t kWindowCreated = 1;
  auto heard = [&] {
    for (const Seen& seen : Log()) {
      // Matches notification kind 1 together with the opened window's handle, so notices about
      // other windows on the desktop are ignored.
      if (seen.who == "shell" && seen.wParam == kWindowCreated && seen.lParam == opened.get()) return true;
    }
    return false;
  };
  for (int i = 0; i < 100 && !heard(); ++i) {  // a failure limit of 2 s
    PumpMessages();
    Sleep(20);
  }
  EXPECT_TRUE(heard()) << "no HSHELL_WINDOWCREATED for the opened window";
  // Unregistering must succeed as well.
  EXPECT_TRUE(RegisterShellHook(listener.get(), false));
}

TEST_F(ThreadHookTest, TheMouseHookReadsThePointerAsA20ByteRecord) {
  unique_window window = Create("mouse");
  const HWND hwnd = reinterpret_cast<HWND>(window.get());
  ShowWindow(window.get(), true);
  ::SetForegroundWindow(hwnd);
  RECT client{};
  ASSERT_TRUE(::GetClientRect(hwnd, &client));
  // The centre of the client area in client coordinates, converted to screen coordinates in place
  // on the next line.
  POINT target{(client.right - client.left) / 2, (client.bottom - client.top) / 2};
  ASSERT_TRUE(::ClientToScreen(hwnd, &target));
  // If another window covers that point, the pointer events would go elsewhere, so the test is
  // skipped.
  if (::WindowFromPoint(target) != hwnd) GTEST_SKIP() << "the window is not on top of this desktop";
  unique_thread_hook hook = InstallThreadHook(ThreadHookKind::Mouse, MouseHook);
  ASSERT_TRUE(hook.valid());
  g_mouseHook = hook.get();

  ASSERT_TRUE(::SetCursorPos(target.x, target.y));
  // Moving the cursor produces the event; the loop waits up to 10 s for the hook's first call.
  for (int i = 0; i < 500 && HookCalls().empty(); ++i) {  // a failure limit of 10 s
    PumpMessages();
    Sleep(20);
  }
  ASSERT_FALSE(HookCalls().empty());
  const HookCall& call = HookCalls().front();
  EXPECT_EQ(call.code, 0);
  EXPECT_EQ(call.record.x, target.x);
  EXPECT_EQ(call.record.y, target.y);
  // The record's window field is compared with the window handle cast to 32 bits.
  EXPECT_EQ(call.record.window, static_cast<uint32_t>(window.get()));
  int32_t x = call.record.x;
  int32_t y = call.record.y;
  // Converting the hooked position back to client coordinates must give the centre computed from
  // the client rectangle.
  ASSERT_TRUE(ScreenToClient(window.get(), x, y));
  EXPECT_EQ(x, (client.right - client.left) / 2);
  EXPECT_EQ(y, (client.bottom - client.top) / 2);
}
#endif

TEST(WindowLanguage, LanguageIdentifiersHaveTheirEnglishNames) {
  struct Case {
    uint16_t languageId;
    std::string name;
  };
  // Different sublanguages of one language share its name: 0x0409 and 0x0809 are both "English",
  // and 0x040A and 0x0C0A are both "Spanish".
  for (const Case& c : {Case{0x0410, "Italian"}, Case{0x0409, "English"}, Case{0x0809, "English"},
                        Case{0x0407, "German"}, Case{0x040C, "French"}, Case{0x0C0A, "Spanish"},
                        Case{0x040A, "Spanish"}, Case{0x041A, "Croatian"}}) {
    std::string name = "stale";
    // The return value is the name's length plus one, for example 8 for the seven letters of
    // "Italian". Starting from "stale" shows that the name is replaced.
    EXPECT_EQ(LanguageName(c.languageId, name), static_cast<int32_t>(c.name.size()) + 1) << c.name;
    EXPECT_EQ(name, c.name);
  }
  std::string name;
  (void)LanguageName(0x0C1A, name);  // Serbian shares Croatian's primary language
  EXPECT_NE(name, "Croatian");
}

#ifndef _WIN32
TEST(WindowLanguage, AnUnknownLanguageHasNoName) {
  std::string name = "stale";
  // An identifier without a name gives 0 and clears the output to the empty string.
  EXPECT_EQ(LanguageName(0x0411, name), 0);
  EXPECT_EQ(name, "");
}
#endif

}  // namespace
}  // namespace vlm::platform
