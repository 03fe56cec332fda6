#include "common/audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/audit_sink.h"
#include "support/syslog_socket.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vlm::audit {
namespace {

using platform::EventLevel;

// The texts an office reads, with their numbers and levels.
TEST(AuditTexts, SayWhoAndWhatAndNeverMore) {
  const struct {
    Entry entry;
    EventId id;
    EventLevel level;
    const char* text;
  } cases[] = {
      {LogonRefused(""), EventId::LogonRefused, EventLevel::Warning, "Accesso rifiutato: nome utente sconosciuto."},
      {LogonRefused("mario"), EventId::LogonRefused, EventLevel::Warning, "Accesso rifiutato all'utente \"mario\"."},
      {LogonGranted("mario"), EventId::LogonGranted, EventLevel::Information, "Accesso consentito all'utente \"mario\"."},
      {AdminCommand("anna", "sospendi", "mario", 0), EventId::AdminCommand, EventLevel::Information,
       "Amministrazione: comando \"sospendi\" di \"anna\" sull'utente \"mario\": riuscito."},
      {AdminCommand("", "log pulisci", "", 3), EventId::AdminCommand, EventLevel::Warning,
       "Amministrazione: comando \"log pulisci\" senza amministratore indicato: non riuscito (uscita 3)."},
      {HooksMissing("nessun display X (DISPLAY vuota)"), EventId::HooksMissing, EventLevel::Warning,
       "Nessun hook globale di tastiera e mouse (nessun display X (DISPLAY vuota)): il blocco per inattivit\xE0 resta "
       "spento."},
      {CheckerStartFailed("timer di un secondo rifiutato dal sistema", 5), EventId::CheckerStartFailed,
       EventLevel::Error,
       "Avvio del controllo attivit\xE0 fallito: timer di un secondo rifiutato dal sistema (errore 5). La postazione "
       "non viene bloccata per inattivit\xE0."},
      {LockStartFailed("nome dell'istanza non utilizzabile", 13), EventId::LockStartFailed, EventLevel::Error,
       "Blocco della postazione non avviato: nome dell'istanza non utilizzabile (errore 13)."},
      {DelayEngaged(4, 4), EventId::DelayEngaged, EventLevel::Warning,
       "Attesa di 4 secondi prima del prossimo tentativo, dopo 4 accessi rifiutati di seguito."},
      {StoreError("lettura", 53), EventId::StoreError, EventLevel::Error,
       "Errore dell'archivio utenti: lettura (errore 53)."},
      {UpgradeFinished(false, "File in uso"), EventId::UpgradeFinished, EventLevel::Error,
       "Aggiornamento non riuscito: File in uso"},
      {SettingsUnreadable("Impostazioni illeggibili.", 0), EventId::SettingsUnreadable, EventLevel::Error,
       "Impostazioni illeggibili. Il blocco per inattivit\xE0 resta come era: spento."},
      {SettingsReadAgain(), EventId::SettingsReadAgain, EventLevel::Information,
       "Le impostazioni sono di nuovo leggibili."},
      {LastAdministratorKept("anna"), EventId::LastAdministratorKept, EventLevel::Warning,
       "Utente \"anna\" inattivo oltre il limite ma non sospeso: \xE8 l'ultimo amministratore attivo."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.entry.id, c.id) << c.text;
    EXPECT_EQ(c.entry.level, c.level) << c.text;
    EXPECT_EQ(c.entry.text, c.text);
  }
}

TEST(AuditRecord, GoesToTheSinkOfTheTestWhileItLives) {
  std::vector<Entry> outer;
  {
    test::AuditRecorder recorder;
    Record(CheckerStopped());
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].text, "Controllo attivit\xE0 terminato.");
  }
  test::AuditRecorder after;
  Record(LockStarted());
  EXPECT_EQ(after.Texts(EventId::LockStarted).size(), 1u);
}

#ifndef _WIN32
// syslog's own format on the test's socket: facility authpriv with the level's severity,
// the source and process, the running program's name, the text in UTF-8.
TEST(SystemEventLog, SendsSyslogDatagramsToTheSocketNamedForTests) {
  test::TempDir dir;
  test::SyslogSocket socket(dir);
  ASSERT_TRUE(socket.Bound());
  Record(SuspendedForInactivity("mario"));
  Record(CheckerStartFailed("x", 5));
  const std::vector<std::string> messages = socket.Messages(5000);
  ASSERT_EQ(messages.size(), 2u);
  const std::string source = " Velmoran[" + std::to_string(::getpid()) + "]: vlm_test_common: ";
  EXPECT_EQ(messages[0].substr(0, 4), "<84>") << messages[0];  // authpriv.warning
  EXPECT_NE(messages[0].find(source + "Utente \"mario\" sospeso per inattivit\xC3\xA0."), std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[1].substr(0, 4), "<83>") << messages[1];  // authpriv.err
}
#else
// The call itself; where the log goes and what the viewer shows Wine does not keep.
TEST(SystemEventLog, TheApplicationLogTakesTheEvent) {
  EXPECT_EQ(platform::ReportSystemEvent(EventLevel::Information, static_cast<uint32_t>(EventId::CheckerStarted),
                                        "vlm_test_common: Controllo attivit\xE0 avviato."),
            0);
  EXPECT_EQ(platform::SyslogPriority(EventLevel::Warning), 84);
}
#endif

}  // namespace
}  // namespace vlm::audit
