/*
 * Builds each audit entry as an event number, a severity level and an Italian text, with one
 * builder per event, and routes recorded entries through one file-local pointer to the current
 * sink. The builders record nothing themselves: callers pass what they return to Record, which
 * hands it to whatever Sink `current` points at. By default that is SystemLog, which prefixes the
 * running program's name and passes the entry to the platform's system event report. ScopedSink
 * replaces `current` for its lifetime and puts back the pointer it found.
 */
#include "common/audit.h"

#include "common/kor_common.h"

namespace vlm::audit {

namespace {
using platform::EventLevel;

// Puts the text between double quotes as it stands; quotes already inside it are left unescaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
// Appends the number after a leading space, so 53 gives " (errore 53)" and the caller adds the
// closing period.
std::string ErrorPart(int32_t number) { return " (errore " + std::to_string(number) + ")"; }

// The default sink, which writes to the system's event log.
class SystemLog final : public Sink {
 public:
  // The try also covers building the text, so a failed allocation or a throwing ProgramName is
  // swallowed like a failed report; the report's own result is discarded, so nothing tells the
  // caller the entry was lost.
  void Write(const Entry& entry) noexcept override {
    // EventId has uint32_t as its underlying type, so the cast keeps the number unchanged, e.g.
    // LogonRefused goes out as 202 with text "<program>: <entry text>".
    try {
      (void)platform::ReportSystemEvent(entry.level, static_cast<uint32_t>(entry.id),
                                        KorCommon::ProgramName() + ": " + entry.text);
    } catch (...) {
      // A log that cannot be written is no reason to stop.
    }
  }
};

// Lives for the whole process, so `current` can point at it before any ScopedSink exists.
SystemLog systemLog;
// The only pointer Record reads; nothing but ScopedSink changes it.
Sink* current = &systemLog;
}  // namespace

// `debug` only picks the longer text; level and number stay the same.
Entry CheckerStarted(bool debug) {
  return {EventId::CheckerStarted, EventLevel::Information,
          debug ? "Controllo attivit\xE0 avviato in modalit\xE0 debug: nessun hook globale, blocco per inattivit\xE0 "
                  "spento."
                : "Controllo attivit\xE0 avviato."};
}

Entry CheckerStopped() { return {EventId::CheckerStopped, EventLevel::Information, "Controllo attivit\xE0 terminato."}; }

// The text is what, then the error part, then a fixed sentence, e.g. what "x", number 5 gives
// "...: x (errore 5). ...".
Entry CheckerStartFailed(const std::string& what, int32_t number) {
  return {EventId::CheckerStartFailed, EventLevel::Error,
          "Avvio del controllo attivit\xE0 fallito: " + what + ErrorPart(number) +
              ". La postazione non viene bloccata per inattivit\xE0."};
}

Entry HooksMissing(const std::string& reason) {
  return {EventId::HooksMissing, EventLevel::Warning,
          "Nessun hook globale di tastiera e mouse (" + reason + "): il blocco per inattivit\xE0 resta spento."};
}

// Both outcomes are logged as warnings; only the text tells success from failure.
Entry HooksReinstalled(bool succeeded) {
  return {EventId::HooksReinstalled, EventLevel::Warning,
          succeeded ? "Gli hook globali non vedevano pi\xF9 l'input: reinstallati."
                    : "Gli hook globali non vedevano pi\xF9 l'input e non \xE8 stato possibile reinstallarli: il blocco "
                      "per inattivit\xE0 resta spento."};
}

// `description` is followed directly by a space, so its own closing punctuation ends its sentence;
// autolk 300 gives "dopo 300 secondi.", and 0 or any negative value gives "spento.".
Entry SettingsUnreadable(const std::string& description, int32_t autolk) {
  return {EventId::SettingsUnreadable, EventLevel::Error,
          description + " Il blocco per inattivit\xE0 resta come era: " +
              (autolk > 0 ? "dopo " + std::to_string(autolk) + " secondi." : "spento.")};
}

Entry SettingsReadAgain() {
  return {EventId::SettingsReadAgain, EventLevel::Information, "Le impostazioni sono di nuovo leggibili."};
}

// The claim value is quoted so that an empty or spaced value stays visible in the text.
Entry StaleClaimTaken(const std::string& claim) {
  return {EventId::StaleClaimTaken, EventLevel::Warning,
          "Archivio utenti ripreso dal controllo attivit\xE0: il programma che lo teneva (canale: " + Quoted(claim) +
              ") non \xE8 pi\xF9 in esecuzione."};
}

Entry ShutdownRequestCleared() {
  return {EventId::ShutdownRequestCleared, EventLevel::Warning,
          "Nel canale c'era una richiesta di chiusura (\"ShutCk\") senza alcun aggiornamento in corso: cancellata, "
          "il controllo attivit\xE0 prosegue."};
}

Entry StoreTakenOverStaleClaim(const std::string& claim) {
  return {EventId::StoreTakenOverStaleClaim, EventLevel::Warning,
          "Archivio utenti preso nonostante il canale (" + Quoted(claim) +
              "): il programma che lo teneva non \xE8 pi\xF9 in esecuzione."};
}

Entry LockStarted() {
  return {EventId::LockStarted, EventLevel::Information, "Postazione bloccata: schermata di accesso mostrata."};
}

// Same layout as CheckerStartFailed: what, error part, period.
Entry LockStartFailed(const std::string& what, int32_t number) {
  return {EventId::LockStartFailed, EventLevel::Error,
          "Blocco della postazione non avviato: " + what + ErrorPart(number) + "."};
}

Entry LogonGranted(const std::string& user) {
  return {EventId::LogonGranted, EventLevel::Information, "Accesso consentito all'utente " + Quoted(user) + "."};
}

// The branch on empty is what keeps a typed name that matched no account out of the text.
Entry LogonRefused(const std::string& knownUser) {
  return {EventId::LogonRefused, EventLevel::Warning,
          knownUser.empty() ? "Accesso rifiutato: nome utente sconosciuto."
                            : "Accesso rifiutato all'utente " + Quoted(knownUser) + "."};
}

// seconds 30 and failures 3 read "Attesa di 30 secondi ... dopo 3 accessi rifiutati di seguito."
Entry DelayEngaged(int32_t seconds, int32_t failures) {
  return {EventId::DelayEngaged, EventLevel::Warning,
          "Attesa di " + std::to_string(seconds) + " secondi prima del prossimo tentativo, dopo " +
              std::to_string(failures) + " accessi rifiutati di seguito."};
}

Entry SuspendedForInactivity(const std::string& user) {
  return {EventId::SuspendedForInactivity, EventLevel::Warning,
          "Utente " + Quoted(user) + " sospeso per inattivit\xE0."};
}

Entry PasswordExpired(const std::string& user) {
  return {EventId::PasswordExpired, EventLevel::Information,
          "Password scaduta per l'utente " + Quoted(user) + ": chiesta una nuova password."};
}

Entry PasswordChanged(const std::string& user) {
  return {EventId::PasswordChanged, EventLevel::Information, "Password cambiata dall'utente " + Quoted(user) + "."};
}

Entry LockWaitsForKeyboard() {
  return {EventId::LockWaitsForKeyboard, EventLevel::Warning,
          "La schermata di accesso attende la tastiera, tenuta da un altro programma."};
}

Entry LastAdministratorKept(const std::string& user) {
  return {EventId::LastAdministratorKept, EventLevel::Warning,
          "Utente " + Quoted(user) + " inattivo oltre il limite ma non sospeso: \xE8 l'ultimo amministratore attivo."};
}

// `why` is set in parentheses inside the sentence, so it should carry no closing period of its
// own.
Entry LogonNotRecorded(const std::string& user, const std::string& why) {
  return {EventId::LogonNotRecorded, EventLevel::Warning,
          "Accesso consentito all'utente " + Quoted(user) + " senza registrarlo nell'archivio utenti (" + why +
              "): la data dell'ultimo accesso resta quella di prima."};
}

Entry LogonRecordedLate(const std::string& user, const std::string& time) {
  return {EventId::LogonRecordedLate, EventLevel::Information,
          "Accesso dell'utente " + Quoted(user) + " delle " + time + " registrato in ritardo nell'archivio utenti."};
}

// `time` comes after "delle" and `why` ends the sentence before the final period.
Entry LateLogonDropped(const std::string& user, const std::string& time, const std::string& why) {
  return {EventId::LateLogonDropped, EventLevel::Warning,
          "Accesso dell'utente " + Quoted(user) + " delle " + time + " mai registrato nell'archivio utenti: " + why +
              "."};
}

Entry LockTookKeyboard(bool closedMenu) {
  return {EventId::LockTookKeyboard, EventLevel::Information,
          closedMenu ? "La schermata di accesso ha chiuso il menu aperto e ha preso la tastiera."
                     : "La schermata di accesso ha preso la tastiera."};
}

// The text is built piece by piece: the command, where an empty one shows as a quoted "(nessuno)",
// then who gave it, then the account only when one is named.
Entry AdminCommand(const std::string& who, const std::string& command, const std::string& account, int exitCode) {
  std::string text = "Amministrazione: comando " + Quoted(command.empty() ? std::string("(nessuno)") : command);
  text += who.empty() ? " senza amministratore indicato" : " di " + Quoted(who);
  if (!account.empty()) text += " sull'utente " + Quoted(account);
  // exitCode 2 gives ": non riuscito (uscita 2).".
  text += exitCode == 0 ? ": riuscito." : ": non riuscito (uscita " + std::to_string(exitCode) + ").";
  // The level follows the same test, so a failed command is a warning and never an error.
  return {EventId::AdminCommand, exitCode == 0 ? EventLevel::Information : EventLevel::Warning, text};
}

Entry StoreError(const std::string& what, int32_t number) {
  return {EventId::StoreError, EventLevel::Error, "Errore dell'archivio utenti: " + what + ErrorPart(number) + "."};
}

Entry LogError(const std::string& what, int32_t number) {
  return {EventId::LogError, EventLevel::Error, "Errore del log giornaliero: " + what + ErrorPart(number) + "."};
}

Entry UpgradeStarted(const std::string& installedVersion) {
  return {EventId::UpgradeStarted, EventLevel::Information,
          "Aggiornamento avviato (versione installata: " + installedVersion + ")."};
}

// `outcome` is appended as it stands, with no period added after it.
Entry UpgradeFinished(bool succeeded, const std::string& outcome) {
  return {EventId::UpgradeFinished, succeeded ? EventLevel::Information : EventLevel::Error,
          (succeeded ? "Aggiornamento riuscito: " : "Aggiornamento non riuscito: ") + outcome};
}

// Write is declared noexcept, so an exception that escapes a sink ends the program instead of
// reaching the caller.
void Record(const Entry& entry) noexcept { current->Write(entry); }

// Saves whatever sink was current, which may itself be another test's sink.
ScopedSink::ScopedSink(Sink& sink) : previous_(current) { current = &sink; }
// Restores the saved pointer rather than the system log, so nested scopes come out right only when
// they end in reverse order of creation.
ScopedSink::~ScopedSink() { current = previous_; }

}  // namespace vlm::audit
