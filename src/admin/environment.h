#pragma once
// What the administration program's commands work with besides their command line: the
// terminal, the clock, the command channel and the program's own file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "admin/terminal.h"
#include "common/clock.h"
#include "common/secret_text.h"
#include "users/store_hand_over.h"

namespace vlm::adm {

// The value the channel holds while this program works on the store.
inline constexpr char kAdmClaim[] = "VelmoranAdm";

// A session ends after this long without a command.
inline constexpr int32_t kSessionIdleMs = 5 * 60 * 1000;

// The administrator a session has authenticated: each command of the session checks the
// name and password again against the store it loads, without asking for them.
struct SessionAdministrator {
  std::string name;
  SecretText password;
};

struct Environment {
  Terminal* terminal = nullptr;
  const Clock* clock = nullptr;  // "now" of the store and the log (DefaultClock() when null)
  // Opens the command channel; nothing when it cannot be opened.
  std::function<std::shared_ptr<ChannelPort>()> openChannel;
  std::function<void(int32_t)> pause;  // waits the given milliseconds
  std::string programPath;             // this program's file; the checker sits beside it
  const SessionAdministrator* administrator = nullptr;  // within a session only
  int32_t sessionIdleMs = kSessionIdleMs;
};

// The process's terminal, clock and channel.
[[nodiscard]] Environment SystemEnvironment(Terminal& terminal);

}  // namespace vlm::adm
