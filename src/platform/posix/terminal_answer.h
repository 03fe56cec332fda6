#pragma once
// The answer that a line typed at a terminal box gives: the number of a button, or Enter
// alone for the default (first) button, as Enter does in a Windows box.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vlm::platform::detail {

using TerminalButton = std::pair<int32_t, const char*>;

// The chosen button's answer; nothing when the line names no button (the box asks again).
[[nodiscard]] std::optional<int32_t> TerminalAnswer(const std::string& line,
                                                    const std::vector<TerminalButton>& buttons);

}  // namespace vlm::platform::detail
