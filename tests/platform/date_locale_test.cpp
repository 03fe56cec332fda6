// The date functions of the user's regional settings in the running build: on Windows the
// system's own conversions under the user's locale, on POSIX the fixed format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "platform/date_serial.h"
#include "date_test_values.h"
#include "platform/locale.h"

namespace vlm::platform {
namespace {

using test::At;
using test::kSecond;

// What the running build writes, it reads back to the same second: the store of accounts
// depends on it.
TEST(PlatformDateText, EveryKindOfDateRoundTrips) {
  std::vector<double> serials = {0.0,
                                 0.5,
                                 86399 * kSecond,
                                 1.0,
                                 2.0,
                                 38289.0,
                                 At(2004, 10, 29, 13, 5, 7),
                                 At(2004, 10, 29, 0, 0, 1),
                                 At(2000, 2, 29, 23, 59, 59),
                                 -1.0,
                                 -1.25,
                                 -0.25,
                                 -657434.0,
                                 -657434.0 - 86399 * kSecond,
                                 At(1929, 12, 31, 12, 0, 0),
                                 At(2029, 1, 1, 1, 2, 3),
                                 2958465.0,
                                 2958465.0 + 86399 * kSecond};
  // A spread of dates and times across the whole range.
  for (int64_t step = 0; step < 400; ++step) {
    serials.push_back(ToSerial({100 + static_cast<int32_t>(step * 24), 1 + static_cast<int32_t>(step % 12),
                                1 + static_cast<int32_t>(step % 28), static_cast<int32_t>(step % 24),
                                static_cast<int32_t>(step * 7 % 60), static_cast<int32_t>(step * 13 % 60)}));
  }
  for (double serial : serials) {
    const std::string text = FormatGeneralDate(serial);
    const auto parsed = ParseDate(text);
    ASSERT_TRUE(parsed) << serial << " written as \"" << text << '"';
    EXPECT_EQ(ToLinearSeconds(*parsed), ToLinearSeconds(serial)) << serial << " written as \"" << text << '"';
  }
}

// Locale-neutral shape of the general date: no time at midnight, no date for a zero date part.
TEST(PlatformDateText, LeavesOutMidnightAndTheZeroDatePart) {
  const std::string midnight = FormatGeneralDate(At(2004, 10, 29));
  const std::string with_time = FormatGeneralDate(At(2004, 10, 29, 13, 5, 7));
  EXPECT_EQ(with_time.rfind(midnight + " ", 0), 0u) << midnight << " / " << with_time;
  EXPECT_NE(with_time.find("05"), std::string::npos) << with_time;
  EXPECT_NE(midnight.find("2004"), std::string::npos) << midnight;

  const std::string time_alone = FormatGeneralDate(At(1899, 12, 30, 13, 5, 7));
  EXPECT_EQ(time_alone, with_time.substr(midnight.size() + 1));
  EXPECT_EQ(time_alone.find("1899"), std::string::npos) << time_alone;
}

TEST(PlatformDateText, RefusesTextThatIsNoDate) {
  for (const char* text : {"", "abc", "31/31/2004 99:99"}) {
    EXPECT_FALSE(ParseDate(text)) << text;
  }
}

TEST(PlatformClock, LocalNowIsAWholeSecondOfToday) {
  const double now = LocalNow();
  const auto seconds = ToLinearSeconds(now);
  ASSERT_TRUE(seconds);
  EXPECT_EQ(FromLinearSeconds(*seconds), now);
  EXPECT_GE(FromSerial(now).year, 2024);
}

#ifdef _WIN32
TEST(PlatformKeyboard, NamesTheLayoutLanguageInEnglish) {
  // The layout of a fresh session is a real language, named by the locale data.
  const std::string name = KeyboardLanguageName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('\0'), std::string::npos);
}
#else
TEST(PlatformKeyboard, NamesTheLanguageOfTheSessionLocale) {
  const struct {
    const char* lc_all;
    const char* lang;
    const char* name;
  } cases[] = {
      {nullptr, "it_IT.UTF-8", "Italian"},
      {nullptr, "de_DE@euro", "German"},
      {nullptr, "en", "English"},
      {"fr_FR.UTF-8", "it_IT.UTF-8", "French"},  // LC_ALL wins
      {"", "it_IT", "Italian"},
      {nullptr, "C", ""},
      {nullptr, "xx_YY", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    vlm::test::ScopedEnv lc_all("LC_ALL", c.lc_all);
    vlm::test::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(KeyboardLanguageName(), c.name) << (c.lang ? c.lang : "(no LANG)");
  }
}
#endif

}  // namespace
}  // namespace vlm::platform
