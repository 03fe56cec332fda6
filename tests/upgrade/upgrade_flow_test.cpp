// The upgrade's decisions: which installations it accepts, what it tells, what it does to
// the channel and the checker, in which order, on every path.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "common/channel.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "upgrade/fake_upgrade_parts.h"
#include "upgrade/upgrade_flow.h"
#include "upgrade/upgrade_messages.h"

namespace vlm {
namespace {

namespace mb = platform::mb;
using Messages = std::vector<std::pair<std::string, uint32_t>>;
using Effects = std::vector<std::string>;

using test::upgrade_messages::kNotDone;
using test::upgrade_messages::kSuccess;
using test::upgrade_messages::TooNew;
using test::upgrade_messages::TooOld;

// FakeUpgrade stands in for the flow's parts and records each message, with its style, and each
// effect, as a string, in fake_.record.
class UpgradeFlow : public ::testing::Test {
 protected:
  // The folder ends with a separator because Installed, Checker and the expected effect strings
  // append file names to it directly.
  void SetUp() override { fake_.folder = dir_.Path() + platform::kPathSeparator; }

  void WritePackageVersion(const std::string& bytes) { test::WriteFileBytes(dir_ / kPackageVersionFile, bytes); }
  [[nodiscard]] std::string Checker() const { return fake_.folder + platform::ExecutableFileName("VelmoranCk"); }
  // Each call runs the whole flow. The record keeps growing across calls, so every case resets
  // fake_.record before it runs.
  [[nodiscard]] UpgradeOutcome Upgrade() { return DoUpgrade(fake_.Parts()); }
  // The effects of a run that stopped the checker and installed.
  [[nodiscard]] Effects Installed() const {
    // The expected order is: open the channel, set ShutCk, wait 2000 ms, then install into the
    // folder.
    return {"open Vlmr-Com", "set ShutCk", "sleep 2000", "install " + fake_.folder};
  }

  test::TempDir dir_;
  test::FakeUpgrade fake_;
};

TEST_F(UpgradeFlow, NoInstallationIsRefusedWithoutTouchingAnything) {
  // An empty folder means no installation was found. The flow shows one information message and
  // has no effects.
  fake_.folder = "";
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Refused);
  EXPECT_EQ(fake_.record.messages,
            (Messages{{test::upgrade_messages::kNoInstallation, mb::IconInformation}}));
  EXPECT_TRUE(fake_.record.effects.empty());
}

struct VersionCase {
  std::string packVer;  // the bytes of PackVer.dat
  UpgradeOutcome outcome;
  std::string message;  // the one message
  uint32_t style;
};

TEST_F(UpgradeFlow, PackageVersionDecidesTheOutcome) {
  // The length is passed explicitly; without it the literal would stop at its first zero byte.
  const std::string withZeros("1.4.4\0\0\0", 8);
  // Versions are compared part by part as numbers, and only over the parts both sides have. Only
  // the first line counts. For example, 1.1.0 and 1.4.4 pass, 1.0.9 is too old, 1.4.5 is too new,
  // and "1.10" is too new because 10 is greater than 4.
  const std::vector<VersionCase> cases = {
      {"1.1.0", UpgradeOutcome::Success, kSuccess, mb::IconInformation},
      {"1.4.4", UpgradeOutcome::Success, kSuccess, mb::IconInformation},
      {withZeros, UpgradeOutcome::Success, kSuccess, mb::IconInformation},
      {"1.4", UpgradeOutcome::Success, kSuccess, mb::IconInformation},  // common parts only
      {"1.2.0\r\n9.9.9\r\n", UpgradeOutcome::Success, kSuccess, mb::IconInformation},
      {"1.3.7\n", UpgradeOutcome::Success, kSuccess, mb::IconInformation},
      {"\r\n", UpgradeOutcome::Success, kSuccess, mb::IconInformation},  // an empty line passes both checks
      {"1.0.9", UpgradeOutcome::Refused, TooOld("1.0.9"), mb::IconExclamation},
      {"0.9.9\r\n", UpgradeOutcome::Refused, TooOld("0.9.9"), mb::IconExclamation},
      {"1.4.5", UpgradeOutcome::Refused, TooNew("1.4.5"), mb::IconExclamation},
      {"1.10", UpgradeOutcome::Refused, TooNew("1.10"), mb::IconExclamation},  // numbers, not letters
      {"2", UpgradeOutcome::Refused, TooNew("2"), mb::IconExclamation},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE("PackVer.dat \"" + c.packVer + "\"");
    fake_.record = {};
    WritePackageVersion(c.packVer);
    EXPECT_EQ(Upgrade(), c.outcome);
    // Every case ends with exactly one message: success or a refusal.
    EXPECT_EQ(fake_.record.messages, (Messages{{c.message, c.style}}));
    // A refusal never opens the channel.
    if (c.outcome == UpgradeOutcome::Refused) {
      EXPECT_TRUE(fake_.record.effects.empty());
    }
    if (c.outcome == UpgradeOutcome::Success) {
      EXPECT_EQ(fake_.record.effects, Installed());
    }
  }
}

// The refusals as the person reads them, written out: the installed version ends at its
// first zero character (a message box stops there), the rest of the text follows it.
TEST_F(UpgradeFlow, RefusalMessagesShowTheVersionWithoutItsZeroCharacters) {
  struct Case {
    std::string packVer;
    std::string message;
  };
  // In the third case the zero after "2.0" ends the version, so the second line never appears in
  // the message.
  const std::vector<Case> cases = {
      {std::string("1.0.9\0\0\0", 8),
       "La versione installata su questo computer (1.0.9) \xE8 troppo bassa per essere aggiornata con questo "
       "upgrade.\r\nPrelevare l'aggiornamento appropriato alla versione installata."},
      {std::string("1.4.5\0\0\0", 8),
       "Questo aggiornamento \xE8 meno recente della versione installata (1.4.5)\r\ne non pu\xF2 quindi essere "
       "utilizzato."},
      {std::string("2.0\0" "9.9.9\r\n", 11),
       "Questo aggiornamento \xE8 meno recente della versione installata (2.0)\r\ne non pu\xF2 quindi essere "
       "utilizzato."},
      {std::string("0.9\r\n"),
       "La versione installata su questo computer (0.9) \xE8 troppo bassa per essere aggiornata con questo "
       "upgrade.\r\nPrelevare l'aggiornamento appropriato alla versione installata."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fake_.record = {};
    WritePackageVersion(c.packVer);
    EXPECT_EQ(Upgrade(), UpgradeOutcome::Refused);
    ASSERT_EQ(fake_.record.messages.size(), 1U);
    EXPECT_EQ(fake_.record.messages[0], std::make_pair(c.message, uint32_t{mb::IconExclamation}));
    // The message must contain no zero character, or the text after it would not be shown.
    EXPECT_EQ(fake_.record.messages[0].first.find('\0'), std::string::npos);
    EXPECT_TRUE(fake_.record.effects.empty());
  }
}

TEST_F(UpgradeFlow, InstallationLackingWhatTheNewProgramsNeedIsRefusedBeforeTheChannel) {
  WritePackageVersion("1.2.0");
  // The channel value is preset so the test can show that the refusal leaves it unchanged.
  fake_.record.channelValue = channel::kGLockCk;
  // The unmet-need text becomes the refusal message exactly as given.
  fake_.unmetNeed = "manca qualcosa";
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Refused);
  EXPECT_EQ(fake_.record.messages, (Messages{{"manca qualcosa", mb::IconExclamation}}));
  EXPECT_TRUE(fake_.record.effects.empty()) << "neither the channel nor the checker nor a file";
  EXPECT_EQ(fake_.record.channelValue, channel::kGLockCk);
}

TEST_F(UpgradeFlow, WithoutPackageVersionTheLogonProgramsFileVersionCounts) {
  // No package version file is written here. The logon program's file version is read instead, and
  // its lookup is the only effect.
  fake_.logonVersion = "1.0.56";
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Refused);
  EXPECT_EQ(fake_.record.messages, (Messages{{TooOld("1.0.56"), mb::IconExclamation}}));
  EXPECT_EQ(fake_.record.effects, (Effects{"version " + fake_.folder + platform::ExecutableFileName("Velmoran")}));

  // A logon program without a version passes both checks.
  fake_.record = {};
  // An empty version compares as passing both the too-old and the too-new checks.
  fake_.logonVersion = "";
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Success);
}

TEST_F(UpgradeFlow, EmptyPackageVersionFileFailsBeforeTheChannel) {
  WritePackageVersion("");
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Failed);
  // A read error is shown with plain Ok style, then kNotDone follows as information.
  EXPECT_EQ(fake_.record.messages,
            (Messages{{"Input oltre la fine del file", mb::Ok}, {kNotDone, mb::IconInformation}}));
  EXPECT_TRUE(fake_.record.effects.empty());
}

// Only the first line of PackVer.dat is read: a huge file with a short first line is a
// version, a first line beyond 256 characters is refused with a short message, and a FIFO
// in its place is refused at once instead of waiting for a writer.
TEST_F(UpgradeFlow, OnlyAShortFirstLineOfThePackageVersionFileIsRead) {
  // 20 << 20 is 20971520 filler characters after a short first line. Only the first line is read,
  // so the upgrade succeeds.
  WritePackageVersion("1.2.0\r\n" + std::string(20 << 20, 'x'));
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Success);

  const struct {
    std::string packVer;
    std::string message;
  } refused[] = {
      {std::string(257, '1'), "La prima riga di PackVer.dat supera 256 caratteri: non \xE8 una versione"},
      {std::string(20 << 20, '1') + "\r\n", "La prima riga di PackVer.dat supera 256 caratteri: non \xE8 una versione"},
  };
  for (const auto& c : refused) {
    fake_.record = {};
    WritePackageVersion(c.packVer);
    EXPECT_EQ(Upgrade(), UpgradeOutcome::Failed);
    EXPECT_EQ(fake_.record.messages, (Messages{{c.message, mb::Ok}, {kNotDone, mb::IconInformation}}));
    EXPECT_TRUE(fake_.record.effects.empty());
  }
  fake_.record = {};
  // Exactly 256 ones is read as a one-part version, which is greater than the installed one, so it
  // is refused as too new.
  WritePackageVersion(std::string(256, '1'));
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Refused) << "256 characters are still read as a version";
}

#ifndef _WIN32
TEST_F(UpgradeFlow, AFifoInPlaceOfThePackageVersionFileIsAnErrorNotAWait) {
  // A named pipe with owner read and write permissions replaces the file. The flow must fail with
  // the access error instead of blocking while it waits for a writer.
  ASSERT_EQ(::mkfifo((dir_ / kPackageVersionFile).c_str(), 0600), 0);
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Failed);
  EXPECT_EQ(fake_.record.messages,
            (Messages{{"Errore di accesso al percorso/file", mb::Ok}, {kNotDone, mb::IconInformation}}));
  EXPECT_TRUE(fake_.record.effects.empty());
}
#endif

// The checker is restarted only if the channel previously held kGLockCk or kShutCk. A restart adds
// start, set Free and a 2000 ms wait, and leaves the channel Free. Otherwise the channel stays
// ShutCk.
TEST_F(UpgradeFlow, CheckerIsStartedAgainOnlyWhenItWasRunning) {
  struct Case {
    std::string previous;
    bool restarted;
  };
  const std::vector<Case> cases = {
      {channel::kGLockCk, true}, {channel::kShutCk, true},   {"", false},
      {channel::kFree, false},   {channel::kLockPlease, false}, {channel::kUnlockPlease, false},
  };
  WritePackageVersion("1.2.0");
  for (const Case& c : cases) {
    SCOPED_TRACE("previous value \"" + c.previous + "\"");
    fake_.record = {};
    fake_.record.channelValue = c.previous;
    EXPECT_EQ(Upgrade(), UpgradeOutcome::Success);
    Effects expected = Installed();
    if (c.restarted) {
      expected.insert(expected.end(), {"start " + Checker(), "set Free", "sleep 2000"});
    }
    EXPECT_EQ(fake_.record.effects, expected);
    EXPECT_EQ(fake_.record.channelValue, c.restarted ? channel::kFree : channel::kShutCk);
    EXPECT_EQ(fake_.record.messages, (Messages{{kSuccess, mb::IconInformation}}));
  }
}

TEST_F(UpgradeFlow, InstallFailureIsToldThenTheCheckerStillRestarts) {
  WritePackageVersion("1.2.0");
  fake_.record.channelValue = channel::kGLockCk;
  // The install error's text is shown, then kNotDone. Because the channel held kGLockCk, the
  // checker is still started again after the failed install.
  fake_.installFailure = AppError(75, "VlmUpd", "Errore di accesso al percorso/file");
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Failed);
  EXPECT_EQ(fake_.record.messages, (Messages{{"Errore di accesso al percorso/file", mb::Ok},
                                             {kNotDone, mb::IconInformation}}));
  Effects expected = Installed();
  expected.insert(expected.end(), {"start " + Checker(), "set Free", "sleep 2000"});
  EXPECT_EQ(fake_.record.effects, expected);
}

TEST_F(UpgradeFlow, ChannelThatDidNotOpenFailsAndStartsNothing) {
  WritePackageVersion("1.2.0");
  // When the channel fails to open, its open attempt is the only effect. Nothing is set, installed
  // or started.
  fake_.channelOpens = false;
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Failed);
  EXPECT_EQ(fake_.record.messages, (Messages{{"channel not open", mb::Ok}, {kNotDone, mb::IconInformation}}));
  EXPECT_EQ(fake_.record.effects, (Effects{"open Vlmr-Com"}));
}

TEST_F(UpgradeFlow, CheckerThatCannotStartIsToldOnceAndNoSuccessFollows) {
  WritePackageVersion("1.2.0");
  fake_.record.channelValue = channel::kGLockCk;
  // A failed start ends the effects at the start attempt. Free is never set, so the channel stays
  // at ShutCk, and no success message follows the error.
  fake_.startFailure = AppError(53, "VlmUpd", "File non trovato");
  EXPECT_EQ(Upgrade(), UpgradeOutcome::Failed);
  EXPECT_EQ(fake_.record.messages, (Messages{{"File non trovato", mb::Ok}, {kNotDone, mb::IconInformation}}));
  Effects expected = Installed();
  expected.push_back("start " + Checker());
  EXPECT_EQ(fake_.record.effects, expected);
  EXPECT_EQ(fake_.record.channelValue, channel::kShutCk);
}

}  // namespace
}  // namespace vlm
