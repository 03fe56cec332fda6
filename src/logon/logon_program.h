#pragma once
// The logon program: the lock screen stays up until a person logs on under the account
// rules; then the program ends and the workstation is unlocked.
#include <cstdint>
#include <functional>
#include <string>

#include "common/clock.h"
#include "logon/logon_store.h"
#include "platform/lock_screen.h"

namespace vlm::logon {

// The single-instance name: the checker starts the program again at every idle tick.
inline constexpr char kLogonInstance[] = "Velmoran-Logon";

// What a start says, on standard error and in the event log, when the instance name
// cannot be had at all: never taken for a lock screen already shown.
inline constexpr char kLogonInstanceUnavailable[] =
    "impossibile verificare se il blocco \xE8 gi\xE0 mostrato: nome dell'istanza non utilizzabile";

struct LogonEnvironment {
  platform::LockScreen* screen = nullptr;
  const Clock* clock = nullptr;         // "now" of the rules (DefaultClock() when null)
  std::function<void(int32_t)> pause;   // waits the given milliseconds (the delay after failures)
  const LogonStore* store = nullptr;
  int32_t handOverTimeoutMs = 5000;     // for the message when the checker does not answer
  // Records an event of an account (nothing when empty).
  std::function<void(const std::string& user, const std::string& text)> recordEvent;
};

enum class LogonEnd {
  Unlocked,    // a person logged on; the store has the logon
  ScreenGone,  // the lock screen ended (input closed, display gone)
};

[[nodiscard]] LogonEnd RunLogon(const LogonEnvironment& env);

}  // namespace vlm::logon
