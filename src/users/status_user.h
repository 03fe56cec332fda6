#pragma once
// CStatusUser: the account states and their Italian texts.
#include <cstdint>
#include <string>

namespace vlm {

class CStatusUser {
 public:
  [[nodiscard]] static constexpr int32_t Attivo() noexcept { return 0; }
  [[nodiscard]] static constexpr int32_t Sospeso() noexcept { return 1; }
  [[nodiscard]] static constexpr int32_t Eliminato() noexcept { return 2; }
  [[nodiscard]] static constexpr int32_t TotStatus() noexcept { return 3; }

  // "Attivo", "Sospeso", "Eliminato"; an empty text for any other value.
  [[nodiscard]] static std::string Status_D(int32_t lStatus);
};

// Privilege values of an account and their texts.
namespace priv {
inline constexpr int32_t Amministratore = 1;
inline constexpr int32_t Utente = 2;
}  // namespace priv

// "Amministratore" for 1, "Utente" for 2, an empty text for any other value.
[[nodiscard]] std::string PrivText(int32_t lPriv);

}  // namespace vlm
