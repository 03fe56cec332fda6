#pragma once
// The upgrade's messages as the user reads them (Windows-1252), written out here and not
// taken from the product's texts: a typo or a wrong accent in the product fails the tests.
#include <string>

namespace vlm::test::upgrade_messages {

inline const std::string kTitle = "Aggiornamento Velmoran";
inline const std::string kButtonBusy = "Attendere";
inline const std::string kButtonDone = "Finito";
inline const std::string kSuccess = "Aggiornamento concluso con successo";
inline const std::string kNotDone = "Aggiornamento non effettuato.";
inline const std::string kNoInstallation =
    "Non \xE8 stata trovata nessuna installazione da aggiornare.\r\nAggiornamento non effettuato.";

inline std::string TooOld(const std::string& version) {
  return "La versione installata su questo computer (" + version +
         ") \xE8 troppo bassa per essere aggiornata con questo upgrade.\r\n"
         "Prelevare l'aggiornamento appropriato alla versione installata.";
}

inline std::string TooNew(const std::string& version) {
  return "Questo aggiornamento \xE8 meno recente della versione installata (" + version +
         ")\r\ne non pu\xF2 quindi essere utilizzato.";
}

}  // namespace vlm::test::upgrade_messages
