#include "checker/mopt.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/app_error.h"
#include "common/kor_common.h"
#include "common/registry.h"
#include "platform/locale.h"
#include "platform/registry_sandbox.h"
#include "support/raised_by.h"
#include "support/scoped_env.h"

namespace vlm {
namespace {

using test::RaisedBy;

// The settings under a key of the sandbox, so a run never meets the real settings.
class MOptSettings : public ::testing::Test {
 protected:
  void Store(const std::string& name, const std::string& value) { ASSERT_EQ(settings_.Save(name, value), 0); }

  test::RegistrySandbox sandbox_;
  MOpt::Settings settings_{sandbox_.Key("Velmoran\\Gen")};
};

TEST_F(MOptSettings, MissingSettingsAllReadAsZero) {
  EXPECT_EQ(settings_.Read(MOpt::kAutolk), "0");
  EXPECT_EQ(settings_.Autolk(), 0);
  EXPECT_FALSE(settings_.WriteLog());
  EXPECT_EQ(settings_.MaxDaysLog(), 0);
}

#ifndef _WIN32
// A settings file that is malformed, too large or no file at all is an error, never the
// defaults; a missing file is no settings at all.
TEST_F(MOptSettings, SettingsThatCannotBeReadRaiseInsteadOfReadingAsZero) {
  const std::string file = sandbox_.Folder() + "/HKEY_CURRENT_USER.reg";
  const std::string malformed[] = {"not a registry file\n", std::string("\xFF\xFEW\0", 4)};
  for (const std::string& content : malformed) {
    test::WriteFileBytes(file, content);
    for (const char* name : {MOpt::kAutolk, MOpt::kWriteLog, MOpt::kMaxDaysLog}) {
      try {
        (void)settings_.Read(name);
        ADD_FAILURE() << name << " read";
      } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_EQ(e.Description(),
                  "Le impostazioni non sono leggibili: il registro non \xE8 leggibile o non \xE8 valido.");
      }
    }
  }
  ASSERT_EQ(std::remove(file.c_str()), 0);
  EXPECT_EQ(settings_.Read(MOpt::kAutolk), "0");
}
#endif

TEST_F(MOptSettings, AutolkAndMaxDaysLogTakeTheRoundedLeadingNumber) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"300", 300}, {"300 minuti", 300}, {"abc", 0},     {"", 0},        {"  60", 60}, {"7.5", 8},
      {"6.5", 6},   {"-5", -5},          {"&HFF", 255}, {"1e3", 1000}, {"2147483647", 2147483647},
  };
  for (const auto& c : cases) {
    Store(MOpt::kAutolk, c.text);
    Store(MOpt::kMaxDaysLog, c.text);
    EXPECT_EQ(settings_.Autolk(), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(settings_.MaxDaysLog(), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(MOptSettings, AutolkAndMaxDaysLogBeyond32BitsRaiseOverflow) {
  for (const char* text : {"2147483647.5", "-2147483649", "1e10", "1e999"}) {
    Store(MOpt::kAutolk, text);
    Store(MOpt::kMaxDaysLog, text);
    EXPECT_EQ(RaisedBy([&] { return settings_.Autolk(); }), 6) << text;
    EXPECT_EQ(RaisedBy([&] { return settings_.MaxDaysLog(); }), 6) << text;
  }
}

TEST_F(MOptSettings, WriteLogIsOnExactlyForTheNumberOne) {
  const std::string one_point_zero = std::string("1") + platform::DecimalSeparator() + "0";
  const struct {
    std::string text;
    bool expected;
  } cases[] = {
      {"1", true}, {" 1 ", true}, {one_point_zero, true}, {"2", false}, {"-1", false}, {"0", false}, {"1e0", true},
  };
  for (const auto& c : cases) {
    Store(MOpt::kWriteLog, c.text);
    EXPECT_EQ(settings_.WriteLog(), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(MOptSettings, WriteLogThatIsNotANumberRaisesTypeMismatch) {
  for (const char* text : {"", "abc", "1 minuto", "  "}) {
    Store(MOpt::kWriteLog, text);
    EXPECT_EQ(RaisedBy([&] { return settings_.WriteLog(); }), 13) << '"' << text << '"';
  }
}

TEST_F(MOptSettings, EveryReadSeesTheLatestValue) {
  Store(MOpt::kAutolk, "60");
  EXPECT_EQ(settings_.Autolk(), 60);
  // Changed behind the reader's back, as the administration program does.
  ASSERT_EQ(CRegistry().WriteString(platform::kHkeyCurrentUser, sandbox_.Key("Velmoran\\Gen"), "Autolk", "120"), 0);
  EXPECT_EQ(settings_.Autolk(), 120);
  ASSERT_EQ(CRegistry().DeleteRegValue(platform::kHkeyCurrentUser, sandbox_.Key("Velmoran\\Gen"), "Autolk"), 0);
  EXPECT_EQ(settings_.Autolk(), 0);
}

TEST(MOpt, FixedValues) {
  EXPECT_EQ(MOpt::ChannelName(), "Vlmr-Com");
  const std::string system = KorCommon::SystemDir();
#ifdef _WIN32
  EXPECT_EQ(MOpt::LogFolder(), system + "Vlmhist\\");
#else
  EXPECT_EQ(MOpt::LogFolder(), system + "Vlmhist/");
#endif
}

#ifndef _WIN32
// The product's own settings key; on POSIX the sandbox keeps it apart from the user's.
TEST(MOpt, TheProceduresUseTheProductSettingsOfTheCurrentUser) {
  test::RegistrySandbox sandbox;
  EXPECT_EQ(MOpt::Autolk(), 0);
  ASSERT_EQ(MOpt::SaveSetting("Autolk", "300"), 0);
  ASSERT_EQ(MOpt::SaveSetting("WriteLog", "1"), 0);
  ASSERT_EQ(MOpt::SaveSetting("MaxDaysLog", "7.5"), 0);
  EXPECT_EQ(CRegistry().ReadString(platform::kHkeyCurrentUser,
                                   "Software\\VB and VBA Program Settings\\Velmoran\\Gen", "Autolk", "", 255),
            "300");
  EXPECT_EQ(MOpt::Autolk(), 300);
  EXPECT_TRUE(MOpt::WriteLog());
  EXPECT_EQ(MOpt::MaxDaysLog(), 8);
}

TEST(MOpt, LogFolderIsUnderTheSystemFolder) {
  test::TempDir system;
  const test::ScopedEnv variable("VELMORAN_SYSTEM_DIR", system.Path());
  EXPECT_EQ(MOpt::LogFolder(), system.Path() + "/Vlmhist/");
}
#endif

}  // namespace
}  // namespace vlm
