#include "platform/posix/terminal_answer.h"

namespace vlm::platform::detail {

std::optional<int32_t> TerminalAnswer(const std::string& line, const std::vector<TerminalButton>& buttons) {
  if (buttons.empty()) return std::nullopt;
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return buttons.front().first;
  const std::size_t last = line.find_last_not_of(" \t\r");
  if (last != first || line[first] < '1') return std::nullopt;
  const auto index = static_cast<std::size_t>(line[first] - '1');
  if (index >= buttons.size()) return std::nullopt;
  return buttons[index].first;
}

}  // namespace vlm::platform::detail
