// The administrator's check in the administration program, run in this process with a
// scripted terminal, a clock and a pause of the test's own: the wait after wrong
// passwords across runs, and DayPass and DayStop for administrators.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "admin/adm_program.h"
#include "admin/environment.h"
#include "logon/logon_rules.h"
#include "support/test_support.h"
#include "users/users.h"

namespace vlm::adm {
namespace {

class ScriptedTerminal final : public Terminal {
 public:
  void Out(const std::string& text) override { out += text; }
  void Err(const std::string& text) override { err += text; }
  std::optional<std::string> Secret(const std::string& /*prompt*/) override {
    if (answers.empty()) return std::nullopt;
    std::string next = answers.front();
    answers.pop_front();
    return next;
  }
  std::deque<std::string> answers;
  std::string out;
  std::string err;
};

class AdmSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Run({"aggiungi", "mario", "--admin"}, {"segreto-mario", "segreto-mario"}), 0); }

  // One run of the program on this test's store; the waits it made go to waits_.
  int Run(std::vector<std::string> args, std::deque<std::string> answers) {
    args.insert(args.end(), {"--archivio", store_});
    terminal_ = ScriptedTerminal();
    terminal_.answers = std::move(answers);
    Environment env;
    env.terminal = &terminal_;
    env.clock = &clock_;
    env.pause = [this](int32_t ms) { waited_ += ms; };
    waited_ = 0;
    return RunAdministration(args, env);
  }
  int AsMario(std::vector<std::string> args, std::deque<std::string> more = {}) {
    args.insert(args.end(), {"--utente", "mario"});
    more.push_front("segreto-mario");
    return Run(args, more);
  }
  std::unique_ptr<CUsers> Loaded() {
    CUsers::Setup setup;
    setup.storePath = store_;
    auto users = std::make_unique<CUsers>(setup);
    EXPECT_EQ(users->GetData(), 0);
    return users;
  }

  test::TempDir dir_;
  std::string store_ = dir_ / "store.dat";
  ManualClock clock_{MakeDate(2026, 5, 20, 9, 0, 0)};
  ScriptedTerminal terminal_;
  int32_t waited_ = 0;
};

TEST_F(AdmSessionTest, WrongPasswordsInARowMakeTheNextRunsWaitLonger) {
  const struct {
    const char* password;
    int exitCode;
    int32_t waitedMs;  // before the check of this run
  } runs[] = {
      {"no1", 2, 0},    {"no2", 2, 0},    {"no3", 2, 0}, {"no4", 2, 2000},
      {"no5", 2, 4000}, {"segreto-mario", 0, 8000},      {"no6", 2, 0},  // a success starts the count again
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.password);
    EXPECT_EQ(Run({"elenco", "--utente", "mario"}, {r.password}), r.exitCode) << terminal_.err;
    EXPECT_EQ(waited_, r.waitedMs);
  }
  // A wrong name counts as well: the count is of the store, not of a name.
  EXPECT_EQ(Run({"elenco", "--utente", "nessuno"}, {"x"}), 2);
  EXPECT_EQ(Run({"elenco", "--utente", "mario"}, {"x"}), 2);
  EXPECT_EQ(waited_, 0);
  EXPECT_EQ(Run({"elenco", "--utente", "mario"}, {"x"}), 2);
  EXPECT_EQ(waited_, 2000);
  EXPECT_NE(terminal_.err.find("Troppe password errate di seguito: attesa di 2 secondi."), std::string::npos)
      << terminal_.err;
}

TEST_F(AdmSessionTest, AnExpiredAdministratorPasswordMustBeReplacedFirst) {
  clock_.AdvanceSeconds(91 * 86400.0);  // the default DayPass is 90
  EXPECT_EQ(AsMario({"elenco"}), 2);
  EXPECT_NE(terminal_.err.find("La password dell'amministratore mario \xE8 scaduta"), std::string::npos)
      << terminal_.err;
  EXPECT_EQ(AsMario({"password", "luigi"}, {"nuova-di-luigi", "nuova-di-luigi"}), 2);
  ASSERT_EQ(AsMario({"password", "mario"}, {"nuova-di-mario", "nuova-di-mario"}), 0) << terminal_.err;
  EXPECT_EQ(Run({"elenco", "--utente", "mario"}, {"nuova-di-mario"}), 0) << terminal_.err;
}

TEST_F(AdmSessionTest, AnAdministratorUnusedBeyondDayStopIsShutOutUnlessTheLastActiveOne) {
  ASSERT_EQ(AsMario({"aggiungi", "luigi", "--admin"}, {"segreto-luigi", "segreto-luigi"}), 0);
  clock_.AdvanceSeconds(181 * 86400.0);  // beyond the default DayStop of 180 (and DayPass)
  {
    auto users = Loaded();
    users->Index(1);
    users->LastPass(clock_.Now());  // only inactivity is at stake here
    ASSERT_EQ(users->SaveData(), 0);
  }
  EXPECT_EQ(AsMario({"elenco"}), 2);
  EXPECT_NE(terminal_.err.find("non accede da pi\xF9 di 180 giorni"), std::string::npos) << terminal_.err;
  {
    auto users = Loaded();
    users->Index(2);
    users->Stato(CStatusUser::Sospeso());
    ASSERT_EQ(users->SaveData(), 0);
  }
  EXPECT_EQ(AsMario({"elenco"}), 0) << terminal_.err;
  EXPECT_NE(terminal_.err.find("ultimo amministratore attivo"), std::string::npos) << terminal_.err;
}

TEST_F(AdmSessionTest, APasswordSetByAnAdministratorIsReplacedAtTheNextLogon) {
  ASSERT_EQ(AsMario({"aggiungi", "luigi"}, {"primo-luigi", "primo-luigi"}), 0);
  ASSERT_EQ(AsMario({"password", "luigi"}, {"reset-luigi", "reset-luigi"}), 0);
  auto users = Loaded();
  EXPECT_EQ(logon::CheckLogon(*users, "luigi", "reset-luigi", clock_.Now()).verdict, logon::Verdict::PasswordExpired);
  EXPECT_EQ(logon::CheckLogon(*users, "mario", "segreto-mario", clock_.Now()).verdict, logon::Verdict::Granted);
}

}  // namespace
}  // namespace vlm::adm
