#include "common/checker_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vlm {
namespace {

constexpr double kSecondsPerDay = 86400.0;

TEST(CheckerState, WrittenAsWholeSecondsAndReadBack) {
  CheckerState state;
  state.holdsStore = true;
  state.hooksActive = false;
  // Both exact in binary and half-way between two seconds: halves go away from zero.
  state.lastInput = -1.0 / 256;         // -337.5 s
  state.written = 46000.0 + 1.0 / 256;  // 3974400337.5 s
  const std::string text = FormatCheckerState(state);
  EXPECT_EQ(text, "archivio=1\nhook=0\ninput=-338\nscritto=3974400338\n");
  const std::optional<CheckerState> read = ParseCheckerState(text);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->holdsStore);
  EXPECT_FALSE(read->hooksActive);
  EXPECT_EQ(read->lastInput, -338.0 / kSecondsPerDay);
  EXPECT_EQ(read->written, 3974400338.0 / kSecondsPerDay);
}

TEST(CheckerState, ReadsLinesInAnyOrderAndRefusesAnIncompleteState) {
  const struct {
    const char* text;
    std::optional<bool> holdsStore;  // nothing: not a state
  } cases[] = {
      {"archivio=1\nhook=1\ninput=0\nscritto=0\n", true},
      {"scritto=0\ninput=0\nhook=1\narchivio=0", false},                   // no end of line at the end
      {"\naltro=x\narchivio=1\n\nsenza uguale\nhook=1\ninput=5\nscritto=6\n", true},  // other lines ignored
      {"archivio=1\r\nhook=1\r\ninput=0\r\nscritto=0\r\n", false},          // "1\r" is not "1"
      {"archivio=1\nhook=1\ninput=7\nscritto=0\narchivio=0\n", false},      // the last one counts
      {"archivio=\nhook=1\ninput=0\nscritto=0\n", std::nullopt},            // an empty value
      {"archivio=1\nhook=1\ninput=0\n", std::nullopt},                      // one missing
      {"archivio=1\nhook=1\ninput=x\nscritto=0\n", std::nullopt},           // not a number
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<CheckerState> read = ParseCheckerState(c.text);
    ASSERT_EQ(read.has_value(), c.holdsStore.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(read->holdsStore, *c.holdsStore) << c.text;
    }
  }
}

}  // namespace
}  // namespace vlm
