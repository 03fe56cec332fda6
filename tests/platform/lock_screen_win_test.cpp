// The lock screen on Windows: a helper process puts up the lock window and asks a form;
// this test finds the window by its class, as the logon program's end-to-end tests do,
// fills the fields with WM_SETTEXT and presses the button, and tries to close it.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lock_form_fingerprint.h"
#include "lock_form_texts.h"
#include "platform/lock_screen.h"
#include "process_test_support.h"
#include "support/test_support.h"

namespace vlm::test {
namespace {

// Polls `done` until it holds; false after the failure limit.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    platform::Sleep(10);
  }
  return done();
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE); }

// WM_GETTEXT itself: GetWindowText does not ask the windows of another process.
std::string TextOf(HWND window) {
  char text[256] = {};
  const auto count = SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return std::string(text, count > 0 ? static_cast<std::size_t>(count) : 0);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  const int count = GetClassNameA(window, name, sizeof name);
  return std::string(name, count > 0 ? static_cast<std::size_t>(count) : 0);
}

class LockScreenWin : public ::testing::Test {
 protected:
  void TearDown() override {
    if (helper_) (void)platform::KillProcess(helper_);
  }

  // Starts the helper and waits until its form is asked; the lock's top window.
  HWND StartLock(const std::vector<std::string>& forms) {
    std::vector<std::string> args = {dir_ / "result", dir_ / "ready"};
    args.insert(args.end(), forms.begin(), forms.end());
    helper_ = StartHelper("vlm_lock_form", args);
    if (!helper_ || !WaitForMarker(dir_ / "ready", helper_)) return nullptr;
    return FindWindowA(platform::kLockWindowClass, nullptr);
  }

  bool HelperRunning() {
    uint32_t exitCode = 0;
    return platform::ProcessExitCode(helper_, exitCode) == 0 && exitCode == platform::kStillActive;
  }

  // The helper's exit code once it ended by itself; -1 when it did not.
  int64_t WaitForEnd() {
    uint32_t exitCode = 0;
    if (!platform::WaitProcess(helper_, 30000, exitCode)) return -1;
    helper_.reset();
    return exitCode;
  }

  static void Fill(HWND lock, const std::string& first, const std::string& second) {
    SendMessageA(GetDlgItem(lock, platform::kLockFirstFieldId), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(first.c_str()));
    SendMessageA(GetDlgItem(lock, platform::kLockSecondFieldId), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(second.c_str()));
  }

  static void Click(HWND lock) { SendMessageA(GetDlgItem(lock, platform::kLockButtonId), BM_CLICK, 0, 0); }

  TempDir dir_;
  platform::unique_process helper_;
};

TEST_F(LockScreenWin, CoversTheVirtualScreenAndCannotBeClosed) {
  const HWND lock = StartLock({"plain"});
  ASSERT_NE(lock, nullptr);

  EXPECT_TRUE(IsWindowVisible(lock));
  const LONG_PTR style = StyleOf(lock);
  EXPECT_NE(style & WS_POPUP, 0);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  const LONG_PTR extended = GetWindowLongPtrA(lock, GWL_EXSTYLE);
  EXPECT_EQ(extended & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  RECT covered{};
  ASSERT_TRUE(GetWindowRect(lock, &covered));
  EXPECT_EQ(covered.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(covered.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(covered.right - covered.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(covered.bottom - covered.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));

  // The controls by the IDs of the header, each of its kind.
  const HWND first = GetDlgItem(lock, platform::kLockFirstFieldId);
  const HWND second = GetDlgItem(lock, platform::kLockSecondFieldId);
  const HWND button = GetDlgItem(lock, platform::kLockButtonId);
  EXPECT_EQ(_stricmp(ClassOf(first).c_str(), "Edit"), 0);
  EXPECT_EQ(_stricmp(ClassOf(second).c_str(), "Edit"), 0);
  EXPECT_EQ(_stricmp(ClassOf(button).c_str(), "Button"), 0);
  EXPECT_EQ(StyleOf(first) & ES_PASSWORD, 0);
  EXPECT_NE(StyleOf(second) & ES_PASSWORD, 0);
  EXPECT_EQ(StyleOf(button) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(TextOf(button), "Accedi");
  EXPECT_EQ(TextOf(GetDlgItem(lock, platform::kLockTitleId)), "Velmoran - Accesso");
  EXPECT_EQ(TextOf(GetDlgItem(lock, platform::kLockMessageId)), "Inserire nome utente e password");

  // Every way of closing, minimising or moving it is refused.
  SendMessageA(lock, WM_CLOSE, 0, 0);
  for (const WPARAM command : {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_MOVE, SC_SIZE}) {
    SendMessageA(lock, WM_SYSCOMMAND, command, 0);
  }
  PostMessageA(lock, WM_CLOSE, 0, 0);
  PostMessageA(first, WM_SYSKEYDOWN, VK_F4, LPARAM{1} << 29);  // Alt+F4 in a field
  SendMessageA(lock, WM_NULL, 0, 0);  // the posted close has been handled once this returns
  EXPECT_TRUE(HelperRunning());
  EXPECT_TRUE(IsWindow(lock));
  EXPECT_TRUE(IsWindowVisible(lock));
  EXPECT_FALSE(IsIconic(lock));
  RECT still{};
  ASSERT_TRUE(GetWindowRect(lock, &still));
  EXPECT_TRUE(EqualRect(&still, &covered));

  Fill(lock, "mario", "segreta");
  Click(lock);
  EXPECT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "result"), "form 1: first=mario second=" + Fingerprint("segreta") + "\n");
}

TEST_F(LockScreenWin, FormsShowTheirFieldsAndAnswerTheButtonOrEnter) {
  const HWND lock = StartLock({"plain:anna", "secret", "plain"});
  ASSERT_NE(lock, nullptr);
  const HWND first = GetDlgItem(lock, platform::kLockFirstFieldId);

  // A filled-in name is shown; the password starts empty.
  EXPECT_EQ(TextOf(first), "anna");
  EXPECT_EQ(TextOf(GetDlgItem(lock, platform::kLockSecondFieldId)), "");
  Fill(lock, "anna", "vecchia");
  Click(lock);

  // Two secret fields: the first one too is a password field, and it starts empty.
  ASSERT_TRUE(WaitFor([&] { return (StyleOf(first) & ES_PASSWORD) != 0 || !HelperRunning(); }));
  EXPECT_EQ(TextOf(GetDlgItem(lock, platform::kLockButtonId)), "Cambia");
  EXPECT_EQ(TextOf(first), "");
  Fill(lock, "nuova", "nuova");
  // Enter in a field presses the default button.
  PostMessageA(GetDlgItem(lock, platform::kLockSecondFieldId), WM_KEYDOWN, VK_RETURN, 1);

  // Back to a plain form: the first field shows its text again.
  ASSERT_TRUE(WaitFor([&] { return (StyleOf(first) & ES_PASSWORD) == 0 || !HelperRunning(); }));
  Fill(lock, "mario", "pw");
  Click(lock);

  EXPECT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "result"), "form 1: first=anna second=" + Fingerprint("vecchia") +
                                                "\nform 2: first=" + Fingerprint("nuova") +
                                                " second=" + Fingerprint("nuova") +
                                                "\nform 3: first=mario second=" + Fingerprint("pw") + "\n");
}

// Lets this thread's windows handle what came for them.
void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool WaitPumping(const std::function<bool()>& done) {
  return WaitFor([&] {
    Pump();
    return done();
  });
}

// Key presses as the keyboard makes them; `keys` go down in order and up in reverse.
UINT Press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    inputs.push_back(down);
  }
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT up{};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *key;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(up);
  }
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Keys typed after the lock came land in its name field; the switching keys leave the
// window that had the keyboard before untouched.
TEST_F(LockScreenWin, TypedKeysLandInTheLockAndSwitchingKeysDoNothingBehindIt) {
  const HWND behind = CreateWindowExA(0, "EDIT", "Dietro", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(behind, nullptr);
  SetForegroundWindow(behind);
  SetFocus(behind);
  Pump();
  const HWND lock = StartLock({"plain"});
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(WaitPumping([&] { return GetForegroundWindow() == lock; })) << "the lock takes the foreground";

  const HWND first = GetDlgItem(lock, platform::kLockFirstFieldId);
  for (const WORD key : {WORD{'M'}, WORD{'A'}, WORD{'R'}, WORD{'I'}, WORD{'O'}}) ASSERT_EQ(Press({key}), 2u);
  EXPECT_TRUE(WaitPumping([&] { return TextOf(first) == "mario"; })) << TextOf(first);

  ASSERT_EQ(Press({VK_MENU, VK_TAB}), 4u);
  ASSERT_EQ(Press({VK_MENU, VK_F4}), 4u);
  ASSERT_EQ(Press({VK_LWIN}), 2u);
  ASSERT_EQ(Press({'X'}), 2u);
  EXPECT_TRUE(WaitPumping([&] { return TextOf(first) == "mariox"; })) << "the keyboard stayed with the lock: "
                                                                     << TextOf(first);
  EXPECT_TRUE(IsWindow(behind)) << "Alt+F4 closed the window behind the lock";
  EXPECT_EQ(TextOf(behind), "Dietro");
  EXPECT_TRUE(HelperRunning());

  Fill(lock, "mario", "pw");
  Click(lock);
  EXPECT_EQ(WaitForEnd(), 0);
  DestroyWindow(behind);
}

// Ctrl and Alt chords type nothing in a field; Ctrl+U empties it.
TEST_F(LockScreenWin, ChordsTypeNothingAndCtrlUClearsTheField) {
  const HWND lock = StartLock({"plain"});
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(WaitPumping([&] { return GetForegroundWindow() == lock; })) << "the lock takes the foreground";
  const HWND first = GetDlgItem(lock, platform::kLockFirstFieldId);
  for (const WORD key : {WORD{'A'}, WORD{'B'}}) ASSERT_EQ(Press({key}), 2u);
  ASSERT_TRUE(WaitPumping([&] { return TextOf(first) == "ab"; })) << TextOf(first);
  ASSERT_EQ(Press({VK_CONTROL, 'C'}), 4u);
  ASSERT_EQ(Press({VK_CONTROL, 'V'}), 4u);
  ASSERT_EQ(Press({VK_MENU, 'X'}), 4u);
  ASSERT_EQ(Press({'D'}), 2u);
  EXPECT_TRUE(WaitPumping([&] { return TextOf(first) == "abd"; })) << "a chord typed: " << TextOf(first);
  ASSERT_EQ(Press({VK_CONTROL, 'U'}), 4u);
  ASSERT_EQ(Press({'E'}), 2u);
  EXPECT_TRUE(WaitPumping([&] { return TextOf(first) == "e"; })) << "Ctrl+U left: " << TextOf(first);
  Fill(lock, "mario", "pw");
  Click(lock);
  EXPECT_EQ(WaitForEnd(), 0);
}

// The live window: each label's text, measured in the font its control draws with, fits
// the control; the message control shows every line of its wrapped text.
TEST_F(LockScreenWin, EveryLabelAndLineFitsItsControl) {
  const HWND lock = StartLock({"change", "mismatch", "refused"});
  ASSERT_NE(lock, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const auto fits = [&](int id, bool wrapped) {
    const HWND control = GetDlgItem(lock, id);
    const std::string text = TextOf(control);
    RECT client{};
    GetClientRect(control, &client);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT need{0, 0, client.right, 0};
    DrawTextA(dc, text.c_str(), -1, &need,
              DT_CALCRECT | DT_NOPREFIX | DT_LEFT | (wrapped ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    EXPECT_LE(need.right - need.left, client.right) << "\"" << text << "\" is cut at the side";
    EXPECT_LE(need.bottom - need.top, client.bottom) << "\"" << text << "\" loses its last line";
  };
  const HWND message = GetDlgItem(lock, platform::kLockMessageId);
  for (const char* shown : {kExpiredText, kMismatchText, kRefusedText}) {
    SCOPED_TRACE(shown);
    ASSERT_TRUE(WaitFor([&] { return TextOf(message) == shown || !HelperRunning(); })) << TextOf(message);
    fits(platform::kLockTitleId, false);
    fits(platform::kLockMessageId, true);
    fits(105, false);  // the first label
    fits(106, false);  // the second label
    fits(platform::kLockButtonId, false);
    Fill(lock, "x", "x");
    Click(lock);
  }
  DeleteDC(dc);
  EXPECT_EQ(WaitForEnd(), 0);
}

TEST_F(LockScreenWin, EndsTheAskWhenTheThreadIsToldToQuit) {
  const HWND lock = StartLock({"plain", "plain"});
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(PostThreadMessageA(GetWindowThreadProcessId(lock, nullptr), WM_QUIT, 0, 0));
  // The quit stays posted for the program's own loop, so the next form ends at once too.
  EXPECT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "result"), "form 1: gone\nform 2: gone\n");
}

}  // namespace
}  // namespace vlm::test
#endif
