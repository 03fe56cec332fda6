// The lock screen of a session without a display: a helper process, started without
// DISPLAY and with its answers piped in, shows the form on standard error and reports
// what it read (the secrets only as length and hash).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lock_form_fingerprint.h"
#include "support/test_support.h"

namespace vlm::test {
namespace {

struct TerminalRun {
  int exitCode = -1;
  std::string result;  // what the helper reported
  std::string shown;   // its standard error: the form
  std::string output;  // its standard output
};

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
      {"input ends before the password", {"plain"}, "mario\n", "form 1: gone\n"},
      {"no input at all", {"plain", "secret"}, "", "form 1: gone\nform 2: gone\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalRun run = RunWithInput(c.forms, c.input);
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
  EXPECT_EQ(run.shown.find("segreta"), std::string::npos);
  EXPECT_EQ(run.output.find("segreta"), std::string::npos);
  EXPECT_EQ(run.result.find("segreta"), std::string::npos);
}

}  // namespace
}  // namespace vlm::test
#endif
