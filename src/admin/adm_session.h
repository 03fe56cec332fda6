#pragma once
// An administration session: the administrator is authenticated once, then types
// commands at a prompt until "esci", the end of input, or a spell without input.
#include "admin/command_line.h"
#include "admin/environment.h"

namespace vlm::adm {

// Runs the session that `line` (no command, only the common options) opens: the exit
// code, 0 when it ended normally. Never throws.
[[nodiscard]] int RunSession(const CommandLine& line, const Environment& env) noexcept;

}  // namespace vlm::adm
