#pragma once
// The administration program's commands. Each returns how the program ends when it
// succeeds and ends with an AdmFailure (adm_failure.h) otherwise.
#include "admin/adm_failure.h"
#include "admin/command_line.h"
#include "admin/environment.h"

namespace vlm::adm {

// Accounts.
[[nodiscard]] Exit ListAccounts(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit AddAccount(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit EditAccount(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit SuspendAccount(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit ReactivateAccount(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit DeleteAccount(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit PurgeAccount(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit ChangePassword(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit PurgeHistory(const Environment& env, const CommandLine& line);
[[nodiscard]] Exit DestroyStore(const Environment& env, const CommandLine& line);

// The checker's settings.
[[nodiscard]] Exit CheckerSettings(const Environment& env, const CommandLine& line);

// The checker's start with the session.
[[nodiscard]] Exit AutoStart(const Environment& env, const CommandLine& line);

// What the running checker says of itself, and the channel.
[[nodiscard]] Exit CheckerStatus(const Environment& env, const CommandLine& line);

// The daily logs.
[[nodiscard]] Exit Logs(const Environment& env, const CommandLine& line);

}  // namespace vlm::adm
