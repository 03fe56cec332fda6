/*
 * Writes the checker's state as four key=value lines and reads them back. Dates travel as whole
 * seconds, so a round trip drops any fraction below a second.
 */
#include "common/checker_state.h"

#include <map>
#include <string_view>

#include "common/rounding.h"

namespace vlm {

namespace {
constexpr double kSecondsPerDay = 86400.0;

// Days times 86400, rounded half away from zero: 1.5 days gives "129600".
std::string Seconds(Date d) { return std::to_string(RoundHalfAway(d * kSecondsPerDay)); }
}  // namespace

std::string FormatCheckerState(const CheckerState& state) {
  return std::string("archivio=") + (state.holdsStore ? "1" : "0") + "\nhook=" + (state.hooksActive ? "1" : "0") +
         "\ninput=" + Seconds(state.lastInput) + "\nscritto=" + Seconds(state.written) + "\n";
}

std::optional<CheckerState> ParseCheckerState(const std::string& text) {
  std::map<std::string, std::string> fields;
  // Split by hand: a string stream would build the C++ locale in every program that links this.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    const auto equals = line.find('=');
    // Lines without '=' are skipped, keys are not trimmed, and a repeated key keeps its last
    // value.
    if (equals != std::string_view::npos) fields[std::string(line.substr(0, equals))] = line.substr(equals + 1);
    start = end + 1;
  }
  for (const char* key : {"archivio", "hook", "input", "scritto"}) {
    // Each of the four keys must be present with a non-empty value, or the whole text is refused.
    if (fields.count(key) == 0 || fields[key].empty()) return std::nullopt;
  }
  try {
    CheckerState state;
    // Any value other than exactly "1" reads as false.
    state.holdsStore = fields["archivio"] == "1";
    state.hooksActive = fields["hook"] == "1";
    // stoll takes a leading number, so "12x" reads 12; no digits, or a value out of range, throws
    // and gives nothing.
    state.lastInput = static_cast<double>(std::stoll(fields["input"])) / kSecondsPerDay;
    state.written = static_cast<double>(std::stoll(fields["scritto"])) / kSecondsPerDay;
    return state;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace vlm
