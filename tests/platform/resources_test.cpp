// Entries of the running program by number. The program's real entries are tested
// through a program that carries them (tests/upgrade); here, what every build shares and
// the POSIX table itself.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>

namespace vlm::platform {
namespace {

TEST(Resources, EntryTheProgramDoesNotCarryIsAnError) {
  std::string text = "unchanged";
  std::span<const uint8_t> bytes;
  EXPECT_NE(LoadResourceString(64999, text), 0);
  EXPECT_EQ(text, "unchanged");
  EXPECT_NE(LoadResourceData(64999, "Custom", bytes), 0);
  EXPECT_TRUE(bytes.empty());
}

#ifndef _WIN32
constexpr uint8_t kFirst[] = {1, 0, 2};
constexpr uint8_t kSecond[] = {9};
constexpr EmbeddedString kStrings[] = {{64001, "app,X"}, {64002, ""}, {64001, "second registration"}};
const EmbeddedData kData[] = {{64001, "Custom", kFirst, kFirst + 3},
                              {64001, "Other", kSecond, kSecond + 1},
                              {64003, "Custom", kSecond, kSecond}};

struct DataCase {
  uint32_t id;
  const char* type;
  int32_t result;
  std::vector<uint8_t> bytes;
};

TEST(Resources, RegisteredEntriesAreFoundByNumberAndTypeInAnyCase) {
  static const bool registered = (RegisterEmbeddedResources(kStrings, kData), true);
  ASSERT_TRUE(registered);

  std::string text;
  EXPECT_EQ(LoadResourceString(64001, text), 0);
  EXPECT_EQ(text, "app,X");  // the first registration wins
  EXPECT_EQ(LoadResourceString(64002, text), ENOENT);  // empty counts as missing

  const DataCase cases[] = {
      {64001, "Custom", 0, {1, 0, 2}}, {64001, "CUSTOM", 0, {1, 0, 2}}, {64001, "other", 0, {9}},
      {64001, "Customs", ENOENT, {}},  {64002, "Custom", ENOENT, {}},   {64003, "custom", 0, {}},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.type);
    std::span<const uint8_t> bytes;
    EXPECT_EQ(LoadResourceData(c.id, c.type, bytes), c.result);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), c.bytes);
  }
}
#endif

}  // namespace
}  // namespace vlm::platform
