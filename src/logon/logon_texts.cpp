/*
 * Builds the logon program's Italian messages that carry a value: each joins fixed text with a
 * name, a count, the minimum password length from the password policy, or an error number and its
 * description from err::Description.
 */
#include "logon/logon_texts.h"

#include "common/error_numbers.h"
#include "users/password_policy.h"
#include "users/store_hand_over.h"

namespace vlm::logon::text {

namespace {
// Shared by the store and unexpected-error messages, so every one of them shows the number and its
// description in the same form, "errore 5: " followed by the description of 5.
std::string ErrorText(int32_t error) { return "errore " + std::to_string(error) + ": " + err::Description(error); }
}  // namespace

std::string Expired(const std::string& name) {
  return "La password di " + name + " \xE8 scaduta: sceglierne una nuova di almeno " +
         std::to_string(kMinPasswordLength) + " caratteri e scriverla due volte. Lasciare vuoti i campi per tornare "
         "all'accesso.";
}

std::string TooShort() {
  return "La password deve avere almeno " + std::to_string(kMinPasswordLength) + " caratteri.";
}

std::string NoAnswer(int32_t timeoutMs) {
  return "Il controllo attivit\xE0 (VelmoranCk) non ha ceduto l'archivio utenti entro " + SecondsText(timeoutMs) +
         ": riprovare. Se si ripete, rivolgersi a un amministratore.";
}

std::string StoreUnreadable(int32_t error) {
  return "Impossibile leggere l'archivio utenti (" + ErrorText(error) + "): rivolgersi a un amministratore.";
}

std::string StoreUnwritable(int32_t error) {
  return "Impossibile salvare l'archivio utenti (" + ErrorText(error) + "): riprovare.";
}

std::string Wait(int32_t seconds) {
  // Only exactly 1 takes the singular; 0 and every other count take the plural.
  return "Troppi tentativi errati. Attendere " + std::to_string(seconds) + (seconds == 1 ? " secondo..." : " secondi...");
}

std::string Unexpected(int32_t error) { return "Errore imprevisto (" + ErrorText(error) + "): riprovare."; }

}  // namespace vlm::logon::text
