#pragma once
// The lock's dialogs as the logon program shows them, for the layout tests and the
// screenshots: every title, label, button and message of its forms, as literal texts.
#include <string>
#include <vector>

#include "platform/lock_screen.h"

namespace vlm::test {

inline platform::LockForm LogonForm(const std::string& message, bool error) {
  platform::LockForm form{"Velmoran - Accesso", message, "Utente:", "Password:", "Accedi", false, ""};
  form.messageIsError = error;
  return form;
}

inline platform::LockForm ChangeForm(const std::string& message, bool error) {
  platform::LockForm form{"Velmoran - Cambio password", message, "Nuova password:", "Ripetere la password:", "Cambia",
                          true, ""};
  form.messageIsError = error;
  return form;
}

inline const char kLockedHint[] = "Postazione bloccata: inserire nome utente e password.";
inline const char kRefusedText[] = "Nome utente o password errati.";
inline const char kExpiredText[] =
    "La password di amministrazione.ufficio \xE8 scaduta: sceglierne una nuova di almeno 8 caratteri e scriverla "
    "due volte. Lasciare vuoti i campi per tornare all'accesso.";
inline const char kMismatchText[] = "Le due password non coincidono: riprovare.";

// Every form of the logon program, with its longest messages.
inline std::vector<platform::LockForm> LogonProgramForms() {
  return {
      LogonForm(kLockedHint, false),
      LogonForm(kRefusedText, true),
      LogonForm("L'utente \xE8 stato sospeso perch\xE9 non accedeva da troppo tempo: rivolgersi a un amministratore.",
                true),
      LogonForm("Il controllo attivit\xE0 (VelmoranCk) non ha ceduto l'archivio utenti entro 10 secondi: riprovare. "
                "Se si ripete, rivolgersi a un amministratore.",
                true),
      ChangeForm(kExpiredText, false),
      ChangeForm(kMismatchText, true),
      ChangeForm("La password scelta \xE8 gi\xE0 stata usata: sceglierne un'altra.", true),
  };
}

}  // namespace vlm::test
