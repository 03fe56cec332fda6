#pragma once
// What the running checker tells about itself, for the administration program's "stato":
// whether it holds the user store, whether its global hooks report input, when it last
// saw input, and when it last said so. The checker rewrites it at every tick in a named
// shared block of its own; the block goes with the checker.
#include <optional>
#include <string>

#include "common/datetime.h"

namespace vlm {

inline constexpr char kCheckerStateBlock[] = "Vlmr-Stato";

struct CheckerState {
  bool holdsStore = false;
  bool hooksActive = false;
  Date lastInput = kZeroDate;
  Date written = kZeroDate;  // the tick that wrote it
};

// "archivio=1\nhook=0\ninput=<seconds>\nscritto=<seconds>\n", dates as whole seconds of the date type.
[[nodiscard]] std::string FormatCheckerState(const CheckerState& state);
// Nothing for a text that is not such a state (an empty block: no checker has written).
[[nodiscard]] std::optional<CheckerState> ParseCheckerState(const std::string& text);

}  // namespace vlm
