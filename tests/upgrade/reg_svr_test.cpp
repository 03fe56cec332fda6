/*
 * Tests CRegSvr by pointing it at a helper tool found through HelperPath, while the fixture sets
 * VLM_REGSVR_OUT to a fresh temporary folder. Each check reads back the file named after the
 * returned pid in that folder: its first line is the pid, and the other lines are the arguments
 * the tool received. Notices from the callback go into notices_. Every case where a tool exists
 * expects no notice. Without a tool path on non-Windows systems, a call starts nothing, returns 0
 * and leaves one notice.
 */
#include "upgrade/reg_svr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app_error.h"
#include "platform/process.h"
#include "platform/registration_tool.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace vlm {
namespace {

// The report of the stand-in tool started as process `pid`: its id, then its arguments;
// empty when it did not appear in time.
std::vector<std::string> ReportOf(const std::string& folder, int32_t pid) {
  // A report is found only if the returned id is the started process's real pid. Any other value
  // leaves the file missing, and the wait ends with an empty vector.
  const std::string path = folder + "/" + std::to_string(pid) + ".txt";
  // The poll allows up to 30000 ms for the started tool to write its report.
  if (!test::Eventually([&] { return test::PathExists(path); }, 30000)) return {};
  return test::SplitLines(test::ReadFileBytes(path), "\n");
}

class RegSvrTest : public ::testing::Test {
 protected:
  test::TempDir reports_;
  // Members are built in declaration order, so the report folder exists before the environment
  // variable names it, and both exist before fake_ starts any tool.
  test::ScopedEnv out_{"VLM_REGSVR_OUT", reports_.Path()};
  std::vector<std::string> notices_;
  CRegSvr fake_{test::HelperPath("vlm_regsvr_fake"), [this](const std::string& n) { notices_.push_back(n); }};
};

struct StartCase {
  bool unregister;
  std::string name;
  std::vector<std::string> expectedArgs;
};

TEST_F(RegSvrTest, TheToolGetsItsSwitchesAndTheNameAsOneArgument) {
  // The names cover a path with spaces, a plain name, leading, trailing and doubled spaces, and a
  // trailing backslash. Each must arrive as one unchanged argument after /s. For unregistering, /u
  // comes before /s.
  const StartCase cases[] = {
      {false, R"(C:\Programmi\Velmoran\Vlm Grid.ocx)", {"/s", R"(C:\Programmi\Velmoran\Vlm Grid.ocx)"}},
      {true, R"(C:\Programmi\Velmoran\Vlm Grid.ocx)", {"/u", "/s", R"(C:\Programmi\Velmoran\Vlm Grid.ocx)"}},
      {false, "vlmctl.dll", {"/s", "vlmctl.dll"}},
      {true, " due  spazi .dll", {"/u", "/s", " due  spazi .dll"}},
      {false, R"(C:\cartella con spazi\)", {"/s", R"(C:\cartella con spazi\)"}},
  };
  for (const StartCase& c : cases) {
    const int32_t pid = c.unregister ? fake_.UnRegSvr(c.name) : fake_.RegSvr(c.name);
    ASSERT_GT(pid, 0) << c.name;
    const std::vector<std::string> report = ReportOf(reports_.Path(), pid);
    ASSERT_FALSE(report.empty()) << "the tool started for " << c.name << " left no report";
    // The returned id is the started process's own.
    EXPECT_EQ(report.front(), std::to_string(pid));
    // Dropping the pid line leaves exactly the argument list, in order.
    EXPECT_EQ(std::vector<std::string>(report.begin() + 1, report.end()), c.expectedArgs) << c.name;
  }
  EXPECT_TRUE(notices_.empty());
}

TEST_F(RegSvrTest, TwoCallsInARowStartTwoProcesses) {
  const int32_t first = fake_.RegSvr("uno.dll");
  const int32_t second = fake_.UnRegSvr("due.dll");
  // Different ids show that each call started its own process. The last report line is the name
  // that call passed.
  EXPECT_NE(first, second);
  EXPECT_EQ(ReportOf(reports_.Path(), first).back(), "uno.dll");
  EXPECT_EQ(ReportOf(reports_.Path(), second).back(), "due.dll");
}

TEST_F(RegSvrTest, AToolThatCannotStartRaisesThePlatformsError) {
  // The path points into the empty report folder, so no such file exists there and the tool cannot
  // start.
  const CRegSvr missing(reports_ / "no-such-tool.exe", [this](const std::string& n) { notices_.push_back(n); });
  for (const bool unregister : {false, true}) {
    try {
      (void)(unregister ? missing.UnRegSvr("x.dll") : missing.RegSvr("x.dll"));
      ADD_FAILURE() << "no error raised";
    } catch (const AppError& e) {
      EXPECT_NE(e.Number(), 0);
      EXPECT_EQ(e.Source(), "CRegSvr");
      // The description must name the missing tool's path, so the failed start can be traced to
      // its file.
      EXPECT_NE(e.Description().find("no-such-tool.exe"), std::string::npos) << e.Description();
    }
  }
  EXPECT_TRUE(notices_.empty());
}

#ifdef _WIN32
// The system's own tool, by full path; a file it cannot register is its own business.
TEST_F(RegSvrTest, TheSystemToolStartsSilentlyForAMissingFile) {
  // A default-built CRegSvr uses the system tool. Only a positive pid is checked, not whether
  // registering the missing file succeeds.
  const CRegSvr system;
  EXPECT_GT(system.RegSvr(reports_ / "manca questo.dll"), 0);
  EXPECT_NE(platform::RegistrationToolPath().find("regsvr32.exe"), std::string::npos);
}
#else
TEST_F(RegSvrTest, WithoutARegistrationToolNothingStartsAndANoticeSaysSo) {
  // The test depends on the registration tool path being empty on this system.
  ASSERT_EQ(platform::RegistrationToolPath(), "");
  const CRegSvr none(platform::RegistrationToolPath(), [this](const std::string& n) { notices_.push_back(n); });
  // A return of 0 means no process started. Each call adds its own notice naming the file, worded
  // differently for registering and unregistering.
  EXPECT_EQ(none.RegSvr("/opt/velmoran/Vlm Grid.ocx"), 0);
  EXPECT_EQ(none.UnRegSvr("vlmctl.dll"), 0);
  EXPECT_EQ(notices_,
            (std::vector<std::string>{
                "Registrazione dei componenti non disponibile su questo sistema: /opt/velmoran/Vlm Grid.ocx non "
                "\xE8 stato registrato.",
                "Registrazione dei componenti non disponibile su questo sistema: la registrazione di vlmctl.dll non "
                "\xE8 stata annullata."}));
}
#endif

}  // namespace
}  // namespace vlm
