#include "checker/shell_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace vlm::checker {
namespace {

using platform::WindowHandle;

// What reached the form's own procedure.
struct FormMessage {
  uint32_t msg;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};
std::vector<FormMessage> formMessages;
constexpr std::intptr_t kFormAnswer = 42;

std::intptr_t FormOwnProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg >= platform::kWmUser) {
    formMessages.push_back({uMsg, wParam, lParam});
    return kFormAnswer;
  }
  return platform::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// A form window with window activity logging over a log and a store of this test.
class ShellLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formMessages.clear();
    ASSERT_EQ(platform::CreateHiddenWindow("FProc", FormOwnProc, 0, form_), 0);
    ASSERT_EQ(log_.Constructor(dir_ / "Vlmhist", 0, true, "txt"), 0);
    shellLog_ = std::make_unique<ShellLog>(form_.get(), writer_);
  }
  void TearDown() override { shellLog_.reset(); }

  WindowHandle Window(const std::string& caption) {
    platform::unique_window& window = windows_.emplace_back();
    EXPECT_EQ(platform::CreateHiddenWindow(caption, platform::DefWindowProc, 0, window), 0);
    return window.get();
  }
  std::intptr_t Shell(std::uintptr_t code, WindowHandle window) {
    return platform::SendMessage(form_.get(), MShellHook::ShellHookMsg(), code, window);
  }
  // The day's lines as the administration reads them back.
  std::vector<std::string> LoggedLines() {
    const std::string copy = dir_ / "copy.txt";
    if (log_.CopyLog(clock_.Now(), copy) != 0) return {};
    return test::SplitLines(test::ReadFileBytes(copy));
  }

  CUsers::Setup UsersSetup() {
    CUsers::Setup setup;
    setup.clock = &clock_;
    setup.storePath = dir_ / "store.dat";
    return setup;
  }
  CCryptLog::Setup LogSetup() {
    CCryptLog::Setup setup;
    setup.clock = &clock_;
    return setup;
  }

  test::TempDir dir_;
  ManualClock clock_{MakeDate(2026, 12, 15, 9, 0, 0)};
  CUsers users_{UsersSetup()};
  CCryptLog log_{LogSetup()};
  ShellEventWriter writer_{clock_, users_, log_};
  platform::unique_window form_;
  std::vector<platform::unique_window> windows_;
  std::unique_ptr<ShellLog> shellLog_;
};

TEST_F(ShellLogTest, EachShellCodeWritesItsItalianLine) {
  users_.ActiveUsr("mario");
  shellLog_->StartShellLog();
  const WindowHandle notepad = Window("Blocco note");
  const WindowHandle untitled = Window("");
  const std::string longTitle(200, 't');
  const WindowHandle longWindow = Window(longTitle);
  const struct {
    std::uintptr_t code;
    WindowHandle window;
    std::string text;  // empty: nothing written
  } cases[] = {
      {1, notepad, "Apertura Blocco note"},
      {1, untitled, "Apertura finestra"},
      {2, notepad, "Chiusura Blocco note"},
      {2, untitled, ""},
      {3, notepad, "Apertura Console Dos"},
      {4, notepad, "Attivazione Blocco note"},
      {4, untitled, ""},
      {5, notepad, ""},
      {6, notepad, "Apertura Blocco note"},
      {6, untitled, ""},
      {7, 0, "Apertura Task Manager"},
      {0, notepad, ""},
      {9, notepad, ""},
      {32772, notepad, ""},
      {1, longWindow, "Apertura " + longTitle.substr(0, 127)},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    clock_.AdvanceSeconds(1);
    EXPECT_EQ(Shell(c.code, c.window), 0) << c.code;
    if (!c.text.empty()) expected.push_back("[mario] " + FormatTime(clock_.Now()) + " " + c.text);
  }
  EXPECT_EQ(LoggedLines(), expected);
  EXPECT_TRUE(formMessages.empty()) << "shell notifications stop at the shell procedure";
}

TEST_F(ShellLogTest, LanguageChangeNamesTheKeyboardLanguage) {
  shellLog_->StartShellLog();
  EXPECT_EQ(Shell(8, 0), 0);
  const std::vector<std::string> lines = LoggedLines();
  ASSERT_EQ(lines.size(), 1u);
  std::string name;
  const int32_t count = platform::LanguageName(platform::KeyboardLanguageId(), name);
  EXPECT_EQ(lines[0], "[] 09:00:00 Language changed to " + (count > 0 ? name.substr(0, count - 1) : ""));
}

TEST_F(ShellLogTest, TheSameLineWithinASecondIsWrittenOnce) {
  shellLog_->StartShellLog();
  const WindowHandle window = Window("Calcolatrice");
  Shell(4, window);
  Shell(4, window);
  clock_.AdvanceSeconds(1);
  Shell(4, window);
  Shell(1, window);
  Shell(4, window);
  EXPECT_EQ(LoggedLines(), (std::vector<std::string>{
                               "[] 09:00:00 Attivazione Calcolatrice",
                               "[] 09:00:01 Attivazione Calcolatrice",
                               "[] 09:00:01 Apertura Calcolatrice",
                               "[] 09:00:01 Attivazione Calcolatrice",
                           }));
}

TEST_F(ShellLogTest, OtherMessagesReachTheFormsOwnProcedure) {
  shellLog_->StartShellLog();
  EXPECT_EQ(platform::SendMessage(form_.get(), platform::kWmUser + 7, 3, 4), kFormAnswer);
  ASSERT_EQ(formMessages.size(), 1u);
  EXPECT_EQ(formMessages[0].msg, platform::kWmUser + 7);
  EXPECT_EQ(formMessages[0].wParam, 3u);
  EXPECT_EQ(formMessages[0].lParam, 4);
}

TEST_F(ShellLogTest, StoppingPutsTheFormsProcedureBackAndStartingAgainResumes) {
  const std::intptr_t own = platform::GetWindowProc(form_.get());
  const WindowHandle window = Window("Posta");
  shellLog_->StartShellLog();
  shellLog_->StartShellLog();  // once only: the saved procedure stays the form's own
  EXPECT_EQ(MShellHook::PrevWndProc(), own);
  Shell(4, window);

  shellLog_->StopShellLog();
  EXPECT_FALSE(shellLog_->ShellLogOn());
  EXPECT_EQ(platform::GetWindowProc(form_.get()), own);
  clock_.AdvanceSeconds(1);
  EXPECT_EQ(Shell(4, window), kFormAnswer) << "the form's own procedure gets the notification";
  EXPECT_EQ(formMessages.size(), 1u);

  clock_.AdvanceSeconds(1);
  shellLog_->StartShellLog();
  Shell(2, window);
  EXPECT_EQ(LoggedLines(),
            (std::vector<std::string>{"[] 09:00:00 Attivazione Posta", "[] 09:00:02 Chiusura Posta"}));
}

}  // namespace
}  // namespace vlm::checker
