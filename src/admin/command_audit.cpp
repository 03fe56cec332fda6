#include "admin/command_audit.h"

#include "admin/command_line.h"
#include "common/audit.h"

namespace vlm::adm {

namespace {
// The commands that work on the account named by their first operand.
bool NamesAccount(const std::string& command) {
  for (const char* c : {"aggiungi", "modifica", "sospendi", "riattiva", "elimina", "purga", "password"}) {
    if (command == c) return true;
  }
  return false;
}
}  // namespace

void RecordCommand(const std::vector<std::string>& args, int exitCode) noexcept {
  try {
    const CommandLine line = ParseCommandLine(args);
    std::string command = line.Word(0);
    if (command.empty() || command == "aiuto") return;
    std::string account;
    if (NamesAccount(command)) {
      account = line.Word(1);
    } else {
      for (size_t i = 1; i < line.words.size(); ++i) command += " " + line.Word(i);
    }
    audit::Record(audit::AdminCommand(line.Value("utente").value_or(""), command, account, exitCode));
  } catch (...) {
    // A command line that does not parse ended as a usage failure: nothing was done.
  }
}

}  // namespace vlm::adm
