// The built upgrade program run silently over an installation in a folder of the test's:
// which installed versions it accepts, what it tells, what it leaves on disk and in the
// command channel. No checker runs here (see upgrade_program_checker_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/error_numbers.h"
#include "upgrade_program_run.h"

namespace vlm {
namespace {

using test::kUpgradeFailed;
using test::kUpgradeRefused;
using test::kUpgradeSucceeded;
using test::ProgramFile;
using test::Text;
namespace boxes = test::upgrade_boxes;
namespace fs = std::filesystem;

// What App Paths holds for the logon program.
enum class Registered : uint8_t {
  Program,     // the installed logon program's full path
  Nothing,     // no entry
  Path199,     // a path of 199 characters in the installation folder: still read
  Path200,     // one of 200: too long for the reader's buffer, so no installation
};

// The logon program installed before the upgrade.
enum class OldLogon : uint8_t { StandIn, Built };

struct UpgradeCase {
  const char* name;
  std::optional<std::string> packVer;  // the installed PackVer.dat, when there is one
  OldLogon logon;
  Registered registered;
  std::string channelBefore;
  uint32_t exitCode;
  std::vector<std::string> boxes;
  bool installs;
};

void PrintTo(const UpgradeCase& c, std::ostream* out) { *out << c.name; }

const std::string kRunning = channel::kGLockCk;

const std::vector<UpgradeCase>& Cases() {
  static const std::vector<UpgradeCase> cases = {
      // The accepted range, both ends included, compared on the parts both versions have.
      {"Lowest", "1.1.0", OldLogon::StandIn, Registered::Program, "", kUpgradeSucceeded, boxes::Succeeded(), true},
      {"Highest", "1.4.4", OldLogon::StandIn, Registered::Program, channel::kFree, kUpgradeSucceeded,
       boxes::Succeeded(), true},
      {"TwoParts", "1.4", OldLogon::StandIn, Registered::Program, channel::kUnlockPlease, kUpgradeSucceeded,
       boxes::Succeeded(), true},
      // An installation this upgrade already made: its own PackVer.dat, zeros and all.
      {"OwnPackageVersionFile", test::kPayloadPackVer, OldLogon::StandIn, Registered::Program, channel::kLockPlease,
       kUpgradeSucceeded, boxes::Succeeded(), true},
      {"OnlyTheFirstLineCounts", "1.2.0\r\n9.9.9\r\n", OldLogon::StandIn, Registered::Program, "", kUpgradeSucceeded,
       boxes::Succeeded(), true},
      {"RegisteredPathOf199Characters", "1.2.0", OldLogon::StandIn, Registered::Path199, "", kUpgradeSucceeded,
       boxes::Succeeded(), true},
      // Below the range; a checker's value in the channel stays as it was.
      {"TooOld", "1.0.9", OldLogon::StandIn, Registered::Program, kRunning, kUpgradeRefused, boxes::TooOld("1.0.9"),
       false},
      // Without PackVer.dat the logon program's file version (1.0.0.56) counts.
      {"TooOldByTheLogonProgramsFileVersion", std::nullopt, OldLogon::Built, Registered::Program, "",
       kUpgradeRefused, boxes::TooOld("1.0.56"), false},
      {"TooNewJustAbove", "1.4.5", OldLogon::StandIn, Registered::Program, "", kUpgradeRefused,
       boxes::TooNew("1.4.5"), false},
      {"TooNewMinor", "1.5", OldLogon::StandIn, Registered::Program, kRunning, kUpgradeRefused, boxes::TooNew("1.5"),
       false},
      // Parts compare as numbers: 10 is above 4.
      {"TooNewTwoDigitMinor", "1.10.0", OldLogon::StandIn, Registered::Program, "", kUpgradeRefused,
       boxes::TooNew("1.10.0"), false},
      {"TooNewMajor", "2.0.0", OldLogon::StandIn, Registered::Program, "", kUpgradeRefused, boxes::TooNew("2.0.0"),
       false},
      {"NoInstallation", "1.2.0", OldLogon::StandIn, Registered::Nothing, kRunning, kUpgradeRefused,
       boxes::NoInstallation(), false},
      {"RegisteredPathOf200Characters", "1.2.0", OldLogon::StandIn, Registered::Path200, "", kUpgradeRefused,
       boxes::NoInstallation(), false},
      // Reading an empty PackVer.dat fails before the channel is touched.
      {"EmptyPackageVersionFile", "", OldLogon::StandIn, Registered::Program, kRunning, kUpgradeFailed,
       boxes::Failed(err::Description(err::InputPastEnd)), false},
  };
  return cases;
}

class UpgradeProgram : public ::testing::TestWithParam<UpgradeCase>, protected test::SilentUpgradeSetting {
 protected:
  void SetUp() override { PrepareSetting(); }
  void TearDown() override { ClearChannel(); }

  // The installation before the upgrade: old programs, the logon program and PackVer.dat as
  // the case has them.
  void Install(const UpgradeCase& c) {
    test::WriteFileBytes(Text(install_ / ProgramFile("VelmoranCk")), "old checker");
    test::WriteFileBytes(Text(install_ / ProgramFile("VelmoranAdm")), "old administration program");
    const std::string logon = Text(install_ / ProgramFile("Velmoran"));
    if (c.logon == OldLogon::Built) {
      fs::copy_file(test::BuiltProgramFolder() / ProgramFile("Velmoran"), logon);
    } else {
      test::WriteFileBytes(logon, "old logon program");
    }
    if (c.packVer) test::WriteFileBytes(Text(install_ / kPackageVersionFile), *c.packVer);
  }

  // A program path in the installation folder of exactly `length` characters.
  std::string PathOfLength(std::size_t length) {
    const std::string folder = Text(install_ / "");
    std::string path = folder + "Velmoran";
    if (path.size() + kExtension.size() > length) return {};
    path.append(length - path.size() - kExtension.size(), 'x');
    return path + kExtension;
  }

  void Register(Registered registered) {
    switch (registered) {
      case Registered::Program: appPaths_.Register(Text(install_ / ProgramFile("Velmoran"))); break;
      case Registered::Nothing: appPaths_.Remove(); break;
      case Registered::Path199:
      case Registered::Path200: {
        const std::string path = PathOfLength(registered == Registered::Path199 ? 199 : 200);
        if (path.empty()) GTEST_SKIP() << "the test folder's path is too long";
        appPaths_.Register(path);
        break;
      }
    }
  }

  const std::string kExtension = ".exe";  // App Paths names a Windows program on both builds
};

TEST_P(UpgradeProgram, TellsTheOutcomeAndInstallsOnlyWhenAccepted) {
  const UpgradeCase& c = GetParam();
  Install(c);
  Register(c.registered);
  if (IsSkipped()) return;
  channel_.SetItem(c.channelBefore);
  std::map<std::string, std::string> expected = test::FolderFiles(install_);

  const uint32_t exitCode = runner_.Run();

  EXPECT_EQ(runner_.Boxes(), c.boxes);
  EXPECT_EQ(exitCode, c.exitCode);
  if (c.installs) {
    for (const auto& [name, bytes] : test::PayloadFiles()) expected[name] = bytes;
    expected.try_emplace("Velmoran.cfg", test::ShippedConfiguration());  // none was installed
  }
  EXPECT_THAT(test::Differences(test::FolderFiles(install_), expected), ::testing::IsEmpty())
      << (c.installs ? "the payload replaces its files and adds the configuration" : "nothing is written");
#ifndef _WIN32
  // The programs it installs can be started.
  for (const char* name : {"VelmoranCk", "VelmoranAdm", "Velmoran"}) {
    EXPECT_TRUE(!c.installs ||
                (fs::status(install_ / name).permissions() & fs::perms::owner_exec) != fs::perms::none)
        << name << " is installed without the right to run it";
  }
#endif
  // An accepted run asks the checker to end and, none having run, starts nothing.
  EXPECT_EQ(channel_.Item(), c.installs ? std::string(channel::kShutCk) : c.channelBefore);
  EXPECT_FALSE(test::ProgramFileInUse(install_ / ProgramFile("VelmoranCk")));
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradeProgram, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<UpgradeCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vlm
