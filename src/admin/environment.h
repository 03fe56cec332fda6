#pragma once
// What the administration program's commands work with besides their command line: the
// terminal, the clock, the command channel and the program's own file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "admin/terminal.h"
#include "common/clock.h"
#include "users/store_hand_over.h"

namespace vlm::adm {

// The value the channel holds while this program works on the store.
inline constexpr char kAdmClaim[] = "VelmoranAdm";

struct Environment {
  Terminal* terminal = nullptr;
  const Clock* clock = nullptr;  // "now" of the store and the log (DefaultClock() when null)
  // Opens the command channel; nothing when it cannot be opened.
  std::function<std::shared_ptr<ChannelPort>()> openChannel;
  std::function<void(int32_t)> pause;  // waits the given milliseconds
  std::string programPath;             // this program's file; the checker sits beside it
};

// The process's terminal, clock and channel.
[[nodiscard]] Environment SystemEnvironment(Terminal& terminal);

}  // namespace vlm::adm
