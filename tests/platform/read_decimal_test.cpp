#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "platform/locale.h"

namespace vlm::platform {
namespace {

// Every result, the out-of-range ones included, is what std::from_chars gives: around the
// largest double, the smallest normal and subnormal ones, halfway cases, long texts and
// texts that stop early.
TEST(ReadDecimal, ReadsAsFromChars) {
  const char* texts[] = {
      "0", "1", "1.5", "123.456e7", "0.1", "0.3", "5e-1", "1e23", "8.98846567431158e307",
      "1e308", "1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315808e308", "1.8e308", "1e309",
      "1e-307", "2.2250738585072014e-308", "2.2250738585072011e-308", "1e-310", "1e-320", "1.5e-323",
      "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "3e-324", "1e-324",
      "1e-400", "0e999999", "0.000", "9999999999999999999999999999", "0.000000000000000000000000000001e30",
      "1e", "1e-", "1e+", "1ex", "12abc", "1.2.3", "007",
      "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899",
  };
  for (const std::string text : texts) {
    double expected = -7.0;
    const std::errc expectedCode = std::from_chars(text.data(), text.data() + text.size(), expected).ec;
    double read = -7.0;
    EXPECT_EQ(ReadDecimal(text, read), expectedCode) << text;
    EXPECT_EQ(read, expected) << text;
  }
}

}  // namespace
}  // namespace vlm::platform
