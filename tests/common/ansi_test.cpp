#include "common/ansi.h"

#include <gtest/gtest.h>

namespace vlm {
namespace {

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

TEST(Ansi, BytesAndTextCarryEveryByte) {
  const std::string all = AllBytes();
  const std::vector<uint8_t> bytes = ToBytes(all);
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[0xE0], 0xE0);
  EXPECT_EQ(FromBytes(bytes), all);
  EXPECT_TRUE(ToBytes("").empty());
}

TEST(Ansi, TrimsSpacesOnly) {
  const struct {
    const char* text;
    const char* both;
    const char* left;
    const char* right;
  } cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\tab\t", "\tab\t", "\tab\t", "\tab\t"},
      {" \xE0 ", "\xE0", "\xE0 ", " \xE0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.text), c.both) << '"' << c.text << '"';
    EXPECT_EQ(LTrim(c.text), c.left) << '"' << c.text << '"';
    EXPECT_EQ(RTrim(c.text), c.right) << '"' << c.text << '"';
  }
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank("    "));
  EXPECT_FALSE(IsBlank("\t"));
  EXPECT_FALSE(IsBlank("  a"));
  EXPECT_FALSE(IsBlank(std::string_view("\0", 1)));
}

TEST(Ansi, LetterCaseOfWindows1252) {
  const struct {
    const char* lower;
    const char* upper;
  } pairs[] = {
      {"velmoran", "VELMORAN"},
      {"\xE0\xE8\xE9\xEC\xF2\xF9", "\xC0\xC8\xC9\xCC\xD2\xD9"},  // Italian accented vowels
      {"\xE7\xF1\xF6\xFE", "\xC7\xD1\xD6\xDE"},
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},  // š œ ž ÿ
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(ToUpper(p.lower), p.upper) << p.lower;
    EXPECT_EQ(ToLower(p.upper), p.lower) << p.upper;
  }
  // Signs and letters without a single-letter counterpart stay as they are.
  const std::string unchanged = "0123 !?@[`{\xD7\xF7\xDF\xB5\xAA\xBA\x80";
  EXPECT_EQ(ToUpper(unchanged), unchanged);
  EXPECT_EQ(ToLower(unchanged), unchanged);
  // Every byte keeps its case partner: lower(upper(c)) is lower(c).
  for (const char c : AllBytes()) {
    const std::string one(1, c);
    EXPECT_EQ(ToLower(ToUpper(one)), ToLower(one)) << static_cast<int>(static_cast<uint8_t>(c));
    EXPECT_EQ(ToUpper(ToLower(one)), ToUpper(one)) << static_cast<int>(static_cast<uint8_t>(c));
  }
}

TEST(Ansi, Windows1252ToUtf8) {
  const struct {
    const char* ansi;
    const char* utf8;
  } cases[] = {
      {"Citt\xE0", "Citt\xC3\xA0"},
      {"\x80", "\xE2\x82\xAC"},           // euro sign
      {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},   // Š Ÿ
      {"\x93\x94", "\xE2\x80\x9C\xE2\x80\x9D"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unassigned: C1 controls
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.ansi;
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.ansi;
  }
  const std::string all = AllBytes();
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(Ansi, Utf8WithoutAWindows1252FormBecomesQuestionMarks) {
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"\xC4\x81", "?"},                 // U+0101, a Latin letter outside the code page
      {"a\xF0\x9F\x98\x80z", "a?z"},     // beyond the basic plane: one character, one mark
      {"\xC2\x80", "?"},                 // U+0080 has no byte: 0x80 is the euro sign
      {"\xFF", "?"},                     // never valid in UTF-8
      {"\xC3", "?"},                     // cut short
      {"\xC3(", "?("},
      {"\xC0\xAF", "??"},                // overlong form
      {"\xED\xA0\x80", "???"},           // a surrogate
      {"\xF4\x90\x80\x80", "????"},      // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
  }
}

}  // namespace
}  // namespace vlm
