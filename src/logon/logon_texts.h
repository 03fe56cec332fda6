#pragma once
// What the logon program says, in Italian (Windows-1252).
#include <cstdint>
#include <string>

namespace vlm::logon::text {

inline constexpr char kTitle[] = "Velmoran - Accesso";
inline constexpr char kChangeTitle[] = "Velmoran - Cambio password";
inline constexpr char kUserLabel[] = "Utente:";
inline constexpr char kPasswordLabel[] = "Password:";
inline constexpr char kLogonButton[] = "Accedi";
inline constexpr char kNewPasswordLabel[] = "Nuova password:";
inline constexpr char kAgainLabel[] = "Ripetere la password:";
inline constexpr char kChangeButton[] = "Cambia";

inline constexpr char kLocked[] = "Postazione bloccata: inserire nome utente e password.";
inline constexpr char kNoName[] = "Inserire il nome utente.";
// One answer for an unknown, deleted or suspended account and for a wrong password.
inline constexpr char kRefused[] = "Nome utente o password errati.";
// The event recorded when the last active administrator, unused beyond DayStop, logs on.
inline constexpr char kLastAdministratorKept[] =
    "Ultimo amministratore attivo, inattivo oltre il limite: non sospeso, accesso consentito.";
inline constexpr char kSuspended[] =
    "L'utente \xE8 stato sospeso perch\xE9 non accedeva da troppo tempo: rivolgersi a un amministratore.";
inline constexpr char kMismatch[] = "Le due password non coincidono: riprovare.";
inline constexpr char kUsedBefore[] = "La password scelta \xE8 gi\xE0 stata usata: sceglierne un'altra.";
inline constexpr char kStoreChanged[] = "L'archivio utenti \xE8 cambiato nel frattempo: ripetere l'accesso.";
inline constexpr char kUnexpected[] = "Errore imprevisto: riprovare.";
inline constexpr char kStoreBusy[] = "L'archivio utenti \xE8 in uso da un altro programma: riprovare tra poco.";

// "La password di mario è scaduta: ..." and the other texts that carry a value.
[[nodiscard]] std::string Expired(const std::string& name);
[[nodiscard]] std::string TooShort();
[[nodiscard]] std::string NoAnswer(int32_t timeoutMs);
[[nodiscard]] std::string StoreUnreadable(int32_t error);
[[nodiscard]] std::string StoreUnwritable(int32_t error);
[[nodiscard]] std::string Wait(int32_t seconds);
[[nodiscard]] std::string Unexpected(int32_t error);

}  // namespace vlm::logon::text
