// VelmoranAdm: the product's administration program, a console program.
#include "admin/adm_program.h"
#include "admin/command_audit.h"
#include "admin/environment.h"
#include "admin/terminal.h"
#include "platform/console.h"
#include "platform/own_program_file.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  vlm::platform::SetArguments(argc, argv);
  const std::vector<std::string> args = vlm::platform::ProgramArguments(argc, argv);
  vlm::adm::SystemTerminal terminal;
  if (vlm::adm::IsHelpAlone(args)) {
    // The help, run as any command, with the terminal alone: it is printed before the
    // program's file is held and the environment is made, a tenth of its start.
    vlm::adm::Environment helpOnly;
    helpOnly.terminal = &terminal;
    return vlm::adm::RunAdministration(args, helpOnly);
  }
  // While it runs, the program's file cannot be replaced (on POSIX as on Windows).
  (void)vlm::platform::HoldOwnProgramFile();
  const vlm::adm::Environment env = vlm::adm::SystemEnvironment(terminal);
  const int exitCode = vlm::adm::RunAdministration(args, env);
  vlm::adm::RecordCommand(args, exitCode);
  return exitCode;
}
