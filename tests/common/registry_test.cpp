// CRegistry on both builds: the Windows build against the real registry (under Wine in
// the cross build), the POSIX build against its registry files, each in a sandbox.
#include "common/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "platform/registry_sandbox.h"

namespace vlm {
namespace {

namespace rs = platform::regstatus;
using platform::kHkeyCurrentUser;

// The sandbox gives each test a private key under the current user, and Key turns a relative path
// into a full path inside it.
class CRegistryTest : public ::testing::Test {
 protected:
  std::string Key(const std::string& relative) const { return sandbox_.Key(relative); }
  bool KeyExists(const std::string& relative) const {
    platform::unique_hkey key;
    // Only a successful read open counts, so any other status, not just a missing key, reads as
    // false.
    return platform::RegOpen(kHkeyCurrentUser, Key(relative), platform::RegAccess::Read, key) == rs::Success;
  }

  test::RegistrySandbox sandbox_;
  CRegistry registry_;
};

TEST_F(CRegistryTest, ReadStringGivesTheTextOrTheDefault) {
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("Gen"), "Autolk", "300 minuti"), 0);
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("Gen"), "Empty", ""), 0);
  const struct {
    std::string subKey, entry;
    int32_t bufferSize;
    std::string expected;
  } cases[] = {
      {Key("Gen"), "Autolk", 255, "300 minuti"},
      {Key("Gen") + "\\", "Autolk", 255, "300 minuti"},  // a trailing "\" names the same key
      {Key("GEN"), "AUTOLK", 255, "300 minuti"},
      {Key("Gen"), "Autolk", 11, "300 minuti"},  // exactly the text and its zero
      {Key("Gen"), "Autolk", 10, "default"},     // the zero does not fit
      {Key("Gen"), "Autolk", 0, "default"},
      {Key("Gen"), "Autolk", -1, "default"},
      {Key("Gen"), "Empty", 1, ""},
      {Key("Gen"), "Missing", 255, "default"},
      {Key("Missing"), "Autolk", 255, "default"},
      {Key("Gen\\Deeper"), "Autolk", 255, "default"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry_.ReadString(kHkeyCurrentUser, c.subKey, c.entry, "default", c.bufferSize), c.expected)
        << c.subKey << " " << c.entry << " " << c.bufferSize;
  }
}

TEST_F(CRegistryTest, WriteStringCreatesTheKeysAndStoresAnyText) {
  // Quotes, backslashes, a byte above 127, line breaks and 5000 characters all come back unchanged
  // through a buffer of 8192.
  const std::string texts[] = {"", "uno", "citt\xE0 \"virgolette\" \\barra\\", std::string(5000, 'z'), "riga\r\nnuova"};
  for (const std::string& text : texts) {
    ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("a\\b\\c"), "v", text), 0);
    EXPECT_EQ(registry_.ReadString(kHkeyCurrentUser, Key("a\\b\\c"), "v", "-", 8192), text);
  }
  // Writing to "a\b\c" made the keys in between.
  EXPECT_TRUE(KeyExists("a\\b"));
}

TEST_F(CRegistryTest, NumbersRoundTripAndFallBackToTheDefault) {
  for (int32_t value : {0, 1, -1, 300, INT32_MAX, INT32_MIN}) {
    ASSERT_EQ(registry_.WriteNumber(kHkeyCurrentUser, Key("n"), "v", value), 0);
    EXPECT_EQ(registry_.ReadNumber(kHkeyCurrentUser, Key("n"), "v", 7), value);
    // A trailing '\' names the same key for numbers as well.
    EXPECT_EQ(registry_.ReadNumber(kHkeyCurrentUser, Key("n") + "\\", "v", 7), value);
  }
  EXPECT_EQ(registry_.ReadNumber(kHkeyCurrentUser, Key("n"), "missing", 7), 7);
  EXPECT_EQ(registry_.ReadNumber(kHkeyCurrentUser, Key("none"), "v", -7), -7);
  // A value of more than four bytes does not fit the number.
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("n"), "text", "12345"), 0);
  // "12345" is stored as text longer than four bytes, so ReadNumber gives the default 7.
  EXPECT_EQ(registry_.ReadNumber(kHkeyCurrentUser, Key("n"), "text", 7), 7);
  // The number is a 32-bit value of its own kind, not a text.
  EXPECT_EQ(registry_.ReadString(kHkeyCurrentUser, Key("n"), "v", "default", 255), std::string("\0\0\0", 3));
}

TEST_F(CRegistryTest, DeleteRegValueReportsAMissingValue) {
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("d"), "v", "x"), 0);
  EXPECT_EQ(registry_.DeleteRegValue(kHkeyCurrentUser, Key("d"), "v"), 0);
  EXPECT_EQ(registry_.ReadString(kHkeyCurrentUser, Key("d"), "v", "gone", 255), "gone");
  // Deleting again, or deleting under a key that does not exist, gives FileNotFound.
  EXPECT_EQ(registry_.DeleteRegValue(kHkeyCurrentUser, Key("d"), "v"), rs::FileNotFound);
  EXPECT_EQ(registry_.DeleteRegValue(kHkeyCurrentUser, Key("nokey"), "v"), rs::FileNotFound);
}

TEST_F(CRegistryTest, EnumKeyRaisesKeyFoundOncePerSubkey) {
  for (const char* name : {"Velmoran", "Altro", "Terzo"}) {
    ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("apps\\") + name + "\\Gen", "v", "1"), 0);
  }
  std::multiset<std::string> found;
  registry_.KeyFound = [&](const std::string& name) { found.insert(name); };
  // Only direct subkeys are counted: each app has its own "Gen" below it, yet the count is 3.
  EXPECT_EQ(registry_.EnumKey(kHkeyCurrentUser, Key("apps")), 3);
  EXPECT_EQ(found, (std::multiset<std::string>{"Altro", "Terzo", "Velmoran"}));

  found.clear();
  // A key with no subkeys and a missing key both give 0, with no call to KeyFound.
  EXPECT_EQ(registry_.EnumKey(kHkeyCurrentUser, Key("apps\\Altro\\Gen")), 0);
  EXPECT_EQ(registry_.EnumKey(kHkeyCurrentUser, Key("missing")), 0);
  EXPECT_TRUE(found.empty());
  // Without a handler the count is still given.
  registry_.KeyFound = nullptr;
  EXPECT_EQ(registry_.EnumKey(kHkeyCurrentUser, Key("apps")), 3);
}

TEST_F(CRegistryTest, EnumKeyFromBaseLooksUnderTheProgramSettings) {
  // A name of its own under the settings folder, removed at the end.
  const std::string app = sandbox_.Base().substr(sandbox_.Base().rfind('\\') + 1);
  const std::string base = std::string(CRegistry::kSettingsBase) + app;
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, base + "\\Gen", "Autolk", "0"), 0);
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, base + "\\Utenti", "x", "0"), 0);
  std::set<std::string> found;
  registry_.KeyFound = [&](const std::string& name) { found.insert(name); };
  const int16_t count = registry_.EnumKeyFromBase(app);
  // Deleted before the checks, so a failing expectation does not leave the key behind.
  test::RegistrySandbox::DeleteTree(base);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(found, (std::set<std::string>{"Gen", "Utenti"}));
}

TEST_F(CRegistryTest, EnumValueRaisesValueFoundWithTextAndKind) {
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("v"), "Autolk", "300"), 0);
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("v"), "Empty", ""), 0);
  // The 32-bit value is reported with kind "Bin", and its four bytes come low byte first, as
  // "DCBA".
  ASSERT_EQ(registry_.WriteNumber(kHkeyCurrentUser, Key("v"), "Number", 0x41424344), 0);
  // Too large for the data buffer of 255 bytes: left out, the others still come.
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("v"), "Large", std::string(255, 'x')), 0);
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("v"), "Fits", std::string(254, 'y')), 0);

  std::map<std::string, std::pair<std::string, std::string>> found;
  registry_.ValueFound = [&](const std::string& name, const std::string& value, const std::string& kind) {
    EXPECT_TRUE(found.emplace(name, std::make_pair(value, kind)).second) << name;
  };
  EXPECT_TRUE(registry_.EnumValue(kHkeyCurrentUser, Key("v")));
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"Autolk", {"300", "Str"}},
      {"Empty", {"", "Str"}},
      {"Number", {"DCBA", "Bin"}},
      {"Fits", {std::string(254, 'y'), "Str"}},
  };
  EXPECT_EQ(found, expected);

  found.clear();
  // A missing key still returns true and calls ValueFound for nothing.
  EXPECT_TRUE(registry_.EnumValue(kHkeyCurrentUser, Key("missing")));
  EXPECT_TRUE(found.empty());
}

TEST_F(CRegistryTest, DeleteRegNodesRemovesAWholeTree) {
  for (const char* path : {"tree\\a\\a1\\a11", "tree\\a\\a2", "tree\\b", "tree\\c\\c1", "keep\\x"}) {
    ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key(path), "v", path), 0);
  }
  // Removes nested keys down to three levels below "tree" and leaves its sibling "keep" and its
  // value in place.
  EXPECT_EQ(registry_.DeleteRegNodes(kHkeyCurrentUser, Key("tree")), 0);
  EXPECT_FALSE(KeyExists("tree"));
  EXPECT_TRUE(KeyExists("keep\\x"));
  EXPECT_EQ(registry_.ReadString(kHkeyCurrentUser, Key("keep\\x"), "v", "-", 255), "keep\\x");

  EXPECT_EQ(registry_.DeleteRegNodes(kHkeyCurrentUser, Key("tree")), rs::FileNotFound);
  // A leaf goes at the first try.
  EXPECT_EQ(registry_.DeleteRegNodes(kHkeyCurrentUser, Key("keep\\x")), 0);
  EXPECT_TRUE(KeyExists("keep"));
}

TEST_F(CRegistryTest, DeleteRegNodesRefusesToEmptyARoot) {
  ASSERT_EQ(registry_.WriteString(kHkeyCurrentUser, Key("still"), "v", "1"), 0);
  // An empty subkey or a lone '\' is refused with InvalidParameter, and the sandbox's keys stay.
  EXPECT_EQ(registry_.DeleteRegNodes(kHkeyCurrentUser, ""), rs::InvalidParameter);
  EXPECT_EQ(registry_.DeleteRegNodes(kHkeyCurrentUser, "\\"), rs::InvalidParameter);
  EXPECT_TRUE(KeyExists("still"));
}

}  // namespace
}  // namespace vlm
