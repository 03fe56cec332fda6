// The administration program end to end: the built program run as a separate process
// with its input fed and its outputs and exit code checked, on a store, a log folder,
// settings and auto-start entries of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/adm_program_fixture.h"
#include "checker/mopt.h"
#include "common/ansi.h"
#include "common/channel.h"
#include "common/mapped_file.h"
#include "common/registry.h"
#include "log/crypt_log.h"
#include "platform/process.h"
#include "support/scoped_env.h"
#include "support/test_support.h"
#include "users/users.h"

namespace vlm {
namespace {

using test::AdmProgramTest;
using test::AdmRun;
using test::kAdmin;
using test::kAdminPass;
using test::Lines;
using test::PathExists;
using test::ReadFileBytes;
using test::Shown;
using test::WriteFileBytes;

// Each help form must exit 0 with the usage text on standard output. These runs go through
// test::RunAdm directly, so no store or log folder option is appended and the arguments are
// exactly the ones listed.
TEST_F(AdmProgramTest, UsageAndUnknownCommands) {
  for (const char* asked : {"aiuto", "--help", "-h"}) {
    const AdmRun help = test::RunAdm(dir_, {asked});
    EXPECT_EQ(help.exitCode, 0) << asked;
    EXPECT_NE(help.out.find("Uso: VelmoranAdm"), std::string::npos) << asked;
  }
  // Asking for help after a command's own arguments still counts as help: exit 0, with no
  // credentials and with an account that does not exist.
  EXPECT_EQ(test::RunAdm(dir_, {"elimina", "luigi", "--help"}).exitCode, 0);

  // Each case is a usage mistake. It must exit 1, print the quoted message on standard error and
  // print nothing on standard output, even the run with no arguments at all.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "Uso: VelmoranAdm"},
      {{"ballare"}, "Comando sconosciuto: ballare"},
      {{"elenco", "--colori"}, "Opzione sconosciuta: --colori"},
      {{"aggiungi"}, "Manca il nome dell'utente."},
      {{"aggiungi", "a", "b"}, "Troppi argomenti: b"},
      {{"log", "pulisci", "3"}, "Il numero 3 va dato con la sua opzione, per esempio --giorni 3."},
      {{"log", "copia", "2004-10-29"}, "Manca il file in cui copiare il log."},
      {{"elenco"}, "Manca --utente"},
      {{"svuota-storico"}, "Manca il nome dell'utente (oppure --tutti --conferma"},
      {{"svuota-storico", "--tutti"}, "ripetere con --tutti --conferma."},
      {{"log", "pulisci", "--giorni", "6"}, "Rimuovere i log di meno di 7 giorni fa (qui 6) richiede --conferma."},
      {{"elenco", "--utente"}, "Manca il valore dell'opzione --utente"},
      {{"aggiungi", "a", "--giorni-password", "molti"}, "--giorni-password vuole un numero intero"},
      {{"sospendi", "a", "--admin"}, "L'opzione --admin non vale per questo comando"},
      {{"modifica", "a", "--privilegio", "capo"}, "--privilegio vuole amministratore oppure utente"},
      {{"log", "copia", "29/10/2004", "x.txt"}, "Giorno non valido"},
      {{"distruggi-archivio"}, "--conferma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const AdmRun run = test::RunAdm(dir_, c.args);
    EXPECT_EQ(run.exitCode, 1);
    // Messages can hold ANSI bytes, so Shown turns the expected text into what the program prints:
    // UTF-8 on POSIX, the same bytes on Windows.
    EXPECT_NE(run.err.find(Shown(c.message)), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// With no store file yet, listing fails with 5. A first account that is not an administrator is
// refused with 4 and leaves no file behind. Only a first administrator, given with no credentials,
// creates the store.
TEST_F(AdmProgramTest, TheFirstAdministratorStartsAStoreThatDoesNotExistYet) {
  const AdmRun listing = AsAdmin({"elenco"});
  EXPECT_EQ(listing.exitCode, 5);
  EXPECT_NE(listing.err.find("non esiste"), std::string::npos) << listing.err;

  const AdmRun plainUser = Run({"aggiungi", "luigi"}, Lines({"password1", "password1"}));
  EXPECT_EQ(plainUser.exitCode, 4);
  EXPECT_NE(plainUser.err.find("--admin"), std::string::npos);
  EXPECT_FALSE(PathExists(Store()));

  // Lines gives the password and its confirmation as two input lines, each ending in a newline.
  const AdmRun first = Run({"aggiungi", kAdmin, "--admin"}, Lines({kAdminPass, kAdminPass}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("Archivio utenti creato"), std::string::npos);

  // From now on a change needs the administrator: without one it is a usage mistake.
  const AdmRun noCredentials = Run({"aggiungi", "anna", "--admin"}, Lines({"password1", "password1"}));
  // The same unauthenticated add that created the store is now a usage mistake, exit 1, because
  // the store exists.
  EXPECT_EQ(noCredentials.exitCode, 1);
  EXPECT_NE(noCredentials.err.find("Manca --utente"), std::string::npos);

  // LoadStore reads the file through CUsers as another program would, so the checks below see what
  // was actually saved.
  auto users = LoadStore();
  ASSERT_EQ(users->Count(), 1);
  // Count() is 1 and the only account is selected with Index(1), so records are numbered from 1
  // here.
  users->Index(1);
  EXPECT_EQ(users->User(), kAdmin);
  EXPECT_EQ(users->Priv(), priv::Amministratore);
  EXPECT_EQ(users->Stato(), CStatusUser::Attivo());
  EXPECT_TRUE(users->CheckPass(kAdminPass));
  EXPECT_NE(users->Pass(), kAdminPass) << "the password is not kept in the clear";
}

TEST_F(AdmProgramTest, AddingUsersAndListingThem) {
  CreateFirstAdministrator();
  // The literal is split so that the hex escape stops after two digits. Without the split, the
  // following 1234 would be read as part of the escape.
  const std::string accented = "citt\xE0" "1234";
  // Both lines go through Shown, so on POSIX the input arrives as UTF-8, as typed on a UTF-8
  // terminal.
  const AdmRun add = AsAdmin({"aggiungi", "luigi", "--giorni-password", "60", "--giorni-inattivita", "30"},
                             Lines({Shown(accented), Shown(accented)}));
  ASSERT_EQ(add.exitCode, 0) << add.err;
  const AdmRun admin = AsAdmin({"aggiungi", "anna", "--privilegio", "amministratore"}, Lines({"annapass1", "annapass1"}));
  ASSERT_EQ(admin.exitCode, 0) << admin.err;

  // Adding a name that already exists is refused with 4, and the error names the account.
  const AdmRun twice = AsAdmin({"aggiungi", "luigi"}, Lines({"altrapass1", "altrapass1"}));
  EXPECT_EQ(twice.exitCode, 4);
  EXPECT_NE(twice.err.find("luigi"), std::string::npos);

  const AdmRun tsv = AsAdmin({"elenco", "--tsv"});
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
  // The expected four rows are the header plus one row per account, in the order the accounts were
  // added: mario, luigi, anna.
  const std::vector<std::string> rows = test::SplitLines(tsv.out, "\n");
  ASSERT_EQ(rows.size(), 4U) << tsv.out;
  EXPECT_EQ(rows[0],
            "nome\tprivilegio\tstato\tgiorni_password\tgiorni_inattivita\tultimo_accesso\tultimo_cambio_password\t"
            "scadenza_password\tcambio_richiesto");
  // rfind(prefix, 0) == 0 is a starts-with test. Only the name, privilege, state and the two day
  // limits are compared, because the date columns follow. The accounts added without options show
  // 90 and 180.
  EXPECT_EQ(rows[1].rfind("mario\tAmministratore\tAttivo\t90\t180\t", 0), 0U) << rows[1];
  EXPECT_EQ(rows[2].rfind("luigi\tUtente\tAttivo\t60\t30\t", 0), 0U) << rows[2];
  EXPECT_EQ(rows[3].rfind("anna\tAmministratore\tAttivo\t90\t180\t", 0), 0U) << rows[3];

  const AdmRun table = AsAdmin({"elenco"});
  ASSERT_EQ(table.exitCode, 0);
  EXPECT_NE(table.out.find(Shown("Validit\xE0 password")), std::string::npos) << table.out;

  // The password typed on a UTF-8 terminal is stored as the product's ANSI text.
  auto users = LoadStore();
  users->Index(users->FindUser("luigi", false));
  // The stored password matches the ANSI bytes, not the UTF-8 text that was fed, so the program
  // converted the input back.
  EXPECT_TRUE(users->CheckPass(accented));
}

// The expected codes are 2 for each refused identity: a wrong password, an unknown name, a
// non-administrator, or no password line at all. A missing --utente is instead a usage mistake, 1.
// Log and settings commands by a plain user also give 2.
TEST_F(AdmProgramTest, OnlyAnActiveAdministratorWithItsPasswordGetsIn) {
  CreateFirstAdministrator();
  AddUser("luigi", "luigipass1");
  const struct {
    std::vector<std::string> args;
    std::string input;
    int exitCode;
  } cases[] = {
      {{"elenco", "--utente", kAdmin}, "sbagliata\n", 2},
      {{"elenco", "--utente", "nessuno"}, std::string(kAdminPass) + "\n", 2},
      {{"elenco", "--utente", "luigi"}, "luigipass1\n", 2},
      {{"elenco", "--utente", kAdmin}, "", 2},
      {{"elenco"}, std::string(kAdminPass) + "\n", 1},
      {{"log", "giorni", "--utente", "luigi"}, "luigipass1\n", 2},
      {{"impostazioni", "Autolk", "60", "--utente", "luigi"}, "luigipass1\n", 2},
      {{"elenco", "--utente", kAdmin}, std::string(kAdminPass) + "\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // Run appends the test's --archivio and --cartella-log after each case's own arguments, so
    // --utente may appear anywhere before them.
    const AdmRun run = Run(c.args, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode != 0) {
      // A refused run must not print any output, not even a partial listing.
      EXPECT_EQ(run.out, "");
    }
  }
  // A suspended administrator is no administrator.
  AddUser("anna", "annapass1");
  // anna is first made an administrator, so only the suspension below is what blocks her logon
  // with 2.
  ASSERT_EQ(AsAdmin({"modifica", "anna", "--admin"}).exitCode, 0);
  ASSERT_EQ(AsAdmin({"sospendi", "anna"}).exitCode, 0);
  EXPECT_EQ(Run({"elenco", "--utente", "anna"}, "annapass1\n").exitCode, 2);
}

// The steps run in order on the same account, each against the history the earlier steps left. So
// secondapass is accepted first, refused while current, and refused again once it sits in the
// history.
TEST_F(AdmProgramTest, ChangingAPasswordRefusesOnesUsedBefore) {
  CreateFirstAdministrator();
  AddUser("luigi", "primapass1");
  const struct {
    const char* newPassword;
    const char* confirmation;
    int exitCode;
  } steps[] = {
      {"secondapass", "secondapass", 0},
      {"primapass1", "primapass1", 4},    // the first one, in the history
      {"secondapass", "secondapass", 4},  // the current one
      {"terzapass1", "terzapassX", 4},    // the two do not match
      {"corta", "corta", 4},              // too short
      {"terzapass1", "terzapass1", 0},
      {"secondapass", "secondapass", 4},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.newPassword);
    // Each step enters the new password and a confirmation. Mismatched confirmations and too-short
    // passwords are refused with 4, like reused ones.
    const AdmRun run = AsAdmin({"password", "luigi"}, Lines({step.newPassword, step.confirmation}));
    EXPECT_EQ(run.exitCode, step.exitCode) << run.err;
  }
  auto users = LoadStore();
  users->Index(users->FindUser("luigi", false));
  EXPECT_TRUE(users->CheckPass("terzapass1"));
  // Chosen by an administrator, it counts as old: luigi replaces it at his next logon.
  EXPECT_LT(users->LastPass(), users->LastLogin() - users->DayPass()) << "a password set for luigi is to be replaced";
  // FindOld returns nonzero when the name and password pair is in the history of old passwords.
  EXPECT_NE(users->FindOld("luigi", "primapass1"), 0);
  EXPECT_NE(users->FindOld("luigi", "secondapass"), 0);

  // Once the history is purged only the current password is refused.
  const AdmRun purge = AsAdmin({"svuota-storico", "--tutti", "--conferma"});
  ASSERT_EQ(purge.exitCode, 0) << purge.err;
  // svuota-storico with --tutti --conferma empties the whole history, so OldCount drops to 0.
  EXPECT_EQ(LoadStore()->OldCount(), 0);
  EXPECT_EQ(AsAdmin({"password", "luigi"}, Lines({"terzapass1", "terzapass1"})).exitCode, 4);
  // After the purge, primapass1 is no longer in any history and is accepted. Setting a password
  // for an unknown name is refused with 4.
  EXPECT_EQ(AsAdmin({"password", "luigi"}, Lines({"primapass1", "primapass1"})).exitCode, 0);
  EXPECT_EQ(AsAdmin({"password", "nessuno"}, Lines({"primapass9", "primapass9"})).exitCode, 4);
}

// After every step the store is reloaded, so each row checks both luigi's state and that mario is
// still an active administrator.
TEST_F(AdmProgramTest, StatesAndFieldsChangeButAnActiveAdministratorAlwaysRemains) {
  CreateFirstAdministrator();
  AddUser("luigi", "luigipass1");
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* luigiState;
  } steps[] = {
      {{"sospendi", "luigi"}, 0, "Sospeso"},
      {{"sospendi", "luigi"}, 0, "Sospeso"},  // already: nothing to do
      {{"riattiva", "luigi"}, 0, "Attivo"},
      {{"modifica", "luigi", "--giorni-password", "45"}, 0, "Attivo"},
      {{"sospendi", kAdmin}, 4, "Attivo"},
      {{"elimina", kAdmin}, 4, "Attivo"},
      {{"modifica", kAdmin, "--privilegio", "utente"}, 4, "Attivo"},
      {{"modifica", "luigi"}, 1, "Attivo"},
      {{"elimina", "luigi"}, 0, "Eliminato"},
      {{"riattiva", "luigi"}, 4, "Eliminato"},  // a deleted account is only re-created or purged
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args[0] + " " + step.args[1]);
    const AdmRun run = AsAdmin(step.args);
    EXPECT_EQ(run.exitCode, step.exitCode) << run.err;
    auto users = LoadStore();
    // luigi is looked up with true, so his record is still found and read after the delete step.
    users->Index(users->FindUser("luigi", true));
    EXPECT_EQ(users->Stato_D(), step.luigiState);
    users->Index(users->FindUser(kAdmin, false));
    EXPECT_EQ(users->Stato(), CStatusUser::Attivo());
    EXPECT_EQ(users->Priv(), priv::Amministratore);
  }
  auto users = LoadStore();
  users->Index(users->FindUser("luigi", true));
  // The 45 days set by modifica remain on the record after the delete.
  EXPECT_EQ(users->DayPass(), 45);
  EXPECT_TRUE(users->CheckPass("luigipass1")) << "editing keeps the password";
}

// The account count is the store's first field: one that disagrees with the records is
// damage, and no command saves over it (a lowered one would drop the accounts beyond it).
TEST_F(AdmProgramTest, ACountThatDisagreesWithTheAccountsStopsEveryChange) {
  CreateFirstAdministrator();
  AddUser("luigi", "luigipass1");
  const std::string whole = ReadFileBytes(Store());
  // The first byte holds the account count. Two accounts exist, so the byte is 2. The loop tries
  // one too low and one too high.
  ASSERT_EQ(whole[0], '\x02');
  for (const char count : {'\x01', '\x03'}) {
    SCOPED_TRACE(static_cast<int>(count));
    std::string damaged = whole;
    damaged[0] = count;
    WriteFileBytes(Store(), damaged);
    const AdmRun run = AsAdmin({"aggiungi", "nuovo"}, Lines({"nuovapass1", "nuovapass1"}));
    // Both damaged counts make reading fail with 5 and error 13, before the new account could be
    // added.
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_NE(run.err.find("Impossibile leggere l'archivio utenti"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(errore 13: Tipo non corrispondente)."), std::string::npos) << run.err;
    // The file must be byte-for-byte the damaged one, so no save wrote over it.
    EXPECT_EQ(ReadFileBytes(Store()), damaged) << "nothing may be saved over a damaged store";
  }
}

// Saves killed midway leave whole copies of the store beside it; destroying the store
// takes them too, and nothing else of the folder.
TEST_F(AdmProgramTest, DestroyingTheStoreRemovesTheCopiesLeftBySaves) {
  CreateFirstAdministrator();
  // The copy is the store's own file name plus a temporary suffix. The unrelated file has the same
  // suffix on another name, so only files named after the store may be removed.
  const std::string copy = Store() + ".~0A1B2C3D.tmp";
  const std::string unrelated = SystemStoreFolder() + "altro.~0A1B2C3D.tmp";
  WriteFileBytes(copy, ReadFileBytes(Store()));
  WriteFileBytes(unrelated, "altro");
  const AdmRun run = AsAdmin({"distruggi-archivio", "--conferma"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Archivio utenti distrutto."), std::string::npos) << run.out;
  EXPECT_FALSE(PathExists(Store()));
  EXPECT_FALSE(PathExists(copy));
  EXPECT_TRUE(PathExists(unrelated));
  (void)platform::DeleteFile(unrelated);
}

TEST_F(AdmProgramTest, SettingsAreWrittenWhereTheCheckerReadsThem) {
  CreateFirstAdministrator();
  const MOpt::Settings settings;
  std::vector<std::string> before;
  // The current values are read first and written back at the end, because the writes below change
  // the settings the checker reads.
  for (const char* name : {MOpt::kAutolk, MOpt::kWriteLog, MOpt::kMaxDaysLog}) before.push_back(settings.Read(name));
  CRegistry registry;
  const std::string key = std::string(CRegistry::kSettingsBase) + "Velmoran\\Gen";
  // "\x01" is the default passed to ReadString. If it comes back, the value was absent, and at the
  // end it is deleted rather than saved.
  const std::string historyBefore = registry.ReadString(platform::kHkeyCurrentUser, key, "PassHistory", "\x01", 255);

  const struct {
    std::vector<std::string> args;
    int exitCode;
  } writes[] = {
      {{"impostazioni", "Autolk", "300"}, 0},
      {{"impostazioni", "writelog", "1"}, 0},
      {{"impostazioni", "MaxDaysLog", "30"}, 0},
      {{"impostazioni", "WriteLog", "2"}, 4},
      {{"impostazioni", "Autolk", "-5"}, 4},
      {{"impostazioni", "MaxDaysLog", "molti"}, 4},
      {{"impostazioni", "Colore", "1"}, 1},
      {{"impostazioni", "PassHistory", "12"}, 0},
      {{"impostazioni", "PassHistory", "25"}, 4},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.args[1]);
    const AdmRun run = AsAdmin(w.args);
    EXPECT_EQ(run.exitCode, w.exitCode) << run.err;
  }
  EXPECT_EQ(settings.Autolk(), 300);
  EXPECT_TRUE(settings.WriteLog());
  EXPECT_EQ(settings.MaxDaysLog(), 30);

  // Reading settings needs no administrator: Run is used without --utente and still exits 0. The
  // TSV form lists the four settings in a fixed order.
  const AdmRun one = Run({"impostazioni", "Autolk"});
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(one.out, "300\n");
  const AdmRun all = Run({"impostazioni", "--tsv"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.out, "Autolk\t300\nWriteLog\t1\nMaxDaysLog\t30\nPassHistory\t12\n");

  const char* names[] = {MOpt::kAutolk, MOpt::kWriteLog, MOpt::kMaxDaysLog};
  // The values read at the start are written back in the same order as their names.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(settings.Save(names[i], before[i]), 0);
  if (historyBefore == "\x01") {
    (void)registry.DeleteRegValue(platform::kHkeyCurrentUser, key, "PassHistory");
  } else {
    EXPECT_EQ(settings.Save("PassHistory", historyBefore), 0);
  }
}

TEST_F(AdmProgramTest, AutoStartIsSetShownAndRemoved) {
  CreateFirstAdministrator();
  // Turning auto-start on needs the administrator. GetAutoStart then returns the command line now
  // registered for VelmoranCk.
  const AdmRun on = AsAdmin({"avvio-automatico", "attiva"});
  ASSERT_EQ(on.exitCode, 0) << on.err;
  CUsers::Setup setup;
  setup.storePath = Store();
  CUsers users(setup);
  const std::string run = users.GetAutoStart("VelmoranCk", true);
  EXPECT_NE(run.find("VelmoranCk"), std::string::npos) << run;

  // Showing auto-start needs no credentials, and the output must contain that same command line.
  const AdmRun shown = Run({"avvio-automatico"});
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_NE(shown.out.find(run), std::string::npos) << shown.out;
#ifndef _WIN32
  // On POSIX the entry is a desktop file under XDG_CONFIG_HOME, which the fixture points at the
  // test's config folder. Its Exec line holds the quoted command.
  const std::string entry = dir_ / "config/autostart/velmoran-checker.desktop";
  ASSERT_TRUE(PathExists(entry));
  EXPECT_NE(ReadFileBytes(entry).find("Exec=\"" + run + "\""), std::string::npos) << ReadFileBytes(entry);
#endif

  const AdmRun off = AsAdmin({"avvio-automatico", "rimuovi"});
  ASSERT_EQ(off.exitCode, 0) << off.err;
  // After removal the query returns an empty string, and on POSIX the desktop file is gone.
  EXPECT_EQ(users.GetAutoStart("VelmoranCk", true), "");
#ifndef _WIN32
  EXPECT_FALSE(PathExists(entry));
#endif
  EXPECT_NE(Run({"avvio-automatico", "mostra"}).out.find("non impostato"), std::string::npos);
}

TEST_F(AdmProgramTest, LogsAreListedCopiedAndCleared) {
  CreateFirstAdministrator();
  // Each day's log is written under a ManualClock set to that day, so the two entries land in two
  // day files with two lines each.
  for (const auto& [day, text] : std::vector<std::pair<Date, std::string>>{
           {MakeDate(2004, 10, 28, 9, 0, 0), "mario 09:00:00 Aperta: Posta"},
           {MakeDate(2004, 10, 29, 10, 30, 0), "mario 10:30:00 Attivata: Citt\xE0"}}) {
    ManualClock clock(day);
    CCryptLog log(CCryptLog::Setup{&clock, nullptr});
    ASSERT_EQ(log.Constructor(LogFolder(), 30), 0);
    ASSERT_EQ(log.Add(text), 0);
    ASSERT_EQ(log.Add("seconda riga"), 0);
  }

  const AdmRun days = AsAdmin({"log", "giorni", "--tsv"});
  ASSERT_EQ(days.exitCode, 0) << days.err;
  // The TSV day list gives dates as year-month-day, oldest first.
  EXPECT_EQ(days.out, "2004-10-28\n2004-10-29\n");

  const std::string copy = dir_ / "copia.txt";
  const AdmRun copied = AsAdmin({"log", "copia", "2004-10-29", copy});
  ASSERT_EQ(copied.exitCode, 0) << copied.err;
  // The copy is the decrypted text, with each line ending in CRLF.
  EXPECT_EQ(ReadFileBytes(copy), "mario 10:30:00 Attivata: Citt\xE0\r\nseconda riga\r\n");

  // Neither a day without a log nor a copy not asked to replace touches an existing file.
  const std::string before = ReadFileBytes(copy);
  const AdmRun missing = AsAdmin({"log", "copia", "2004-10-27", copy});
  // A day with no log exits 5 and names the day. An existing target without --sovrascrivi is
  // refused with 4.
  EXPECT_EQ(missing.exitCode, 5);
  EXPECT_NE(missing.err.find("2004-10-27"), std::string::npos);
  const AdmRun existing = AsAdmin({"log", "copia", "2004-10-28", copy});
  EXPECT_EQ(existing.exitCode, 4);
  EXPECT_NE(existing.err.find("--sovrascrivi"), std::string::npos) << existing.err;
  EXPECT_EQ(ReadFileBytes(copy), before);

  // A damaged line is copied as it stands and reported.
  const std::string dayFile = LogFolder() + platform::kPathSeparator + "L041028.txt";
  WriteFileBytes(dayFile, ReadFileBytes(dayFile) + "GUASTA\r\n");
  const AdmRun damaged = AsAdmin({"log", "copia", "2004-10-28", copy, "--sovrascrivi"});
  EXPECT_EQ(damaged.exitCode, 6);
  EXPECT_NE(damaged.err.find("1 righe su 3 non si possono decifrare (righe 3)"), std::string::npos) << damaged.err;
  EXPECT_EQ(ReadFileBytes(copy), "mario 09:00:00 Aperta: Posta\r\nseconda riga\r\nGUASTA\r\n");

  // Every day of 2004 is far older than 30 days; a file that is no log stays and is named.
  const std::string foreign = LogFolder() + platform::kPathSeparator + "appunti.txt";
  WriteFileBytes(foreign, "non un log");
  // With --giorni 30, no --conferma is needed. The usage cases show that only fewer than 7 days
  // requires it.
  const AdmRun cleared = AsAdmin({"log", "pulisci", "--giorni", "30"});
  ASSERT_EQ(cleared.exitCode, 0) << cleared.err;
  EXPECT_FALSE(PathExists(dayFile));
  EXPECT_EQ(ReadFileBytes(foreign), "non un log");
  // The report lists each file left in place, indented on its own line under the count.
  EXPECT_NE(cleared.out.find(Shown("File lasciati al loro posto perch\xE9 non sono log (1):\n  ") + foreign),
            std::string::npos)
      << cleared.out;
  const AdmRun none = AsAdmin({"log", "giorni"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_NE(none.out.find("Nessun log"), std::string::npos);
}

// An administrator of a store created with its own --archivio path is not an administrator of the
// system store. Every settings, auto-start and log command must refuse it with 2.
TEST_F(AdmProgramTest, AStoreOfOnesOwnAuthorisesNoSystemCommand) {
  CreateFirstAdministrator();
  const std::string own = dir_ / "mio.dat";
  const AdmRun created = test::RunAdm(dir_, {"aggiungi", "intruso", "--admin", "--archivio", own},
                                      Lines({"intruso123", "intruso123"}));
  ASSERT_EQ(created.exitCode, 0) << created.err;
  const std::string copy = dir_ / "copia.txt";
  const std::vector<std::vector<std::string>> commands = {
      {"impostazioni", "Autolk", "0"},
      {"avvio-automatico", "rimuovi"},
      {"log", "copia", "2004-10-29", copy},
      {"log", "pulisci", "--giorni", "0", "--conferma"},
      {"log", "giorni"},
  };
  // The Autolk value read before the runs must be unchanged afterwards, and the log copy must not
  // exist, so a refused command wrote nothing.
  const std::string autolk = MOpt::Settings().Read(MOpt::kAutolk);
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args.front());
    args.insert(args.end(), {"--archivio", own, "--utente", "intruso", "--cartella-log", LogFolder()});
    const AdmRun run = test::RunAdm(dir_, args, Lines({"intruso123"}));
    EXPECT_EQ(run.exitCode, 2) << run.err;
  }
  EXPECT_EQ(MOpt::Settings().Read(MOpt::kAutolk), autolk);
  EXPECT_FALSE(PathExists(copy));
  // The same store still serves its own account commands.
  const AdmRun listed = test::RunAdm(dir_, {"elenco", "--tsv", "--archivio", own, "--utente", "intruso"},
                                     Lines({"intruso123"}));
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("intruso"), std::string::npos);
}

TEST_F(AdmProgramTest, AnotherProgramsValueInTheChannelKeepsTheStoreUntilForced) {
  CreateFirstAdministrator();
  // A name other than a lock request in the channel makes a change exit 3. The error names that
  // program, and neither the channel nor the store is touched.
  channel_.SetItem("AltroProgramma");
  const AdmRun busy = AsAdmin({"aggiungi", "luigi"}, Lines({"luigipass1", "luigipass1"}));
  EXPECT_EQ(busy.exitCode, 3);
  EXPECT_NE(busy.err.find("AltroProgramma"), std::string::npos) << busy.err;
  EXPECT_EQ(channel_.Item(), "AltroProgramma");
  EXPECT_EQ(LoadStore()->Count(), 1);

  // With --forza the change goes through, and the channel is then set to kLockPlease.
  const AdmRun forced = AsAdmin({"aggiungi", "luigi", "--forza"}, Lines({"luigipass1", "luigipass1"}));
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(channel_.Item(), channel::kLockPlease) << "the store is given back";
  EXPECT_EQ(LoadStore()->Count(), 2);
}

// A checker stand-in guarding the store and answering the channel.
class AdmHandOverTest : public AdmProgramTest {
 protected:
  // Starts the helper with the store, a ready-marker path, the journal path and its mode. It waits
  // up to 30 s for the marker, then expects the channel to show the checker holding the lock.
  void StartChecker(bool mute) {
    const std::string marker = dir_ / "checker-ready";
    ASSERT_EQ(platform::StartHidden(test::HelperPath("vlm_adm_checker"),
                                    {Store(), marker, Journal(), mute ? "mute" : "answer"}, checker_),
              0);
    ASSERT_TRUE(test::Eventually([&] { return PathExists(marker); }, 30000)) << "the checker stand-in did not start";
    ASSERT_EQ(channel_.Item(), channel::kGLockCk);
  }
  // The checker is told to shut down through the channel and killed if it has not exited within 10
  // s. This happens before the base TearDown deletes the store, so the checker has let go of the
  // store first.
  void TearDown() override {
    if (checker_) {
      channel_.SetItem(channel::kShutCk);
      uint32_t exitCode = 0;
      if (!platform::WaitProcess(checker_, 10000, exitCode)) (void)platform::KillProcess(checker_);
    }
    AdmProgramTest::TearDown();
  }

  [[nodiscard]] std::string Journal() const { return dir_ / "checker-journal.txt"; }
  // The journal appears only once the helper writes to it, so a missing file reads as empty.
  [[nodiscard]] std::string JournalText() const { return PathExists(Journal()) ? ReadFileBytes(Journal()) : ""; }

  // True once the checker has taken the store back and holds its lock.
  bool WaitUntilRelocked() {
    // Polls about 10 s, in 10 ms steps, for a lock line after the last unlock line. The search
    // starts 7 characters on, past all of "unlock\n", because that text itself ends in "lock\n".
    // The loop ends either way, and the real check is the return value.
    for (int i = 0; i < 1000; ++i) {
      const std::string journal = JournalText();
      const size_t unlock = journal.rfind("unlock\n");
      if (unlock != std::string::npos && journal.find("lock\n", unlock + 7) != std::string::npos) break;
      platform::Sleep(10);
    }
    return channel_.Item() == channel::kGLockCk && StoreRefusesWriting();
  }
  bool StoreRefusesWriting() const {
    platform::File probe;
    // While the checker holds the store, opening it for writing with shared read and write access
    // fails with PermissionDenied.
    return platform::OpenFile(Store(), platform::Access::Write, platform::Share::ReadWrite,
                              platform::Disposition::OpenExisting, probe) == err::PermissionDenied;
  }

  platform::unique_process checker_;
};

TEST_F(AdmHandOverTest, TheCheckerHandsTheStoreOverAndTakesItBack) {
  CreateFirstAdministrator();
  StartChecker(false);
  ASSERT_TRUE(StoreRefusesWriting()) << "the stand-in guards the store";
  {
    CUsers::Setup setup;
    setup.storePath = Store();
    CUsers other(setup);
    ASSERT_EQ(other.GetData(), 0);
    // Another CUsers can read the guarded store but cannot save it.
    EXPECT_NE(other.SaveData(), 0) << "nobody writes while the checker guards the store";
  }

  const AdmRun add = AsAdmin({"aggiungi", "luigi", "--attesa", "10"}, Lines({"luigipass1", "luigipass1"}));
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_TRUE(WaitUntilRelocked()) << JournalText();
  // One change gives exactly one unlock and lock pair in the journal.
  EXPECT_EQ(JournalText(), "unlock\nlock\n");
  EXPECT_EQ(LoadStore()->Count(), 2) << "reading works while the checker guards the store";

  // Reading needs no hand-over.
  const AdmRun list = AsAdmin({"elenco", "--tsv"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("luigi\tUtente"), std::string::npos);
  // A listing leaves the journal unchanged: reading takes no hand-over.
  EXPECT_EQ(JournalText(), "unlock\nlock\n");

  // A refused change gives the store back as well.
  const AdmRun refused = AsAdmin({"sospendi", kAdmin, "--attesa", "10"});
  EXPECT_EQ(refused.exitCode, 4);
  EXPECT_TRUE(WaitUntilRelocked());
  // A change refused with 4 still asks for the store and gives it back, adding a second pair.
  EXPECT_EQ(JournalText(), "unlock\nlock\nunlock\nlock\n");
}

TEST_F(AdmHandOverTest, ACheckerThatDoesNotAnswerEndsTheWaitWithAMessage) {
  CreateFirstAdministrator();
  StartChecker(true);
  // The helper in mute mode never hands the store over, so the 1-second --attesa runs out. The run
  // exits 3 and the store keeps its single account.
  const AdmRun add = AsAdmin({"aggiungi", "luigi", "--attesa", "1"}, Lines({"luigipass1", "luigipass1"}));
  EXPECT_EQ(add.exitCode, 3);
  EXPECT_NE(add.err.find("entro 1 secondo."), std::string::npos) << add.err;
  EXPECT_EQ(channel_.Item(), channel::kLockPlease) << "the checker is asked to take the store back";
  EXPECT_EQ(LoadStore()->Count(), 1);
}

}  // namespace
}  // namespace vlm
