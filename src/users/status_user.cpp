/*
 * Turns account status and privilege numbers into their Italian display texts; any other number
 * gives an empty string.
 */
#include "users/status_user.h"

namespace vlm {

std::string CStatusUser::Status_D(int32_t lStatus) {
  switch (lStatus) {
    case Attivo(): return "Attivo";
    case Sospeso(): return "Sospeso";
    case Eliminato(): return "Eliminato";
    default: return {};
  }
}

std::string PrivText(int32_t lPriv) {
  switch (lPriv) {
    case priv::Amministratore: return "Amministratore";
    case priv::Utente: return "Utente";
    default: return {};
  }
}

}  // namespace vlm
