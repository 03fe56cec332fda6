// The administration program run in this process with a scripted terminal, a clock and a
// pause of the test's own: the administrator's check (the wait after wrong passwords
// across runs, DayPass and DayStop for administrators), the session, the guards and the
// listing's texts.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "admin/adm_program.h"
#include "admin/environment.h"
#include "logon/logon_rules.h"
#include "support/test_support.h"
#include "users/last_login.h"
#include "users/users.h"

namespace vlm::adm {
namespace {

class ScriptedTerminal final : public Terminal {
 public:
  void Out(const std::string& text) override { out += text; }
  // The check is for a leading match: rfind with position 0 is 0 only when the text starts with
  // the warning. So only that warning is dropped, and err holds just the program's own messages.
  void Err(const std::string& text) override {
    // These runs have no command channel, and say so at every change.
    if (text.rfind("Attenzione: il canale dei comandi non \xE8 disponibile", 0) != 0) err += text;
  }
  std::optional<std::string> Secret(const std::string& prompt) override {
    secretPrompts.push_back(prompt);
    // An empty queue is answered with nullopt, like input that has ended. Tests that queue fewer
    // passwords than the program asks for rely on this.
    if (answers.empty()) return std::nullopt;
    std::string next = answers.front();
    answers.pop_front();
    return next;
  }
  bool Interactive() override { return interactive; }
  Typed Line(const std::string& prompt, int32_t timeoutMs) override {
    out += prompt;
    timeouts.push_back(timeoutMs);
    // With no lines left, the reply is Idle when idleAtEnd is set, which lets a session reach its
    // idle timeout, and Ended otherwise.
    if (lines.empty()) return {idleAtEnd ? Answer::Idle : Answer::Ended, {}};
    Typed typed{Answer::Line, lines.front()};
    lines.pop_front();
    // The typed line is echoed after its prompt, as a terminal shows it. This is why expectations
    // such as "VelmoranAdm> esci\n" can match out.
    out += typed.text + "\n";
    return typed;
  }
  std::deque<std::string> answers;  // passwords
  std::deque<std::string> lines;    // lines typed with echo
  bool interactive = false;
  bool idleAtEnd = false;
  std::vector<std::string> secretPrompts;
  std::vector<int32_t> timeouts;
  std::string out;
  std::string err;
};

class AdmSessionTest : public ::testing::Test {
 protected:
  // Every test starts with mario as an administrator. On the fresh store no --utente is given, and
  // the two answers are the new password and its repetition.
  void SetUp() override { ASSERT_EQ(Run({"aggiungi", "mario", "--admin"}, {"segreto-mario", "segreto-mario"}), 0); }

  // One run of the program on this test's store; the waits it made go to waits_.
  int Run(std::vector<std::string> args, std::deque<std::string> answers, std::deque<std::string> lines = {},
          bool idleAtEnd = false) {
    // Every run gets the same --archivio store_, so state kept in the store carries over from one
    // run to the next within a test, including the count of wrong passwords.
    args.insert(args.end(), {"--archivio", store_});
    // A fresh terminal for each run makes out, err, secretPrompts and timeouts describe this run
    // alone.
    terminal_ = ScriptedTerminal();
    terminal_.answers = std::move(answers);
    // A run given only passwords is not interactive and behaves as a script does; queued lines or
    // idleAtEnd make it a session.
    terminal_.interactive = !lines.empty() || idleAtEnd;
    terminal_.lines = std::move(lines);
    terminal_.idleAtEnd = idleAtEnd;
    Environment env;
    env.terminal = &terminal_;
    env.clock = &clock_;
    // The pause only adds up the milliseconds and never sleeps. waited_ is reset just before the
    // run, so after Run it holds that run's waits.
    env.pause = [this](int32_t ms) { waited_ += ms; };
    waited_ = 0;
    return RunAdministration(args, env);
  }
  // AsMario: mario's password is put in front of `more`, so the remaining answers are read after
  // the administrator check, for example as a new password and its repetition.
  int AsMario(std::vector<std::string> args, std::deque<std::string> more = {}) {
    args.insert(args.end(), {"--utente", "mario"});
    more.push_front("segreto-mario");
    return Run(args, more);
  }
  // Loaded: Reads the store directly, outside the program, so a test can look at records or change
  // them between runs. A GetData result of 0 is expected.
  std::unique_ptr<CUsers> Loaded() {
    CUsers::Setup setup;
    setup.storePath = store_;
    auto users = std::make_unique<CUsers>(setup);
    EXPECT_EQ(users->GetData(), 0);
    return users;
  }

  test::TempDir dir_;
  std::string store_ = dir_ / "store.dat";
  // Every test starts at 2026-05-20 09:00:00 and moves time forward only through AdvanceSeconds.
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
  // After the reset, "no6" is the first failure and "nessuno" the second. This run is the third,
  // so it still waits 0, and the next one, the fourth, waits 2000 ms.
  EXPECT_EQ(Run({"elenco", "--utente", "mario"}, {"x"}), 2);
  EXPECT_EQ(waited_, 0);
  EXPECT_EQ(Run({"elenco", "--utente", "mario"}, {"x"}), 2);
  EXPECT_EQ(waited_, 2000);
  // The 2000 ms wait is reported in seconds.
  EXPECT_NE(terminal_.err.find("Troppe password errate di seguito: attesa di 2 secondi."), std::string::npos)
      << terminal_.err;
}

TEST_F(AdmSessionTest, AnExpiredAdministratorPasswordMustBeReplacedFirst) {
  // 91 days is one day past the 90-day default, counted from when mario's password was set in
  // SetUp.
  clock_.AdvanceSeconds(91 * 86400.0);  // the default DayPass is 90
  EXPECT_EQ(AsMario({"elenco"}), 2);
  EXPECT_NE(terminal_.err.find("La password dell'amministratore mario \xE8 scaduta"), std::string::npos)
      << terminal_.err;
  // While his own password is expired, mario's password command for another name fails with exit
  // code 2, like any other command.
  EXPECT_EQ(AsMario({"password", "luigi"}, {"nuova-di-luigi", "nuova-di-luigi"}), 2);
  // Replacing his own password is allowed and ends the expiry: the next run authenticates with the
  // new password and exits 0.
  ASSERT_EQ(AsMario({"password", "mario"}, {"nuova-di-mario", "nuova-di-mario"}), 0) << terminal_.err;
  EXPECT_EQ(Run({"elenco", "--utente", "mario"}, {"nuova-di-mario"}), 0) << terminal_.err;
}

TEST_F(AdmSessionTest, AnAdministratorUnusedBeyondDayStopIsShutOutUnlessTheLastActiveOne) {
  ASSERT_EQ(AsMario({"aggiungi", "luigi", "--admin"}, {"segreto-luigi", "segreto-luigi"}), 0);
  clock_.AdvanceSeconds(181 * 86400.0);  // beyond the default DayStop of 180 (and DayPass)
  {
    auto users = Loaded();
    // Index 1 is taken as mario's record, since he was added first in SetUp. Setting his LastPass
    // to now keeps the password from expiring, so only the days without a logon can shut him out.
    users->Index(1);
    users->LastPass(clock_.Now());  // only inactivity is at stake here
    ASSERT_EQ(users->SaveData(), 0);
  }
  // luigi is still an active administrator, so mario's 181 days without a logon refuse him with
  // exit code 2.
  EXPECT_EQ(AsMario({"elenco"}), 2);
  EXPECT_NE(terminal_.err.find("non accede da pi\xF9 di 180 giorni"), std::string::npos) << terminal_.err;
  {
    auto users = Loaded();
    users->Index(2);
    // With luigi, at index 2, suspended, mario is the last active administrator. He is then let in
    // (exit 0), with a warning on standard error.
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
  // A password set by an administrator is reported as PasswordExpired at luigi's next logon,
  // although it was just set. mario's own password still gives Granted.
  EXPECT_EQ(logon::CheckLogon(*users, "luigi", "reset-luigi", clock_.Now()).verdict, logon::Verdict::PasswordExpired);
  EXPECT_EQ(logon::CheckLogon(*users, "mario", "segreto-mario", clock_.Now()).verdict, logon::Verdict::Granted);
}

TEST_F(AdmSessionTest, ASessionAuthenticatesOnceThenTakesCommandsUntilEsci) {
  // No --utente is given, so the first typed line, "mario", answers the "Amministratore:" prompt.
  // The blank line only brings back the prompt. "elimina mario" fails, but the session goes on.
  ASSERT_EQ(Run({}, {"segreto-mario", "luigi-pass-1", "luigi-pass-1"},
                {"mario", "aggiungi luigi", "", "elenco --tsv", "sospendi luigi", "elimina mario", "riattiva luigi",
                 "esci", "never read"}),
            0)
      << terminal_.err;
  EXPECT_EQ(terminal_.secretPrompts,
            (std::vector<std::string>{"Password di mario: ", "Nuova password di luigi: ", "Ripetere la nuova password: "}));
  // "esci" ends the session, so the line after it is never read.
  EXPECT_EQ(terminal_.lines, std::deque<std::string>{"never read"});
  const std::string out = terminal_.out;
  for (const char* expected :
       {"Amministratore: mario\nAmministratore mario autenticato. Comandi: aiuto; per finire: esci.\nVelmoranAdm> ",
        "VelmoranAdm> aggiungi luigi\nUtente luigi aggiunto (Utente).\nVelmoranAdm> \nVelmoranAdm> elenco --tsv\nnome\t",
        "VelmoranAdm> sospendi luigi\nUtente luigi sospeso.\n", "VelmoranAdm> riattiva luigi\nUtente luigi riattivato.\n",
        "VelmoranAdm> esci\nSessione chiusa.\n"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n---\n" << out;
  }
  EXPECT_EQ(terminal_.err,
            "Un amministratore non pu\xF2 eliminare il proprio account: lo faccia un altro amministratore.\n"
            "(codice di uscita 4)\n");
  // Eight lines are read: the name, six commands with the blank one among them, and "esci". Each
  // is read with the session's idle timeout.
  EXPECT_EQ(terminal_.timeouts, std::vector<int32_t>(8, kSessionIdleMs));
}

TEST_F(AdmSessionTest, ASessionEndsAfterAWhileWithoutInputAndRefusesAnotherAdministrator) {
  // After the one command, the terminal answers Idle, and the session closes with exit code 0. The
  // command itself is refused with code 1, because --utente is not allowed inside a session.
  ASSERT_EQ(Run({"--utente", "mario"}, {"segreto-mario"}, {"elenco --utente luigi"}, true), 0);
  EXPECT_NE(terminal_.out.find("\nSessione chiusa dopo 5 minuti senza comandi.\n"), std::string::npos)
      << terminal_.out;
  EXPECT_EQ(terminal_.err,
            "In questa sessione l'amministratore \xE8 gi\xE0 mario: --utente non serve.\n(codice di uscita 1)\n");

  // A wrong password opens no session; a script without a command gets the usage.
  EXPECT_EQ(Run({"--utente", "mario"}, {"sbagliata"}, {"elenco"}), 2);
  // A wrong password ends the run with code 2 before any line is read, so the queued command is
  // still there.
  EXPECT_EQ(terminal_.lines.size(), 1U) << "no command is read";
  // No command, no lines and no passwords make a non-interactive run with nothing to do, which
  // gets the usage text and code 1.
  EXPECT_EQ(Run({}, {}), 1);
  EXPECT_NE(terminal_.err.find("Uso: VelmoranAdm"), std::string::npos);
}

TEST_F(AdmSessionTest, GuardsRefuseWithTheirOwnMessages) {
  ASSERT_EQ(AsMario({"aggiungi", "luigi"}, {"luigi-pass-1", "luigi-pass-1"}), 0) << terminal_.err;
  ASSERT_EQ(AsMario({"aggiungi", "anna", "--admin"}, {"anna-pass-1", "anna-pass-1"}), 0) << terminal_.err;
  const struct {
    std::vector<std::string> args;
    std::deque<std::string> more;  // after mario's password
    int exitCode;
    std::string message;  // standard error, or the start of standard output on success
  } steps[] = {
      {{"elimina", "mario"}, {}, 4, "Un amministratore non pu\xF2 eliminare il proprio account: lo faccia un altro amministratore.\n"},
      {{"sospendi", "mario"}, {}, 4, "Un amministratore non pu\xF2 sospendere il proprio account: lo faccia un altro amministratore.\n"},
      {{"svuota-storico"}, {}, 1, "Manca il nome dell'utente (oppure --tutti --conferma per lo storico di tutti gli utenti).\n"},
      {{"svuota-storico", "--tutti"}, {}, 1, "Svuotare lo storico di tutti gli utenti fa accettare di nuovo ogni password gi\xE0 usata: ripetere con --tutti --conferma.\n"},
      {{"svuota-storico", "luigi"}, {}, 0, "Storico delle password di luigi svuotato (1 voce).\n"},
      {{"log", "pulisci", "--giorni", "3"}, {}, 1, "Rimuovere i log di meno di 7 giorni fa (qui 3) richiede --conferma.\n"},
      {{"aggiungi", "Luigi"}, {}, 4, "Esiste gi\xE0 l'utente luigi: i nomi che differiscono solo per maiuscole e minuscole non sono ammessi.\n"},
      {{"aggiungi", "Lukasz \x1A"}, {}, 4, "Il nome dell'utente contiene caratteri che non esistono in Windows-1252: si possono usare lettere latine (anche accentate), cifre, spazi e segni comuni.\n"},
      {{"aggiungi", "a\tb"}, {}, 4, "Il nome dell'utente non pu\xF2 contenere caratteri di controllo.\n"},
      {{"elimina", "luigi"}, {}, 0, "Utente luigi eliminato.\n"},
      {{"riattiva", "luigi"}, {}, 4, "L'utente luigi \xE8 eliminato: ricrearlo con VelmoranAdm aggiungi luigi, oppure toglierlo dall'archivio con VelmoranAdm purga luigi.\n"},
      {{"password", "luigi"}, {}, 4, "L'utente luigi \xE8 eliminato: ricrearlo con VelmoranAdm aggiungi luigi, oppure toglierlo dall'archivio con VelmoranAdm purga luigi.\n"},
      {{"aggiungi", "luigi"}, {"luigi-pass-2", "luigi-pass-2"}, 0, "Utente luigi ricreato (Utente).\n"},
      {{"purga", "luigi"}, {}, 4, "L'utente luigi non \xE8 eliminato: si toglie dall'archivio solo un utente eliminato (VelmoranAdm elimina luigi).\n"},
      {{"elimina", "luigi"}, {}, 0, "Utente luigi eliminato.\n"},
      {{"purga", "luigi"}, {}, 0, "Utente eliminato luigi tolto dall'archivio, con il suo storico delle password.\n"},
      {{"purga", "luigi"}, {}, 4, "Utente non trovato: luigi\n"},
      {{"modifica", "anna", "--privilegio", "utente"}, {}, 0, "Utente anna modificato.\n"},
      {{"modifica", "mario", "--privilegio", "utente"}, {}, 4, "Operazione rifiutata: non resterebbe nessun amministratore attivo. Nulla \xE8 cambiato.\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    // Every step runs as mario on the same store, so each step sees the changes of the ones before
    // it. For example, luigi is deleted, recreated, deleted again and then purged.
    EXPECT_EQ(AsMario(step.args, step.more), step.exitCode);
    if (step.exitCode == 0) {
      EXPECT_EQ(terminal_.out, step.message);
    } else {
      // On failure only the start of err is compared, since the program may write more after the
      // message. Nothing may reach standard output.
      EXPECT_EQ(terminal_.err.substr(0, step.message.size()), step.message);
      EXPECT_EQ(terminal_.out, "");
    }
  }
  auto users = Loaded();
  // Only mario and anna remain: the purge removed luigi's record.
  EXPECT_EQ(users->Count(), 2) << "luigi's records are gone";
}

TEST_F(AdmSessionTest, TheAdministratorIsCheckedBeforeANewPasswordIsAskedAndAMistypedOneIsAskedAgain) {
  // The wrong administrator password stops the run before any new password is asked. Only mario's
  // prompt appears, and luigi's two answers are never read.
  EXPECT_EQ(Run({"aggiungi", "luigi", "--utente", "mario"}, {"sbagliata", "luigi-pass-1", "luigi-pass-1"}), 2);
  EXPECT_EQ(terminal_.secretPrompts, std::vector<std::string>{"Password di mario: "});

  // Three attempts: "corta" is too short, the second pair does not match, and the third pair is
  // accepted. Each refusal is followed by "Riprovare".
  EXPECT_EQ(AsMario({"aggiungi", "luigi"}, {"corta", "corta", "luigi-pass-1", "luigi-pass-X", "luigi-pass-1",
                                           "luigi-pass-1"}),
            0);
  EXPECT_EQ(terminal_.err,
            "La password deve avere almeno 8 caratteri. Riprovare.\nLe due password non coincidono. Riprovare.\n");
  // luigi-pass-1 is in luigi's history, the next pair does not match, and "corta" is too short.
  // After three failed attempts the run ends with code 4 and the store is left unchanged.
  EXPECT_EQ(AsMario({"password", "luigi"}, {"luigi-pass-1", "luigi-pass-1", "x", "y", "corta", "corta"}), 4);
  EXPECT_EQ(terminal_.err,
            "La password scelta \xE8 gi\xE0 stata usata da luigi: sceglierne un'altra. Riprovare.\n"
            "Le due password non coincidono. Riprovare.\n"
            "La password deve avere almeno 8 caratteri. Tre tentativi non riusciti: nulla \xE8 cambiato.\n");
  // Only one pair is queued. The second attempt finds the queue empty (Secret gives nullopt), so
  // the run stops there with code 4 instead of asking a third time.
  EXPECT_EQ(AsMario({"password", "luigi"}, {"corta", "corta"}), 4);
  EXPECT_EQ(terminal_.err, "La password deve avere almeno 8 caratteri. Riprovare.\n"
                           "La password deve avere almeno 8 caratteri. Nulla \xE8 cambiato.\n");
}

TEST_F(AdmSessionTest, TheListingShowsRealLogonsExpiryDatesAndForcedChanges) {
  ASSERT_EQ(AsMario({"aggiungi", "luigi"}, {"luigi-pass-1", "luigi-pass-1"}), 0);
  // A validity of 0 days shows up as "senza scadenza" with an empty expiry in the TSV. An
  // inactivity limit of 1 is shown as "1 giorno".
  ASSERT_EQ(AsMario({"aggiungi", "anna", "--giorni-password", "0", "--giorni-inattivita", "1"},
                    {"anna-pass-1", "anna-pass-1"}),
            0);
  ASSERT_EQ(AsMario({"aggiungi", "carla"}, {"carla-pass-1", "carla-pass-1"}), 0);
  {
    // anna logs on the next morning; carla too, then is suspended and reactivated.
    auto users = Loaded();
    users->Index(users->FindUser("anna", false));
    users->LastLogin(LogonStamp(MakeDate(2026, 5, 21, 8, 15, 0)));
    users->Index(users->FindUser("carla", false));
    users->LastLogin(LogonStamp(MakeDate(2026, 5, 21, 8, 20, 12)));
    ASSERT_EQ(users->SaveData(), 0);
  }
  // 2 days and 45 seconds after the start, the clock reads 2026-05-22 09:00:45.
  clock_.AdvanceSeconds(2 * 86400.0 + 45);  // 2026-05-22 09:00:45
  ASSERT_EQ(AsMario({"sospendi", "carla"}), 0);
  ASSERT_EQ(AsMario({"riattiva", "carla"}), 0);
  ASSERT_EQ(AsMario({"elenco", "--tsv"}), 0) << terminal_.err;
  // mario's expiry is his last change plus 90 days: 2026-05-20 09:00 becomes 2026-08-19 09:00.
  // luigi and carla have a last change of 2024-05-20 and cambio_richiesto 1. anna's empty expiry
  // follows from her 0-day validity.
  EXPECT_EQ(terminal_.out,
            "nome\tprivilegio\tstato\tgiorni_password\tgiorni_inattivita\tultimo_accesso\tultimo_cambio_password\t"
            "scadenza_password\tcambio_richiesto\n"
            "mario\tAmministratore\tAttivo\t90\t180\t\t2026-05-20 09:00:00\t2026-08-19 09:00:00\t0\n"
            "luigi\tUtente\tAttivo\t90\t180\t\t2024-05-20 09:00:00\t2024-08-19 09:00:00\t1\n"
            "anna\tUtente\tAttivo\t0\t1\t2026-05-21 08:15:01\t2024-05-20 09:00:00\t\t0\n"
            "carla\tUtente\tAttivo\t90\t180\t\t2024-05-20 09:00:00\t2024-08-19 09:00:00\t1\n");
  ASSERT_EQ(AsMario({"elenco"}), 0);
  const std::vector<std::string> rows = test::SplitLines(terminal_.out, "\n");
  // A header row and one row for each of the four users.
  ASSERT_EQ(rows.size(), 5U) << terminal_.out;
  // Splits a row of the plain listing on runs of two or more spaces. Single spaces inside a cell,
  // as in "90 giorni", stay within that cell.
  const auto cellsOf = [](const std::string& row) {
    std::vector<std::string> cells;
    for (size_t at = 0; at < row.size();) {
      const size_t gap = row.find("  ", at);
      cells.push_back(row.substr(at, gap == std::string::npos ? std::string::npos : gap - at));
      if (gap == std::string::npos) break;
      at = row.find_first_not_of(' ', gap);
    }
    return cells;
  };
  EXPECT_EQ(cellsOf(rows[0]), (std::vector<std::string>{"Nome", "Privilegio", "Stato", "Validit\xE0 password",
                                                        "Inattivit\xE0", "Ultimo accesso", "Scadenza password"}));
  EXPECT_EQ(cellsOf(rows[1]), (std::vector<std::string>{"mario", "Amministratore", "Attivo", "90 giorni", "180 giorni",
                                                        "mai", FormatGeneralDate(MakeDate(2026, 8, 19, 9, 0, 0))}));
  EXPECT_EQ(cellsOf(rows[2]), (std::vector<std::string>{"luigi", "Utente", "Attivo", "90 giorni", "180 giorni", "mai",
                                                        "cambio richiesto al prossimo accesso"}));
  EXPECT_EQ(cellsOf(rows[3]),
            (std::vector<std::string>{"anna", "Utente", "Attivo", "senza scadenza", "1 giorno",
                                      FormatGeneralDate(MakeDate(2026, 5, 21, 8, 15, 1)), "mai"}));
  // In the plain listing carla's last access reads "prima del" followed by a time. In the TSV the
  // same field is empty.
  EXPECT_EQ(cellsOf(rows[4]), (std::vector<std::string>{"carla", "Utente", "Attivo", "90 giorni", "180 giorni",
                                                        "prima del " + FormatGeneralDate(MakeDate(2026, 5, 22, 9, 0, 30)),
                                                        "cambio richiesto al prossimo accesso"}));
}

}  // namespace
}  // namespace vlm::adm
