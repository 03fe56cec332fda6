// The registry interface, the same on both builds: the Windows build runs it against the
// real registry (under Wine in the cross build), the POSIX build against its files.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "platform/registry_sandbox.h"

namespace vlm::platform {
namespace {

namespace rs = regstatus;
using test::RegistrySandbox;

// Builds a value's data from text. withZero appends the terminating zero that string values carry,
// so Bytes("abcd", true) gives five bytes and compares byte for byte with what RegQuery returns.
std::vector<uint8_t> Bytes(const std::string& text, bool withZero) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (withZero) bytes.push_back(0);
  return bytes;
}

// Each helper turns a relative name into a full path with sandbox_.Key and works under
// kHkeyCurrentUser, so the tests only touch keys below the sandbox's base.
class RegistryInterface : public ::testing::Test {
 protected:
  // A failed create is recorded as a test failure, but the empty handle is still returned, so a
  // caller that goes on must check it (as NamesWithOddCharactersRoundTrip does).
  unique_hkey Create(const std::string& relative) {
    unique_hkey key;
    EXPECT_EQ(RegCreate(kHkeyCurrentUser, sandbox_.Key(relative), key), rs::Success) << relative;
    return key;
  }
  // Returns the status instead of checking it, because several tests expect failures such as
  // FileNotFound or BadPathname.
  int32_t Open(const std::string& relative, RegAccess access, unique_hkey& key) {
    return RegOpen(kHkeyCurrentUser, sandbox_.Key(relative), access, key);
  }
  // Asks for index 0, 1, 2 and so on until a call fails. That call must be NoMoreItems, so any
  // other failure, such as MoreData from a name too long for the buffer, is reported. The set
  // makes the order of the listing irrelevant.
  std::set<std::string> SubKeys(const unique_hkey& key) {
    std::set<std::string> names;
    std::string name;
    uint32_t index = 0;
    int32_t status = rs::Success;
    while ((status = RegEnumKey(key, index++, 261, name)) == rs::Success) names.insert(name);
    EXPECT_EQ(status, rs::NoMoreItems);
    return names;
  }
  // Works the same way for values. Each value's type and data are read into the locals but thrown
  // away, and the data buffer of 1 << 20 bytes allows the megabyte values written by later tests.
  std::set<std::string> ValueNames(const unique_hkey& key) {
    std::set<std::string> names;
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    uint32_t index = 0;
    int32_t status = rs::Success;
    while ((status = RegEnumValue(key, index++, 16384, 1 << 20, name, type, data)) == rs::Success) names.insert(name);
    EXPECT_EQ(status, rs::NoMoreItems);
    return names;
  }

  // This is the root for every key the tests make.
  RegistrySandbox sandbox_;
};

TEST_F(RegistryInterface, MissingKeysAndValuesGiveFileNotFound) {
  unique_hkey key;
  // A failed open must also leave the handle empty, as the next line checks.
  EXPECT_EQ(Open("nothing", RegAccess::Read, key), rs::FileNotFound);
  EXPECT_FALSE(key);
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, sandbox_.Key("nothing")), rs::FileNotFound);

  unique_hkey made = Create("present");
  uint32_t type = 0;
  std::vector<uint8_t> data;
  EXPECT_EQ(RegQuery(made, "missing", 100, type, data), rs::FileNotFound);
  EXPECT_EQ(RegDeleteValue(made, "missing"), rs::FileNotFound);
}

// Covers an empty string, which is still one zero byte, a zero-length binary value, a DWORD given
// as its four raw bytes, a non-ASCII string, and the empty name, which is the key's default value.
TEST_F(RegistryInterface, ValuesOfEveryKindRoundTrip) {
  const struct {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> data;
  } cases[] = {
      {"text", regtype::String, Bytes("300 minuti", true)},
      {"empty text", regtype::String, Bytes("", true)},
      {"accented", regtype::String, Bytes("citt\xE0 \xE8 perch\xE9", true)},
      {"number", regtype::Dword, {0x0a, 0, 0, 0x80}},
      {"binary", regtype::Binary, {0x41, 0x00, 0xff, 0x0d, 0x0a}},
      {"no bytes", regtype::Binary, {}},
      {"expand", regtype::ExpandString, Bytes("%TEMP%\\x", true)},
      {"", regtype::String, Bytes("the default value", true)},
  };
  unique_hkey key = Create("kinds");
  for (const auto& c : cases) ASSERT_EQ(RegSet(key, c.name, c.type, c.data), rs::Success) << c.name;
  // The writer is closed before anything is read, so the reads below go through a separate
  // read-only handle.
  key.reset();

  unique_hkey reader;
  ASSERT_EQ(Open("kinds", RegAccess::Read, reader), rs::Success);
  for (const auto& c : cases) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A buffer of 4096 is larger than every case, so any status other than Success would be a real
    // fault.
    EXPECT_EQ(RegQuery(reader, c.name, 4096, type, data), rs::Success) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
}

TEST_F(RegistryInterface, AValueLargerThanTheBufferGivesMoreData) {
  unique_hkey key = Create("sizes");
  // "abcd" with its zero is 5 bytes.
  ASSERT_EQ(RegSet(key, "v", regtype::String, Bytes("abcd", true)), rs::Success);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  // The size given counts the terminating zero, so 4 and even 0 report MoreData, while 5 fits
  // exactly.
  EXPECT_EQ(RegQuery(key, "v", 4, type, data), rs::MoreData);
  EXPECT_EQ(RegQuery(key, "v", 0, type, data), rs::MoreData);
  EXPECT_EQ(RegQuery(key, "v", 5, type, data), rs::Success);
  EXPECT_EQ(data, Bytes("abcd", true));
}

TEST_F(RegistryInterface, NamesCompareWithoutCaseAndKeepTheirStoredCase) {
  unique_hkey key = Create("Mixed\\Child");
  ASSERT_EQ(RegSet(key, "ValueName", regtype::String, Bytes("first", true)), rs::Success);
  // "VALUENAME" is the same name as "ValueName", so this overwrites the first value instead of
  // adding a second one.
  ASSERT_EQ(RegSet(key, "VALUENAME", regtype::String, Bytes("second", true)), rs::Success);

  unique_hkey upper;
  ASSERT_EQ(Open("MIXED\\child", RegAccess::Read, upper), rs::Success);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_EQ(RegQuery(upper, "valuename", 100, type, data), rs::Success);
  EXPECT_EQ(data, Bytes("second", true));
  // The value now holds "second", yet it keeps the spelling it was first stored with; the key
  // "Child" opened as "child" is likewise listed as "Child".
  EXPECT_EQ(ValueNames(upper), std::set<std::string>{"ValueName"});

  unique_hkey parent;
  ASSERT_EQ(Open("mixed", RegAccess::Read, parent), rs::Success);
  EXPECT_EQ(SubKeys(parent), std::set<std::string>{"Child"});
}

TEST_F(RegistryInterface, EnumerationListsSubkeysAndValues) {
  unique_hkey top = Create("tree");
  (void)Create("tree\\alpha\\deep");
  (void)Create("tree\\beta");
  ASSERT_EQ(RegSet(top, "one", regtype::String, Bytes("1", true)), rs::Success);
  ASSERT_EQ(RegSet(top, "two", regtype::Dword, {2, 0, 0, 0}), rs::Success);

  // Only direct children are listed: "deep", below alpha, does not appear.
  EXPECT_EQ(SubKeys(top), (std::set<std::string>{"alpha", "beta"}));
  EXPECT_EQ(ValueNames(top), (std::set<std::string>{"one", "two"}));
  std::string name;
  // Index 2 is one past the two subkeys.
  EXPECT_EQ(RegEnumKey(top, 2, 261, name), rs::NoMoreItems);
}

TEST_F(RegistryInterface, EnumerationBuffersThatAreTooSmallGiveMoreData) {
  unique_hkey top = Create("small");
  (void)Create("small\\abcde");
  ASSERT_EQ(RegSet(top, "vwxyz", regtype::String, Bytes("1234", true)), rs::Success);

  std::string name;
  // Name buffers count the terminating zero.
  EXPECT_EQ(RegEnumKey(top, 0, 5, name), rs::MoreData);
  EXPECT_EQ(RegEnumKey(top, 0, 6, name), rs::Success);
  EXPECT_EQ(name, "abcde");

  uint32_t type = 0;
  std::vector<uint8_t> data;
  // The name "vwxyz" needs 6 including its zero, so a buffer of 5 fails even though the data
  // buffer is large enough.
  EXPECT_EQ(RegEnumValue(top, 0, 5, 100, name, type, data), rs::MoreData);
  // With a large enough name buffer, the five data bytes still need 5, so the two limits are
  // checked separately.
  EXPECT_EQ(RegEnumValue(top, 0, 6, 4, name, type, data), rs::MoreData);
  EXPECT_EQ(RegEnumValue(top, 0, 6, 5, name, type, data), rs::Success);
  EXPECT_EQ(name, "vwxyz");
  EXPECT_EQ(data, Bytes("1234", true));
}

TEST_F(RegistryInterface, RepeatedAndTrailingSeparatorsNameTheSameKey) {
  unique_hkey key;
  // The path is x, two separators, y, then a trailing separator, and it resolves to the same key
  // as x\y.
  ASSERT_EQ(RegCreate(kHkeyCurrentUser, sandbox_.Key("x\\\\y\\"), key), rs::Success);
  ASSERT_EQ(RegSet(key, "v", regtype::Dword, {1, 0, 0, 0}), rs::Success);
  unique_hkey same;
  EXPECT_EQ(Open("x\\y", RegAccess::Read, same), rs::Success);
  EXPECT_EQ(ValueNames(same), std::set<std::string>{"v"});
  // A leading separator is rejected with BadPathname, by open and by create alike.
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "\\" + sandbox_.Key("x"), RegAccess::Read, same), rs::BadPathname);
  EXPECT_EQ(RegCreate(kHkeyCurrentUser, "\\" + sandbox_.Key("z"), same), rs::BadPathname);
}

TEST_F(RegistryInterface, AKeyWithSubkeysIsNotDeletedAndALeafLeavesItsParent) {
  (void)Create("parent\\leaf");
  // A key that still has a subkey is refused with AccessDenied, not removed together with it.
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, sandbox_.Key("parent")), rs::AccessDenied);
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, sandbox_.Key("parent\\leaf")), rs::Success);

  unique_hkey key;
  EXPECT_EQ(Open("parent\\leaf", RegAccess::Read, key), rs::FileNotFound);
  ASSERT_EQ(Open("parent", RegAccess::Read, key), rs::Success);
  EXPECT_TRUE(SubKeys(key).empty());
  // The test's own handle on the parent is closed before the parent is deleted.
  key.reset();
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, sandbox_.Key("parent")), rs::Success);
}

TEST_F(RegistryInterface, AHandleOnlyDoesWhatItWasOpenedFor) {
  unique_hkey made = Create("rights");
  ASSERT_EQ(RegSet(made, "v", regtype::String, Bytes("x", true)), rs::Success);
  uint32_t type = 0;
  std::vector<uint8_t> data;

  unique_hkey reader;
  ASSERT_EQ(Open("rights", RegAccess::Read, reader), rs::Success);
  // A handle opened for Read can neither set nor delete values.
  EXPECT_EQ(RegSet(reader, "v", regtype::String, Bytes("y", true)), rs::AccessDenied);
  EXPECT_EQ(RegDeleteValue(reader, "v"), rs::AccessDenied);

  unique_hkey setter;
  ASSERT_EQ(Open("rights", RegAccess::SetValue, setter), rs::Success);
  // One opened for SetValue cannot read them back.
  EXPECT_EQ(RegQuery(setter, "v", 10, type, data), rs::AccessDenied);
  EXPECT_EQ(RegSet(setter, "v", regtype::String, Bytes("z", true)), rs::Success);

  // The earlier read handle sees the value written through the other handle.
  ASSERT_EQ(RegQuery(reader, "v", 10, type, data), rs::Success);
  EXPECT_EQ(data, Bytes("z", true));
}

TEST_F(RegistryInterface, AHandleOfADeletedKeyReportsIt) {
  unique_hkey key = Create("gone");
  ASSERT_EQ(RegDeleteKey(kHkeyCurrentUser, sandbox_.Key("gone")), rs::Success);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  // A handle kept open after its key was deleted reports KeyDeleted rather than FileNotFound.
  EXPECT_EQ(RegSet(key, "v", regtype::String, Bytes("x", true)), rs::KeyDeleted);
  EXPECT_EQ(RegQuery(key, "v", 10, type, data), rs::KeyDeleted);
}

// A reader that looks every second reads the values again only when the watch says so:
// every change of the key's values, and the key's own end, must show at the next look.
TEST_F(RegistryInterface, AChangeWatchSeesEveryChangeOfItsKeyOnce) {
  unique_hkey key = Create("watched");
  RegistryChangeWatch watch(kHkeyCurrentUser, sandbox_.Key("watched"));
  // The first call always reports a change, even though nothing was written yet.
  EXPECT_TRUE(watch.Changed()) << "the first look reads";
  EXPECT_FALSE(watch.Changed()) << "nothing changed since";

  const struct {
    const char* what;
    std::function<int32_t()> change;
  } cases[] = {
      {"a new value", [&] { return RegSet(key, "v", regtype::String, Bytes("1", true)); }},
      {"a value changed", [&] { return RegSet(key, "v", regtype::String, Bytes("2", true)); }},
      {"a value deleted", [&] { return RegDeleteValue(key, "v"); }},
      {"the key deleted", [&] { return RegDeleteKey(kHkeyCurrentUser, sandbox_.Key("watched")); }},
  };
  // Each change must show at the very next Changed call.
  for (const auto& c : cases) {
    ASSERT_EQ(c.change(), rs::Success) << c.what;
    EXPECT_TRUE(watch.Changed()) << c.what;
  }

  // Made again after it was deleted: its values are seen, and then it rests again.
  key = Create("watched");
  ASSERT_EQ(RegSet(key, "v", regtype::String, Bytes("3", true)), rs::Success);
  // After the key is made again under the same path, its new value is reported.
  EXPECT_TRUE(watch.Changed());
  // A second call with no write in between must report nothing.
  EXPECT_FALSE(watch.Changed()) << "watching the key made again";
  ASSERT_EQ(RegSet(key, "v", regtype::String, Bytes("4", true)), rs::Success);
  EXPECT_TRUE(watch.Changed());
}

TEST_F(RegistryInterface, NamesWithOddCharactersRoundTrip) {
  // Value names can hold backslashes, quotes, line breaks and control bytes. Key names avoid the
  // backslash, which separates the parts of a key path.
  const std::string value_names[] = {
      "with \"quotes\"", "back\\slash\\", "]bracket[", "a=b", "line\nbreak\r", "tab\tand\x01", "\\x41", "@", "caf\xE9",
  };
  const std::string key_names[] = {"quote\"d", "brack]et", "[HKEY_LOCAL_MACHINE]", "eq=ual", " spaced ", "caf\xE9"};
  for (const std::string& key_name : key_names) {
    unique_hkey key = Create(key_name);
    ASSERT_TRUE(key) << key_name;
    for (const std::string& name : value_names) {
      // The data repeats both names with quotes and a line break, so the data must round-trip
      // these characters as well.
      ASSERT_EQ(RegSet(key, name, regtype::String, Bytes(name + " = \"" + key_name + "\"\n", true)), rs::Success);
    }
  }
  unique_hkey base;
  ASSERT_EQ(RegOpen(kHkeyCurrentUser, sandbox_.Base(), RegAccess::Read, base), rs::Success);
  // The base must list exactly these six keys, so none of them was split, renamed or made twice.
  EXPECT_EQ(SubKeys(base), std::set<std::string>(std::begin(key_names), std::end(key_names)));
  for (const std::string& key_name : key_names) {
    unique_hkey key;
    ASSERT_EQ(Open(key_name, RegAccess::Read, key), rs::Success) << key_name;
    EXPECT_EQ(ValueNames(key), std::set<std::string>(std::begin(value_names), std::end(value_names)));
    for (const std::string& name : value_names) {
      uint32_t type = 0;
      std::vector<uint8_t> data;
      ASSERT_EQ(RegQuery(key, name, 1000, type, data), rs::Success) << name;
      EXPECT_EQ(data, Bytes(name + " = \"" + key_name + "\"\n", true)) << name;
    }
  }
}

TEST_F(RegistryInterface, AMegabyteValueRoundTrips) {
  std::vector<uint8_t> binary(1 << 20);
  // Truncating i * 7 + (i >> 11) to a byte varies the pattern. For example, i = 2048 gives 14336 +
  // 1, which becomes byte 1.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
  std::string text(1 << 20, 'x');
  // Every 97th character is a quote.
  for (size_t i = 0; i < text.size(); i += 97) text[i] = '"';

  unique_hkey key = Create("large");
  ASSERT_EQ(RegSet(key, "binary", regtype::Binary, binary), rs::Success);
  ASSERT_EQ(RegSet(key, "text", regtype::String, Bytes(text, true)), rs::Success);
  // Written after both large values, "after" shows that they left the other values of the key
  // intact.
  ASSERT_EQ(RegSet(key, "after", regtype::String, Bytes("still here", true)), rs::Success);

  uint32_t type = 0;
  std::vector<uint8_t> data;
  // The buffer of 2 << 20 bytes holds either value with room to spare.
  ASSERT_EQ(RegQuery(key, "binary", 2 << 20, type, data), rs::Success);
  // EXPECT_TRUE on == keeps gtest from printing two megabyte vectors on a mismatch.
  EXPECT_TRUE(data == binary);
  ASSERT_EQ(RegQuery(key, "text", 2 << 20, type, data), rs::Success);
  EXPECT_TRUE(data == Bytes(text, true));
  ASSERT_EQ(RegQuery(key, "after", 100, type, data), rs::Success);
  EXPECT_EQ(data, Bytes("still here", true));
}

}  // namespace
}  // namespace vlm::platform
