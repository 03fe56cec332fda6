// The checker's start with the session: the machine's Run value, and where the platform
// needs it (Linux) a desktop session entry that makes it take effect.
#include <string>

#include "admin/commands.h"
#include "admin/store_session.h"
#include "common/kor_common.h"
#include "platform/session_autostart.h"

namespace vlm::adm {

namespace {
// The Run value name that Show, Enable and Disable all read or write.
constexpr char kRunValueName[] = "VelmoranCk";
constexpr char kSessionEntryName[] = "velmoran-checker";
constexpr char kSessionEntryTitle[] = "Velmoran - controllo attivit\xE0";

// The checker's file, beside this program and with the same extension.
std::string CheckerPath(const std::string& programPath) {
  // The extension comes from this program's own path; when it has none, no dot is added and the
  // name ends in VelmoranCk alone.
  const std::string extension = KorCommon::PathInfo(programPath, 2);
  return KorCommon::AddBackslash(KorCommon::PathInfo(programPath, 4)) + "VelmoranCk" +
         (extension.empty() ? "" : "." + extension);
}

// The Run value's data: a path with blanks goes in quotes, or the system would cut it.
std::string RunCommand(const std::string& program) {
  // Only a blank triggers quoting: "C:\Program Files\VelmoranCk.exe" comes back wrapped in double
  // quotes, while a path without a space is returned unchanged.
  return program.find(' ') == std::string::npos ? program : "\"" + program + "\"";
}

void Show(const Environment& env, CUsers& users) {
  const std::string run = users.GetAutoStart(kRunValueName, true);
  env.terminal->Out(run.empty() ? "Avvio automatico non impostato.\n" : "Avvio automatico: " + run + "\n");
  // The session entry is reported only on platforms that have one.
  if (!platform::HasSessionAutostart()) return;
  const std::optional<std::string> file = platform::SessionAutostartFile(kSessionEntryName);
  env.terminal->Out(file ? "Voce della sessione: " + *file + "\n" : "Nessuna voce della sessione.\n");
}

void Enable(const Environment& env, CUsers& users) {
  const std::string checker = CheckerPath(env.programPath);
  // A missing checker file is only a warning; the value is still written.
  if (!KorCommon::FileExists(checker)) {
    env.terminal->Err("Attenzione: " + checker + " non esiste (ancora).\n");
  }
  const std::string command = RunCommand(checker);
  users.SetAutoStart(true, command, kRunValueName, true);
  // Success is judged by reading the value back and comparing it with the command just written.
  if (users.GetAutoStart(kRunValueName, true) != command) {
    Fail(Exit::Failure, "Impossibile scrivere l'avvio automatico nel registro del computer (servono i diritti di "
                        "amministratore del sistema).");
  }
  // A failure here leaves the Run value written above in place.
  if (const int32_t rc = platform::SetSessionAutostart(kSessionEntryName, kSessionEntryTitle, checker); rc != 0) {
    Fail(Exit::Failure, "Impossibile scrivere la voce della sessione (" + ErrorText(rc) + ").");
  }
  env.terminal->Out("Avvio automatico attivato: " + command + "\n");
}

void Disable(const Environment& env, CUsers& users) {
  users.SetAutoStart(false, "", kRunValueName, true);
  // Removal counts as done only when reading the value back finds nothing.
  if (!users.GetAutoStart(kRunValueName, true).empty()) {
    Fail(Exit::Failure, "Impossibile togliere l'avvio automatico dal registro del computer (servono i diritti di "
                        "amministratore del sistema).");
  }
  if (const int32_t rc = platform::RemoveSessionAutostart(kSessionEntryName); rc != 0) {
    Fail(Exit::Failure, "Impossibile togliere la voce della sessione (" + ErrorText(rc) + ").");
  }
  env.terminal->Out("Avvio automatico rimosso.\n");
}
}  // namespace

Exit AutoStart(const Environment& env, const CommandLine& line) {
  // One command word and at most one operand; without an operand the action is mostra.
  CheckShape(line, 1, 0, 1);
  const std::string action = line.words.size() > 1 ? line.Word(1) : "mostra";
  if (action != "mostra" && action != "attiva" && action != "rimuovi") {
    Fail(Exit::Usage, "avvio-automatico vuole attiva, mostra oppure rimuovi: " + action);
  }
  StoreSession session(env, line, StoreScope::System);
  if (action == "mostra") {
    Show(env, session.Users());
    return Exit::Ok;
  }
  (void)session.LoadAsAdministrator();
  if (action == "attiva") {
    Enable(env, session.Users());
  } else {
    Disable(env, session.Users());
  }
  return Exit::Ok;
}

}  // namespace vlm::adm
