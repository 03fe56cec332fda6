/*
 * Checks named shared memory blocks. Open creates or attaches a mapping of kSize bytes by name and
 * maps all of it. Its createError tells the first opener (0) from later ones
 * (kErrorAlreadyExists). The tests cover zero filling, writes seen through another view, the name
 * ending with its last holder, a view outliving its handle, and names that look alike staying
 * separate.
 */
#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/process_test_support.h"

namespace vlm::platform {
namespace {

// The size is odd on purpose, so ViewSize is only required to be at least this much.
constexpr uint32_t kSize = 0xFFFF;

// The view is declared after the mapping, so it is destroyed first when a block goes away.
struct OpenBlock {
  unique_mapping mapping;
  unique_view view;
  uint32_t createError = 0;

  [[nodiscard]] char* Bytes() const { return static_cast<char*>(view.get()); }
};

OpenBlock Open(const std::string& name) {
  OpenBlock block;
  block.mapping = CreateSharedMapping(name, kSize, block.createError);
  EXPECT_TRUE(block.mapping.valid()) << "error " << block.createError;
  uint32_t mapError = 0;
  block.view = MapWholeView(block.mapping, mapError);
  EXPECT_TRUE(block.view.valid()) << "error " << mapError;
  return block;
}

bool AllZero(const OpenBlock& block) {
  return std::all_of(block.Bytes(), block.Bytes() + kSize, [](char c) { return c == 0; });
}

TEST(SharedMapping, TheFirstOpenerCreatesItZeroFilledAndLaterOnesShareIt) {
  const std::string name = test::UniqueName("vlm-shm");
  const OpenBlock first = Open(name);
  EXPECT_EQ(first.createError, 0u);
  EXPECT_GE(ViewSize(first.view), kSize);
  EXPECT_TRUE(AllZero(first));

  const OpenBlock second = Open(name);
  EXPECT_EQ(second.createError, kErrorAlreadyExists);
  // The write goes at the very end of the block, so all kSize bytes are known to be shared.
  std::memcpy(first.Bytes() + kSize - 5, "Vlmr!", 5);
  EXPECT_EQ(std::string(second.Bytes() + kSize - 5, 5), "Vlmr!");
}

TEST(SharedMapping, IsGoneWhenTheLastHolderClosesIt) {
  const std::string name = test::UniqueName("vlm-shm");
  {
    const OpenBlock first = Open(name);
    OpenBlock second = Open(name);
    std::memcpy(first.Bytes(), "dati", 4);
    // Assigning an empty block closes second's view and mapping, which leaves first as the only
    // holder.
    second = {};  // one holder left: still there
    const OpenBlock third = Open(name);
    EXPECT_EQ(third.createError, kErrorAlreadyExists);
    EXPECT_EQ(std::string(third.Bytes(), 4), "dati");
  }
  const OpenBlock again = Open(name);
  EXPECT_EQ(again.createError, 0u);
  EXPECT_TRUE(AllZero(again));
}

TEST(SharedMapping, AViewOutlivesTheLastHandleButTheNameDoesNot) {
  const std::string name = test::UniqueName("vlm-shm");
  OpenBlock first = Open(name);
  std::memcpy(first.Bytes(), "vista", 5);
  // Only the mapping handle is closed here; the view is still mapped and readable, yet a new Open
  // creates a fresh, zero-filled block.
  first.mapping.reset();
  EXPECT_EQ(std::string(first.Bytes(), 5), "vista");
  const OpenBlock second = Open(name);
  EXPECT_EQ(second.createError, 0u);
  EXPECT_TRUE(AllZero(second));
}

TEST(SharedMapping, NamesThatLookAlikeStayApart) {
  const std::string base = test::UniqueName("vlm-shm");
  const OpenBlock slash = Open(base + "x/y");
  // Both calls report error 0, so "/" and its percent-escaped form name two different blocks.
  const OpenBlock escaped = Open(base + "x%2Fy");
  EXPECT_EQ(slash.createError, 0u);
  EXPECT_EQ(escaped.createError, 0u);
}

}  // namespace
}  // namespace vlm::platform
