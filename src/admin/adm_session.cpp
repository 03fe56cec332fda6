/*
 * Runs an interactive session: the administrator is authenticated once, then each line typed at
 * the prompt runs as a separate RunAdministration call. Those calls get an environment whose
 * administrator points to the session's local SessionAdministrator. Store options given when the
 * session opened are added to each typed command that lacks them, and each command is recorded
 * with the administrator's name. A failing command only prints its exit code.
 */
#include "admin/adm_session.h"

#include "admin/adm_failure.h"
#include "admin/adm_program.h"
#include "admin/command_audit.h"
#include "admin/store_session.h"
#include "common/ansi.h"

namespace vlm::adm {

namespace {
constexpr char kPrompt[] = "VelmoranAdm> ";
constexpr char kEnd[] = "esci";
constexpr int32_t kMsPerMinute = 60 * 1000;

// The session's own options that every command in it takes, unless it gives its own.
std::vector<std::string> WithSessionOptions(std::vector<std::string> args, const CommandLine& session) {
  CommandLine typed;
  try {
    typed = ParseCommandLine(args);
  } catch (const AdmFailure&) {
    return args;  // the command reports its own mistake
  }
  std::vector<std::string> options;
  for (const char* name : {"archivio", "cartella-log", "attesa"}) {
    const std::optional<std::string> value = session.Value(name);
    if (value && !typed.Has(name)) options.insert(options.end(), {std::string("--") + name, *value});
  }
  if (session.Has("forza") && !typed.Has("forza")) options.emplace_back("--forza");
  args.insert(args.begin(), options.begin(), options.end());
  return args;
}

// The administrator's name (from --utente or typed) and password, checked against the
// store the session works on.
Exit Authenticate(const CommandLine& line, const Environment& env, SessionAdministrator& admin) {
  // No words and only the common options: the line that opens a session must not carry a command.
  CheckShape(line, 0, 0, 0);
  std::string name = line.Value("utente").value_or("");
  if (Trim(name).empty()) {
    const Terminal::Typed typed = env.terminal->Line("Amministratore: ", env.sessionIdleMs);
    if (typed.answer != Terminal::Answer::Line || Trim(typed.text).empty()) {
      Fail(Exit::Access, "Manca il nome dell'amministratore: sessione non aperta.");
    }
    name = typed.text;
  }
  admin.name = Trim(name);
  std::optional<std::string> password = env.terminal->Secret("Password di " + admin.name + ": ");
  if (!password) Fail(Exit::Access, "Manca la password dell'amministratore " + admin.name + ".");
  admin.password.TakeFrom(*password);
  Environment inSession = env;
  inSession.administrator = &admin;
  CommandLine storeLine = line;
  storeLine.values.erase("utente");
  // The store is loaded as administrator only to check the credentials against the store the
  // commands will use; the loaded result is dropped.
  StoreSession session(inSession, storeLine);
  (void)session.LoadAsAdministrator();
  return Exit::Ok;
}

// Whole minutes are truncated: 300000 ms gives "5 minuti", 90000 ms gives "1 minuto", and 45000
// ms, under a minute, gives "45 secondi".
std::string MinutesText(int32_t ms) {
  const int32_t minutes = ms / kMsPerMinute;
  if (minutes >= 1) return std::to_string(minutes) + (minutes == 1 ? " minuto" : " minuti");
  return std::to_string(ms / 1000) + " secondi";
}

// One typed line run as a command of the session: its exit code.
int RunTyped(const std::string& text, const CommandLine& sessionLine, const Environment& inSession) {
  std::vector<std::string> args;
  // An unclosed quote ends the command with exit code 1 and its message; a blank line does nothing
  // and is not recorded.
  const int split = RunGuarded(inSession, [&] {
    args = SplitTypedWords(text);
    return Exit::Ok;
  });
  if (split != 0) return split;
  if (args.empty()) return 0;
  args = WithSessionOptions(std::move(args), sessionLine);
  const int code = RunAdministration(args, inSession);
  std::vector<std::string> recorded = args;
  // The typed line does not carry --utente, so the administrator's name is added here for the
  // audit record to say who ran the command.
  recorded.insert(recorded.end(), {"--utente", inSession.administrator->name});
  RecordCommand(recorded, code);
  if (code != 0) inSession.terminal->Err("(codice di uscita " + std::to_string(code) + ")\n");
  return code;
}
}  // namespace

int RunSession(const CommandLine& line, const Environment& env) noexcept {
  SessionAdministrator admin;
  const int authenticated = RunGuarded(env, [&] { return Authenticate(line, env, admin); });
  if (authenticated != 0) return authenticated;
  Environment inSession = env;
  inSession.administrator = &admin;
  try {
    env.terminal->Out("Amministratore " + admin.name + " autenticato. Comandi: aiuto; per finire: " + kEnd + ".\n");
    for (;;) {
      const Terminal::Typed typed = env.terminal->Line(kPrompt, env.sessionIdleMs);
      if (typed.answer == Terminal::Answer::Idle) {
        env.terminal->Out("\nSessione chiusa dopo " + MinutesText(env.sessionIdleMs) + " senza comandi.\n");
        return 0;
      }
      if (typed.answer == Terminal::Answer::Ended) {
        env.terminal->Out("\nSessione chiusa.\n");
        return 0;
      }
      if (Trim(typed.text) == kEnd) {
        env.terminal->Out("Sessione chiusa.\n");
        return 0;
      }
      (void)RunTyped(typed.text, line, inSession);
    }
  } catch (...) {
    // Anything thrown outside the guarded command runs, such as by the terminal, ends the session
    // with exit code 5.
    return static_cast<int>(Exit::Failure);
  }
}

}  // namespace vlm::adm
