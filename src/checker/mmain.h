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

// The program's exit code: 0 after an unload and for a second instance; 1 when the form
// could not be loaded (the reason on standard error).
[[nodiscard]] int32_t Main();

}  // namespace vlm::MMain
