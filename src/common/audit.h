#pragma once
// The audit trail: what the product's programs record in the system's event log (the
// Application log on Windows, syslog's authpriv on POSIX). Every text is made here, so
// the trail reads the same from every program. No text ever carries a password: a
// refused logon names the account only when the name is a known one, since a password
// typed into the name field must not reach the log.
#include <cstdint>
#include <string>

#include "platform/event_log.h"

namespace vlm::audit {

// The event numbers, stable: an office filters on them.
enum class EventId : uint32_t {
  CheckerStarted = 100,
  CheckerStopped = 101,
  CheckerStartFailed = 102,
  HooksMissing = 103,
  HooksReinstalled = 104,
  SettingsUnreadable = 105,
  SettingsReadAgain = 106,
  StaleClaimTaken = 110,
  ShutdownRequestCleared = 111,
  StoreTakenOverStaleClaim = 112,
  LockStarted = 200,
  LogonGranted = 201,
  LogonRefused = 202,
  DelayEngaged = 203,
  SuspendedForInactivity = 204,
  PasswordExpired = 205,
  PasswordChanged = 206,
  LockWaitsForKeyboard = 207,
  LockTookKeyboard = 208,
  LastAdministratorKept = 209,
  LogonNotRecorded = 210,
  LockStartFailed = 211,
  LogonRecordedLate = 212,
  LateLogonDropped = 213,
  AdminCommand = 300,
  StoreError = 400,
  LogError = 401,
  UpgradeStarted = 500,
  UpgradeFinished = 501,
};

struct Entry {
  EventId id;
  platform::EventLevel level;
  std::string text;
};

// The texts, one function per event.
[[nodiscard]] Entry CheckerStarted(bool debug);
[[nodiscard]] Entry CheckerStopped();
[[nodiscard]] Entry CheckerStartFailed(const std::string& what, int32_t number);
[[nodiscard]] Entry HooksMissing(const std::string& reason);
[[nodiscard]] Entry HooksReinstalled(bool succeeded);
// The settings cannot be read (`description` says why); the idle lock keeps `autolk`, the
// last value read (0: off).
[[nodiscard]] Entry SettingsUnreadable(const std::string& description, int32_t autolk);
[[nodiscard]] Entry SettingsReadAgain();
[[nodiscard]] Entry StaleClaimTaken(const std::string& claim);
[[nodiscard]] Entry ShutdownRequestCleared();
[[nodiscard]] Entry StoreTakenOverStaleClaim(const std::string& claim);
[[nodiscard]] Entry LockStarted();
[[nodiscard]] Entry LockStartFailed(const std::string& what, int32_t number);
[[nodiscard]] Entry LogonGranted(const std::string& user);
// `knownUser` empty when the name typed is no account of the store.
[[nodiscard]] Entry LogonRefused(const std::string& knownUser);
[[nodiscard]] Entry DelayEngaged(int32_t seconds, int32_t failures);
[[nodiscard]] Entry SuspendedForInactivity(const std::string& user);
[[nodiscard]] Entry PasswordExpired(const std::string& user);
[[nodiscard]] Entry PasswordChanged(const std::string& user);
[[nodiscard]] Entry LockWaitsForKeyboard();
[[nodiscard]] Entry LockTookKeyboard(bool closedMenu);
// Idle beyond DayStop, but the last active administrator: never suspended.
[[nodiscard]] Entry LastAdministratorKept(const std::string& user);
// The right password let `user` in, but the store could not record the logon; `why` says
// what stood in the way.
[[nodiscard]] Entry LogonNotRecorded(const std::string& user, const std::string& why);
// A logon not recorded at the time (210) that the store took later; `time` "hh:mm:ss" of the logon.
[[nodiscard]] Entry LogonRecordedLate(const std::string& user, const std::string& time);
// A logon not recorded at the time (210) that never will be; `why` says why not.
[[nodiscard]] Entry LateLogonDropped(const std::string& user, const std::string& time, const std::string& why);
// `who` the administrator named on the command line (empty: none), `account` the account
// the command works on (empty: none), `exitCode` the program's result.
[[nodiscard]] Entry AdminCommand(const std::string& who, const std::string& command, const std::string& account,
                                 int exitCode);
[[nodiscard]] Entry StoreError(const std::string& what, int32_t number);
[[nodiscard]] Entry LogError(const std::string& what, int32_t number);
[[nodiscard]] Entry UpgradeStarted(const std::string& installedVersion);
[[nodiscard]] Entry UpgradeFinished(bool succeeded, const std::string& outcome);

// Where the entries go: the system's event log unless a test put a sink of its own.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(const Entry& entry) noexcept = 0;
};

// Records one entry, the running program's name before its text. Never throws: the
// trail must not stop the work it records.
void Record(const Entry& entry) noexcept;

// For tests: entries go to `sink` while the scope lasts.
class ScopedSink {
 public:
  explicit ScopedSink(Sink& sink);
  ~ScopedSink();
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  Sink* previous_;
};

}  // namespace vlm::audit
