#include "admin/terminal.h"

#include "platform/console.h"

namespace vlm::adm {

void SystemTerminal::Out(const std::string& text) { platform::WriteOutput(text); }

void SystemTerminal::Err(const std::string& text) { platform::WriteError(text); }

std::optional<std::string> SystemTerminal::Secret(const std::string& prompt) {
  if (platform::InputIsTerminal()) return platform::ReadHiddenLine(prompt);
  return platform::ReadInputLine();
}

bool SystemTerminal::Interactive() { return platform::InputIsTerminal(); }

Terminal::Typed SystemTerminal::Line(const std::string& prompt, int32_t timeoutMs) {
  platform::InputLine line = platform::ReadInputLineWithin(prompt, timeoutMs);
  switch (line.status) {
    case platform::LineStatus::Read:
      return {Answer::Line, std::move(line.text)};
    case platform::LineStatus::Idle:
      return {Answer::Idle, {}};
    default:
      return {Answer::Ended, {}};
  }
}

}  // namespace vlm::adm
