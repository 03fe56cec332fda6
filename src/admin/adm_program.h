#pragma once
// The administration program "VelmoranAdm": accounts of the user store, the checker's
// settings and auto-start, and the daily logs, from the command line.
#include <functional>
#include <string>
#include <vector>

#include "admin/adm_failure.h"
#include "admin/environment.h"

namespace vlm::adm {

// Runs one command line (without the program name) and returns the exit code: 0 on
// success, one of the Exit codes with an Italian message on standard error otherwise.
// No command at a terminal opens a session (adm_session.h). Never throws.
[[nodiscard]] int RunAdministration(const std::vector<std::string>& args, const Environment& env) noexcept;

// True when the command line is the help command alone ("aiuto"): printing it needs the
// terminal and nothing else, and nothing of it is recorded.
[[nodiscard]] bool IsHelpAlone(const std::vector<std::string>& args);

// Runs `work` and turns what it ends with into an exit code, its message on standard
// error. Never throws.
[[nodiscard]] int RunGuarded(const Environment& env, const std::function<Exit()>& work) noexcept;

// The usage text.
[[nodiscard]] std::string UsageText();

}  // namespace vlm::adm
