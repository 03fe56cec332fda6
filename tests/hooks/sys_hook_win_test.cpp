// The hook library's notifications on Windows, through the platform's SysHook binding:
// real input made with SendInput and real windows of this thread.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sys_hook.h"
#include "platform/unique_handle.h"
#include "support/wine.h"

namespace vlm::platform {
namespace {

struct Notification {
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
  MouseRecord record;  // copied while the message was handled (mouse messages only)
};

// --- Raw handles of the test, each with its owner ---------------------------------------
struct test_window_traits {
  using type = HWND;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept { DestroyWindow(h); }
};
using test_window = unique_handle<test_window_traits>;

struct test_hook_traits {
  using type = HHOOK;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept { UnhookWindowsHookEx(h); }
};
using test_hook = unique_handle<test_hook_traits>;

struct test_event_hook_traits {
  using type = HWINEVENTHOOK;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept { UnhookWinEvent(h); }
};
using test_event_hook = unique_handle<test_event_hook_traits>;

// The window the library reports to: every notification it receives is recorded.
std::vector<Notification> g_received;

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= SysHook::kKeyboardMessage && message <= SysHook::kShellMessage) {
    Notification n{message, wParam, lParam, {}};
    if (message == SysHook::kMouseMessage) n.record = *reinterpret_cast<const MouseRecord*>(lParam);
    g_received.push_back(n);
    return 0;
  }
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

const char* RecordingClass() {
  static const char* const name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VlmSysHookTestWindow";
    RegisterClassA(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

test_window MakeWindow(DWORD style, HWND parent = nullptr, int x = 0, int y = 0, int size = 10) {
  return test_window(CreateWindowExA(0, RecordingClass(), "", style, x, y, size, size, parent, nullptr,
                                     GetModuleHandleA(nullptr), nullptr));
}

// Low-level hooks installed before the library's run after them in the chain, so once
// they have seen an event the library has handled it too (or was not there).
std::vector<std::pair<WPARAM, DWORD>> g_keysSeen;  // message, virtual key
std::vector<WPARAM> g_mouseSeen;                   // message

LRESULT CALLBACK KeyWitness(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) g_keysSeen.emplace_back(wParam, reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MouseWitness(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) g_mouseSeen.push_back(wParam);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Windows created, as the system reports them to an out-of-context event hook of this
// thread like the library's: once seen here, the library has had its turn.
std::vector<HWND> g_createsSeen;

void CALLBACK CreateWitness(HWINEVENTHOOK, DWORD, HWND hWnd, LONG idObject, LONG, DWORD, DWORD) {
  if (idObject == OBJID_WINDOW) g_createsSeen.push_back(hWnd);
}

// Runs this thread's messages (where the hooks are called) until `done` or a deadline
// that only a failing test reaches.
bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG deadline = GetTickCount64() + 5000;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void SendKey(WORD virtualKey, bool release) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
}

// Presses and releases a key, then runs messages until the release went past the hooks.
void TypeKey(WORD virtualKey) {
  g_keysSeen.clear();
  SendKey(virtualKey, false);
  SendKey(virtualKey, true);
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& [message, key] : g_keysSeen)
      if ((message == WM_KEYUP || message == WM_SYSKEYUP) && key == virtualKey) return true;
    return false;
  })) << "the key never reached the low-level hooks";
}

void SendMouse(DWORD flags, int x = 0, int y = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {  // 0..65535 over the primary screen
    input.mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN));
  }
  // Wine runs the low-level hooks inside SendInput, Windows when the thread next waits.
  const size_t seen = g_mouseSeen.size();
  ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
  ASSERT_TRUE(PumpUntil([&] { return g_mouseSeen.size() > seen; })) << "the mouse event never reached the hooks";
}

std::vector<Notification> Received(uint32_t message) {
  std::vector<Notification> found;
  for (const auto& n : g_received)
    if (n.message == message) found.push_back(n);
  return found;
}

// Key notifications of one key: the desktop's input is shared with every program of the
// session (other test runs too), so only the test's own key counts.
size_t KeyNotifications(WORD virtualKey) {
  size_t count = 0;
  for (const auto& n : Received(SysHook::kKeyboardMessage)) count += n.wParam == virtualKey ? 1 : 0;
  return count;
}

class SysHookWin : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    keyWitness_.reset(SetWindowsHookExA(WH_KEYBOARD_LL, KeyWitness, GetModuleHandleA(nullptr), 0));
    mouseWitness_.reset(SetWindowsHookExA(WH_MOUSE_LL, MouseWitness, GetModuleHandleA(nullptr), 0));
    ASSERT_TRUE(keyWitness_ && mouseWitness_);
    receiver_ = MakeWindow(WS_POPUP);
    ASSERT_TRUE(receiver_);
    SysHook::SetHandle(reinterpret_cast<WindowHandle>(receiver_.get()));
  }
  void TearDown() override {
    SysHook::Stop_KeybHook();
    SysHook::Stop_MouseHook();
    SysHook::Stop_ShellHook();
    SysHook::SetHandle(0);
  }

  test_hook keyWitness_;
  test_hook mouseWitness_;
  test_window receiver_;
};

TEST_F(SysHookWin, EachKeyPressReachesTheWindowWithItsVirtualKey) {
  ASSERT_TRUE(SysHook::Start_KeybHook());
  // A plain key, a function key, and Alt, which arrives as a system key.
  for (const WORD key : {WORD{'Q'}, WORD{VK_F7}, WORD{VK_LMENU}}) {
    g_received.clear();
    TypeKey(key);
    EXPECT_EQ(KeyNotifications(key), 1u) << "key " << key << ": one notification for a press, none for the release";
  }
}

TEST_F(SysHookWin, MouseEventsCarryARecordOfThePointer) {
  // The pointer goes over a visible window of this thread, then clicks there.
  test_window target = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 300, 200, 200);
  ASSERT_TRUE(target);
  ASSERT_TRUE(SysHook::Start_MouseHook());
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 400, 300);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);

  const auto mouse = Received(SysHook::kMouseMessage);
  ASSERT_EQ(mouse.size(), 3u);
  const WPARAM expected[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  for (size_t i = 0; i < mouse.size(); ++i) {
    EXPECT_EQ(mouse[i].wParam, expected[i]);
    EXPECT_EQ(mouse[i].record.x, 400);
    EXPECT_EQ(mouse[i].record.y, 300);
    EXPECT_EQ(mouse[i].record.window, static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(target.get())));
    EXPECT_EQ(mouse[i].record.hitTest, 0u);
  }
}

// The idle clock resets on every fourth mouse event: a moving mouse brings four moves a
// round of a second, not one message per event, and the round's end brings the last
// position of the motion held back.
TEST_F(SysHookWin, AMovingMouseBringsFourMovesARoundAndItsLastPosition) {
  ASSERT_TRUE(SysHook::Start_MouseHook());
  constexpr int kMoves = 12;
  for (int i = 0; i < kMoves; ++i) SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 100 + 10 * i, 200);
  // The round's four moves are posted one after the other: all of them, at the last position.
  const auto moved = [] {
    const auto mouse = Received(SysHook::kMouseMessage);
    return !mouse.empty() && mouse.size() % 4 == 0 && mouse.back().record.x == 100 + 10 * (kMoves - 1);
  };
  ASSERT_TRUE(PumpUntil(moved)) << "the last position never came, four times";
  const auto mouse = Received(SysHook::kMouseMessage);
  EXPECT_LT(mouse.size(), static_cast<size_t>(kMoves)) << "one message per move";
  for (const auto& n : mouse) {
    EXPECT_EQ(n.wParam, static_cast<WPARAM>(WM_MOUSEMOVE));
    EXPECT_EQ(n.record.y, 200);
  }
}

TEST_F(SysHookWin, StoppedHooksAndAMissingWindowReportNothing) {
  ASSERT_TRUE(SysHook::Start_KeybHook());
  ASSERT_TRUE(SysHook::Start_MouseHook());
  SysHook::Stop_KeybHook();
  SysHook::Stop_MouseHook();
  TypeKey('W');
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 10, 20);
  EXPECT_TRUE(g_received.empty());

  SysHook::SetHandle(0);
  ASSERT_TRUE(SysHook::Start_KeybHook());
  ASSERT_TRUE(SysHook::Start_MouseHook());
  TypeKey('W');
  SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 30, 40);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(SysHookWin, StartingTwiceKeepsOneHook) {
  ASSERT_TRUE(SysHook::Start_KeybHook());
  ASSERT_TRUE(SysHook::Start_KeybHook());
  TypeKey('E');
  EXPECT_EQ(KeyNotifications('E'), 1u);

  // One stop ends it.
  SysHook::Stop_KeybHook();
  g_received.clear();
  TypeKey('E');
  EXPECT_TRUE(g_received.empty());
}

bool HasShell(WPARAM code, HWND hWnd) {
  for (const auto& n : Received(SysHook::kShellMessage))
    if (n.wParam == code && n.lParam == reinterpret_cast<LPARAM>(hWnd)) return true;
  return false;
}

bool MentionsWindow(HWND hWnd) {
  for (const auto& n : Received(SysHook::kShellMessage))
    if (n.lParam == reinterpret_cast<LPARAM>(hWnd)) return true;
  return false;
}

bool CreateSeen(HWND hWnd) {
  for (const HWND h : g_createsSeen)
    if (h == hWnd) return true;
  return false;
}

TEST_F(SysHookWin, CreatedTopLevelWindowsAreReportedChildWindowsAreNot) {
  ASSERT_TRUE(SysHook::Start_ShellHook());
  test_window top = MakeWindow(WS_OVERLAPPEDWINDOW);
  test_window child = MakeWindow(WS_CHILD, top.get());
  test_window later = MakeWindow(WS_POPUP);  // its notification comes after the child's
  ASSERT_TRUE(top && child && later);
  ASSERT_TRUE(PumpUntil([&] { return HasShell(1, later.get()); }));
  EXPECT_TRUE(HasShell(1, top.get()));
  EXPECT_FALSE(MentionsWindow(child.get()));

  // Stopped: a new window goes unnoticed.
  SysHook::Stop_ShellHook();
  g_received.clear();
  test_event_hook witness(
      SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, CreateWitness, 0, 0, WINEVENT_OUTOFCONTEXT));
  ASSERT_TRUE(witness);
  test_window unseen = MakeWindow(WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(PumpUntil([&] { return CreateSeen(unseen.get()); }));
  EXPECT_TRUE(g_received.empty());
}

TEST_F(SysHookWin, DestroyedAndActivatedTopLevelWindowsAreReported) {
  // Wine (8.0) notifies only the creation of windows to event hooks.
  if (test::RunsOnWine()) GTEST_SKIP() << "Wine sends no destruction or foreground events to event hooks";
  ASSERT_TRUE(SysHook::Start_ShellHook());
  test_window top = MakeWindow(WS_OVERLAPPEDWINDOW);
  test_window child = MakeWindow(WS_CHILD, top.get());
  ASSERT_TRUE(top && child);
  const HWND topHandle = top.get();
  const HWND childHandle = child.release();  // destroyed with its parent
  top.reset();
  ASSERT_TRUE(PumpUntil([&] { return HasShell(2, topHandle); }));
  EXPECT_FALSE(MentionsWindow(childHandle));

  test_window shown = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 50, 50, 100);
  ASSERT_TRUE(shown);
  SetForegroundWindow(shown.get());
  EXPECT_TRUE(PumpUntil([&] { return HasShell(4, shown.get()); }));
}

}  // namespace
}  // namespace vlm::platform
#endif  // _WIN32
