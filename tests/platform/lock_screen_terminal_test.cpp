// The lock screen of a session without a display: a helper process, started without
// DISPLAY and with its answers piped in, shows the form on standard error and reports
// what it read (the secrets only as length and hash).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lock_form_fingerprint.h"
#include "support/test_support.h"

// Read by the spawn test below to pass the helper every variable of this process except DISPLAY.
extern char** environ;

namespace vlm::test {
namespace {

struct TerminalRun {
  int exitCode = -1;
  // The exit code stays -1 when the helper was ended by a signal instead of exiting.
  std::string result;  // what the helper reported
  std::string shown;   // its standard error: the form
  std::string output;  // its standard output
};

// The helper runs through the shell with DISPLAY removed, so it falls back to the terminal; its
// arguments are the result file, the ready file and one word per form ("plain", "plain:<name>" for
// a filled-in name, "secret"). Input comes from a file and each output stream goes to its own
// file, all inside a temporary directory read back after the run.
TerminalRun RunWithInput(const std::vector<std::string>& forms, const std::string& input) {
  const TempDir dir;
  WriteFileBytes(dir / "input", input);
  std::string command = "env -u DISPLAY '" + HelperPath("vlm_lock_form") + "' '" + (dir / "result") + "' '" +
                        (dir / "ready") + "'";
  for (const std::string& form : forms) command += " '" + form + "'";
  command += " < '" + (dir / "input") + "' > '" + (dir / "output") + "' 2> '" + (dir / "shown") + "'";
  TerminalRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.result = ReadFileBytes(dir / "result");
  run.shown = ReadFileBytes(dir / "shown");
  run.output = ReadFileBytes(dir / "output");
  return run;
}

struct Case {
  const char* name;
  std::vector<std::string> forms;
  std::string input;
  std::string result;
};

// In the control case, "ma\x03rio\x15" gives "mario" because both control bytes are dropped, and
// "\x1bx", "\x1b[A" and "\x1b[1;5C" (an Alt chord, Up and Ctrl+Right) vanish whole, leaving
// "se"+"gr"+"eta". When input runs out, every form not yet filled reports "gone".
TEST(LockScreenTerminal, ReadsTheFormsFromPipedInput) {
  const std::string secret = "segreta";
  const std::vector<Case> cases = {
      {"name and password", {"plain"}, "mario\n" + secret + "\n",
       "form 1: first=mario second=" + Fingerprint(secret) + "\n"},
      {"line ends of either kind, the last one missing", {"plain"}, "mario\r\n" + secret,
       "form 1: first=mario second=" + Fingerprint(secret) + "\n"},
      {"an empty line keeps the name shown", {"plain:mario"}, "\n" + secret + "\n",
       "form 1: first=mario second=" + Fingerprint(secret) + "\n"},
      {"a typed name replaces the one shown", {"plain:mario"}, "luigi\n" + secret + "\n",
       "form 1: first=luigi second=" + Fingerprint(secret) + "\n"},
      {"UTF-8 of the terminal arrives as Windows-1252", {"plain"}, "Nicol\xC3\xB2\ncitt\xC3\xA0\n",
       "form 1: first=Nicol\xF2 second=" + Fingerprint("citt\xE0") + "\n"},
      {"two secret fields", {"secret"}, "nuova1\nnuova2\n",
       "form 1: first=" + Fingerprint("nuova1") + " second=" + Fingerprint("nuova2") + "\n"},
      {"one form after the other", {"plain", "secret"}, "mario\nvecchia\nnuova\nnuova\n",
       "form 1: first=mario second=" + Fingerprint("vecchia") + "\nform 2: first=" + Fingerprint("nuova") +
           " second=" + Fingerprint("nuova") + "\n"},
      {"control characters and the escapes of Alt chords and arrows type nothing", {"plain"},
       "ma\x03rio\x15\n\x1bxse\x1b[Agr\x1b[1;5Ceta\n", "form 1: first=mario second=" + Fingerprint(secret) + "\n"},
      {"input ends before the password", {"plain"}, "mario\n", "form 1: gone\n"},
      {"no input at all", {"plain", "secret"}, "", "form 1: gone\nform 2: gone\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalRun run = RunWithInput(c.forms, c.input);
    // Input that ends early is still a normal exit, not a failure.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.result, c.result);
  }
}

TEST(LockScreenTerminal, ShowsTheFormAndNeverTheSecret) {
  const TerminalRun run = RunWithInput({"plain:mario", "secret"}, "\nvecchia-segreta\nnuova-segreta\nnuova-segreta\n");
  ASSERT_EQ(run.exitCode, 0);
  // The title, the message and the labels, as UTF-8 for the terminal; the name shown.
  for (const char* text : {"Velmoran - Accesso", "Inserire nome utente e password", "Utente: [mario]", "Password:",
                           "Velmoran - Cambio password", "Nuova password:", "Conferma:", "Verifica in corso..."}) {
    EXPECT_NE(run.shown.find(text), std::string::npos) << text;
  }
  // The secrets appear in none of the three outputs; the result carries only their fingerprints.
  EXPECT_EQ(run.shown.find("segreta"), std::string::npos);
  EXPECT_EQ(run.output.find("segreta"), std::string::npos);
  EXPECT_EQ(run.result.find("segreta"), std::string::npos);
}

// Ctrl-C, Ctrl-\\ and Ctrl-Z reach the program as signals: while the form waits for its
// fields, none of them ends or stops it.
TEST(LockScreenTerminal, TheKeyboardSignalsDoNotLeaveTheForm) {
  const TempDir dir;
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe's read end becomes the helper's standard input.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  // The helper must not keep the write end open, or closing it here would never give the helper
  // its end of input.
  posix_spawn_file_actions_addclose(&actions, input[1]);
  const std::string shown = dir / "shown";
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {HelperPath("vlm_lock_form"), dir / "result", dir / "ready", "plain"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    // Every variable is copied except DISPLAY, so the helper shows the form on the terminal.
    if (std::strncmp(*variable, "DISPLAY=", 8) != 0) env.push_back(*variable);
  }
  env.push_back(nullptr);
  pid_t helper = 0;
  const int spawned = posix_spawn(&helper, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ASSERT_EQ(spawned, 0);

  // The form is up once its first label is shown.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls every 10 ms for up to 30 seconds, so that the signals below reach a form that is already
  // waiting.
  while (ReadFileBytes(shown).find("Utente:") == std::string::npos && std::chrono::steady_clock::now() < limit) {
    ::usleep(10000);
  }
  ASSERT_NE(ReadFileBytes(shown).find("Utente:"), std::string::npos) << "the form did not come";
  for (const int signal : {SIGINT, SIGQUIT, SIGTSTP}) ASSERT_EQ(::kill(helper, signal), 0);
  const std::string typed = "mario\nsegreta\n";
  // The answers are written only after all three signals, so they can arrive only if the form
  // survived them.
  ASSERT_EQ(::write(input[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ::close(input[1]);
  int status = 0;
  // WUNTRACED makes waitpid return when SIGTSTP stops the helper, instead of blocking forever on a
  // stopped process.
  ASSERT_EQ(::waitpid(helper, &status, WUNTRACED), helper);
  if (WIFSTOPPED(status)) {
    ::kill(helper, SIGKILL);
    ::waitpid(helper, nullptr, 0);
    FAIL() << "Ctrl-Z stopped the form";
  }
  // On an abnormal end, the message names the signal that ended the helper.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(dir / "result"), "form 1: first=mario second=" + Fingerprint("segreta") + "\n");
}

}  // namespace
}  // namespace vlm::test
#endif
