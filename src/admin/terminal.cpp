#include "admin/terminal.h"

#include "platform/console.h"

namespace vlm::adm {

void SystemTerminal::Out(const std::string& text) { platform::WriteOutput(text); }

void SystemTerminal::Err(const std::string& text) { platform::WriteError(text); }

std::optional<std::string> SystemTerminal::Secret(const std::string& prompt) {
  if (platform::InputIsTerminal()) return platform::ReadHiddenLine(prompt);
  return platform::ReadInputLine();
}

}  // namespace vlm::adm
