#pragma once
// The logon program: the lock screen stays up until a person logs on under the account
// rules; then the program ends and the workstation is unlocked.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/clock.h"
#include "logon/logon_rules.h"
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
  Unlocked,    // a person logged on; the store has the logon, unless it could not take it
  ScreenGone,  // the lock screen ended (input closed, display gone)
};

[[nodiscard]] LogonEnd RunLogon(const LogonEnvironment& env);

// A logon that let its user in but that the store did not take (a full disk, a store in
// use): what writing it later needs. The password is not kept, so the later write does not
// renew its hash; the next recorded logon does.
struct UnrecordedLogon {
  LogonCheck check;  // the account as it was verified
  Date at = 0;       // when the user was let in
};

// As above; `unrecorded` is set when the logon that unlocked could not be recorded.
[[nodiscard]] LogonEnd RunLogon(const LogonEnvironment& env, std::optional<UnrecordedLogon>& unrecorded);

// How an unrecorded logon is tried again: after a wait that doubles from `firstWaitMs` up
// to `longestWaitMs`, until the store takes it or `giveUpAfterMs` have been waited in all.
struct LateRecordRules {
  const LogonStore* store = nullptr;
  std::function<void(int32_t)> pause;  // waits the given milliseconds
  int32_t firstWaitMs = 5000;
  int32_t longestWaitMs = 60000;
  int64_t giveUpAfterMs = int64_t{24} * 60 * 60 * 1000;
};

enum class LateRecord {
  Recorded,   // the store has the logon now
  NotNeeded,  // the store has moved on: a later logon of the account, or the account changed
  GaveUp,     // the store never took it within the bound
};

// Writes `logon` into the store as the logon would have (its date, and the logged-on user
// unless someone has logged on since), under the same rules again, once the store takes
// it. Holds nothing between attempts; records the outcome in the event log.
[[nodiscard]] LateRecord RecordLogonLater(const UnrecordedLogon& logon, const LateRecordRules& rules);

}  // namespace vlm::logon
