#pragma once
// MMain: the checker's start-up. One instance per user session: a second start ends
// at once, saying so on standard error. Otherwise the form is loaded (never shown) and the program lives in
// its message loop until the form unloads ("ShutCk", the session's end, a close request).
#include <cstdint>

namespace vlm::MMain {

// The single-instance name of the checker.
inline constexpr char kInstanceName[] = "VelmoranCk";

// What a second start says before it ends.
inline constexpr char kAlreadyRunning[] = "il controllo attivit\xE0 \xE8 gi\xE0 in esecuzione per questo utente.";

// What a start says, on standard error and in the event log, when the instance name
// cannot be had at all (never taken for a running instance: the idle lock would be off
// without a word).
inline constexpr char kInstanceUnavailable[] =
    "impossibile verificare se il controllo attivit\xE0 \xE8 gi\xE0 in esecuzione: nome dell'istanza non utilizzabile";

// The program's exit code: 0 after an unload and for a second instance; 1 when the
// instance name or the form could not be had (the reason on standard error).
[[nodiscard]] int32_t Main();

}  // namespace vlm::MMain
