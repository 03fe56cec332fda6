/*
 * Tests the number readers. LeadingNumber takes the longest prefix that forms a number and gives 0
 * when there is none. RoundToInt32 rounds halves to the even neighbour. RegionalNumber demands
 * that the whole text be a number in the given separators. Errors are checked by the number
 * RaisedBy reports: 6 for a value out of range and 13 for text that is not a number.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/locale.h"
#include "support/raised_by.h"

namespace vlm {
namespace {

using test::RaisedBy;

// The cases show the following: leading blanks, tabs and line breaks are skipped; 'D' works as
// 'E'; an incomplete exponent is dropped ("1e+" gives 1); "&H" and "&O" start hex and octal, while
// "0x10" stops after "0"; a comma ends the number; "&HFFFFFFFF" stays positive; and an underflow
// gives 0.
TEST(LeadingNumber, TakesTheLongestPrefixThatFormsANumber) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"300", 300},         {"300 minuti", 300},  {"abc", 0},          {"", 0},
      {"   42", 42},        {"\t\r\n7", 7},       {"7.5", 7.5},        {"-3", -3},
      {"+3", 3},            {"1e3", 1000},        {"1E3", 1000},       {"2D2", 200},
      {"2d-2", 0.02},       {"1e", 1},            {"1e+", 1},          {"1ex", 1},
      {".5", 0.5},          {"5.", 5},            {".", 0},            {"-", 0},
      {"- 5", 0},           {"1,5", 1},           {"1 2", 1},          {"12abc", 12},
      {"1.2.3", 1.2},       {"0x10", 0},          {"&HFF", 255},       {"&hff", 255},
      {"&HFFzz", 255},      {"&H", 0},            {"&HG", 0},          {"&O17", 15},
      {"&o17", 15},         {"&O8", 0},           {"&17", 0},          {" &H10", 16},
      {"&HFFFFFFFF", 4294967295.0},               {"1e-999", 0},       {"0e999", 0},
      {"007", 7},           {"-0.25abc", -0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(LeadingNumber, BeyondTheRangeOfADoubleIsAnOverflow) {
  // "0.1e310" equals 1e309 and is out of range too, though its exponent alone is below 310.
  for (const char* text : {"1e999", "-1e999", "123456789e400", "0.1e310"}) {
    EXPECT_EQ(RaisedBy([&] { return LeadingNumber(text); }), 6) << text;
  }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4; -2147483648.5 gives -2147483648,
// which still fits.
TEST(RoundToInt32, RoundsHalvesToTheEvenNeighbour) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {7.5, 8},   {6.5, 6},   {2.5, 2},    {3.5, 4},     {0.5, 0},           {1.5, 2},
      {-0.5, 0},  {-2.5, -2}, {-3.5, -4},  {2.4999, 2},  {2.5001, 3},        {-2.5001, -3},
      {300, 300}, {0, 0},     {-0.0, 0},   {2147483647.0, 2147483647},      {2147483647.49, 2147483647},
      {-2147483648.0, std::numeric_limits<int32_t>::min()},
      {-2147483648.5, std::numeric_limits<int32_t>::min()},  // the even neighbour fits
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
}

TEST(RoundToInt32, AResultOutside32BitsIsAnOverflow) {
  // 2147483647.5 rounds to the even neighbour 2147483648, one past the largest int32; NaN and
  // infinity also raise 6.
  const double cases[] = {2147483647.5, 2147483648.0, -2147483648.51, -2147483649.0, 1e300,
                          std::numeric_limits<double>::infinity(), std::nan("")};
  for (double value : cases) EXPECT_EQ(RaisedBy([&] { return RoundToInt32(value); }), 6) << value;
}

// With '.' for decimals and ',' for thousands, "1,0" reads as 10 because the thousands mark is
// dropped; with ',' for decimals it reads as 1. A '\0' thousands separator means there is none.
TEST(RegionalNumber, ReadsTheWholeTextInTheGivenFormat) {
  const struct {
    const char* text;
    char decimal;
    char thousands;
    double expected;
  } cases[] = {
      {"1", '.', ',', 1},         {" 1 ", '.', ',', 1},        {"\t1\t", '.', ',', 1},
      {"1.0", '.', ',', 1},       {"1,0", '.', ',', 10},       {"1,000.5", '.', ',', 1000.5},
      {"-2", '.', ',', -2},       {"+2", '.', ',', 2},         {"1e3", '.', ',', 1000},
      {"2.5D1", '.', ',', 25},    {".5", '.', ',', 0.5},       {"5.", '.', ',', 5},
      {"&HFF", '.', ',', 255},    {" &O17 ", '.', ',', 15},    {"1,0", ',', '.', 1},
      {" 1,0 ", ',', '.', 1},     {"1.000", ',', '.', 1000},   {"1.5", ',', '.', 15},
      {"1,5", ',', '.', 1.5},     {"1", ',', '\0', 1},         {"0,25", ',', '\0', 0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RegionalNumber(c.text, c.decimal, c.thousands), c.expected)
        << '"' << c.text << "\" with '" << c.decimal << "' and '" << c.thousands << "'";
  }
}

TEST(RegionalNumber, AnythingElseIsATypeMismatch) {
  const struct {
    const char* text;
    char decimal;
    char thousands;
  } cases[] = {
      {"", '.', ','},       {"   ", '.', ','},  {"abc", '.', ','},   {"1 2", '.', ','},   {"1a", '.', ','},
      {".", '.', ','},      {"1e", '.', ','},   {"-", '.', ','},     {",1", '.', ','},    {"1.0", ',', '\0'},
      {"1,000", '.', '\0'}, {"&H", '.', ','},   {"&HFF1.5", '.', ','}, {"300 minuti", '.', ','},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RaisedBy([&] { return RegionalNumber(c.text, c.decimal, c.thousands); }), 13) << '"' << c.text << '"';
  }
  // A well-formed number out of range raises 6, not 13.
  EXPECT_EQ(RaisedBy([] { return RegionalNumber("1e999", '.', ','); }), 6);
}

TEST(RegionalNumber, FollowsThePlatformSeparators) {
  // Uses the platform's own decimal separator, so the text reads as 1.5 under any locale.
  const std::string one_and_a_half = std::string("1") + platform::DecimalSeparator() + "5";
  EXPECT_DOUBLE_EQ(RegionalNumber(one_and_a_half), 1.5);
#ifndef _WIN32
  EXPECT_EQ(platform::DecimalSeparator(), '.');
  EXPECT_EQ(platform::ThousandsSeparator(), ',');
  EXPECT_DOUBLE_EQ(RegionalNumber("1,234.5"), 1234.5);
#endif
}

}  // namespace
}  // namespace vlm
