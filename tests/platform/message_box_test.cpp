#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "platform/process_test_support.h"
#include "support/test_support.h"
#ifndef _WIN32
#include "platform/posix/terminal_answer.h"
#endif

namespace vlm::platform {
namespace {

TEST(FirstButton, IsTheDefaultAnswerOfEachKindOfBox) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {mb::Ok, answer::Ok},
      {mb::OkCancel | mb::IconCritical, answer::Ok},
      {mb::AbortRetryIgnore, answer::Abort},
      {mb::YesNoCancel | mb::IconQuestion, answer::Yes},
      {mb::YesNo, answer::Yes},
      {mb::RetryCancel | mb::IconExclamation, answer::Retry},
  };
  for (const auto& [style, expected] : cases) EXPECT_EQ(FirstButton(style), expected) << style;
}

TEST(SetMessageBoxHandler, TheHandlerAnswersAndTheOldOneComesBack) {
  MessageBoxRequest seen{};
  const MessageBoxHandler before = SetMessageBoxHandler([&seen](const MessageBoxRequest& request) {
    seen = request;
    return answer::No;
  });
  EXPECT_EQ(ShowMessageBox("Testo", "Titolo", mb::YesNo), answer::No);
  EXPECT_EQ(seen.text, "Testo");
  EXPECT_EQ(seen.title, "Titolo");
  EXPECT_EQ(seen.style, mb::YesNo);
  const MessageBoxHandler mine = SetMessageBoxHandler(before);
  EXPECT_TRUE(static_cast<bool>(mine));
}

// A child process records its boxes in the log file and takes its answers from the
// environment, never showing a box.
class MessageBoxEnvironment : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"VELMORAN_MSGBOX_LOG", "VELMORAN_MSGBOX_ANSWERS", "VLM_PROC_OUT"}) SetEnvironment(name, "");
  }

  // Runs the helper (three boxes) with `answers`; returns the answers it got.
  std::string RunBoxes(const std::string& answers) {
    SetEnvironment("VELMORAN_MSGBOX_LOG", log_);
    SetEnvironment("VELMORAN_MSGBOX_ANSWERS", answers);
    SetEnvironment("VLM_PROC_OUT", out_);
    EXPECT_EQ(test::RunHelper("vlm_proc_msgbox", {}), 0);
    return test::ReadFileBytes(out_);
  }

  test::TempDir dir_;
  std::string log_ = dir_ / "boxes.log";
  std::string out_ = dir_ / "answers.txt";
};

TEST_F(MessageBoxEnvironment, RecordsEveryBoxAsOneLine) {
  (void)RunBoxes("");
  EXPECT_EQ(test::ReadFileBytes(log_),
            "Titolo \xE0\tPrima riga\\nseconda riga\t17\n"
            "Domanda\tContinuare?\t36\n"
            "Errore\ta\\tb\t2\n");
}

TEST_F(MessageBoxEnvironment, AnswersInOrderThenTheFirstButton) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "1\n6\n3\n"},                    // first buttons
      {"cancel,NO", "2\n7\n3\n"},            // any letter case; list used up
      {"bogus, no ,ignore", "1\n7\n5\n"},   // an unknown word takes the default
  };
  for (const auto& [answers, expected] : cases) EXPECT_EQ(RunBoxes(answers), expected) << answers;
}

#ifndef _WIN32
// Without a terminal to answer at, a box is written to standard error and takes its first
// button; standard output stays clean for what the program itself writes.
TEST(NativeMessageBox, WithoutATerminalShowsTheBoxOnStandardErrorAndTakesTheFirstButton) {
  const test::TempDir dir;
  const std::string out = dir / "answers.txt";
  const std::string stdoutFile = dir / "stdout.txt";
  const std::string stderrFile = dir / "stderr.txt";
  SetEnvironment("VLM_PROC_OUT", out);
  const int status = std::system(("'" + test::HelperPath("vlm_proc_msgbox") + "' < /dev/null > '" + stdoutFile +
                                  "' 2> '" + stderrFile + "'")
                                     .c_str());
  SetEnvironment("VLM_PROC_OUT", "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadFileBytes(out), "1\n6\n3\n");
  EXPECT_EQ(test::ReadFileBytes(stdoutFile), "");
  EXPECT_EQ(test::ReadFileBytes(stderrFile),
            "\n[Titolo \xC3\xA0]\nPrima riga\r\nseconda riga\n-> OK\n"
            "\n[Domanda]\nContinuare?\n-> S\xC3\xAC\n"
            "\n[Errore]\na\tb\n-> Interrompi\n");
}

// At a terminal (a pseudo-terminal of script(1), the lines typed ahead): a line that names no
// button asks again, a number picks its button, Enter alone takes the first one.
TEST(NativeMessageBox, AtATerminalTakesTheTypedButton) {
  const test::TempDir dir;
  const std::string out = dir / "answers.txt";
  const std::string screen = dir / "screen.txt";
  SetEnvironment("VLM_PROC_OUT", out);
  const int status = std::system(("printf '9\\n2\\n\\n3\\n' | script -qec '" + test::HelperPath("vlm_proc_msgbox") +
                                  "' /dev/null > '" + screen + "'")
                                     .c_str());
  SetEnvironment("VLM_PROC_OUT", "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadFileBytes(out), "2\n6\n5\n");
  const std::string shown = test::ReadFileBytes(screen);
  EXPECT_NE(shown.find("[Titolo \xC3\xA0]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1) OK  2) Annulla  (Invio: OK) > 1) OK  2) Annulla  (Invio: OK) > "), std::string::npos)
      << shown;  // asked twice
  EXPECT_NE(shown.find("1) Interrompi  2) Riprova  3) Ignora  (Invio: Interrompi) > "), std::string::npos) << shown;
}

// A box on the terminal: Enter alone accepts the default button, a button's number picks it,
// anything else asks again.
TEST(TerminalAnswer, EnterTakesTheDefaultAndANumberItsButton) {
  const std::vector<detail::TerminalButton> yesNo = {{answer::Yes, "S\xEC"}, {answer::No, "No"}};
  const std::pair<std::string, std::optional<int32_t>> cases[] = {
      {"", answer::Yes},      {"   ", answer::Yes},    {"\r", answer::Yes},
      {"1", answer::Yes},     {" 2 ", answer::No},     {"2\r", answer::No},
      {"3", std::nullopt},    {"0", std::nullopt},     {"12", std::nullopt},
      {"s", std::nullopt},    {"1 2", std::nullopt},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(detail::TerminalAnswer(line, yesNo), expected) << "'" << line << "'";
}
#endif

}  // namespace
}  // namespace vlm::platform
