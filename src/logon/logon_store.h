#pragma once
// The user store as the logon program uses it: loaded afresh for every attempt (reading
// needs nobody's leave), and changed through the command channel's hand-over with the
// activity checker, or directly when no checker guards the store.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "users/store_hand_over.h"
#include "users/users.h"

namespace vlm::logon {

// The value the channel holds while the logon program works on the store.
inline constexpr char kLogonClaim[] = "Velmoran";

struct StoreWay {
  CUsers::Setup setup;  // how every CUsers of the program is made (clock, store path ...)
  // Opens the command channel; nothing when it cannot be opened (the store is then written directly).
  std::function<std::shared_ptr<ChannelPort>()> openChannel;
  std::function<void(int32_t)> pause;  // waits the given milliseconds
  int32_t pollMs = 50;
  int32_t handOverTimeoutMs = 5000;
};

enum class WriteOutcome {
  Saved,
  Abandoned,    // the change found the store changed meanwhile and wrote nothing
  Busy,         // another program works on the store
  NoAnswer,     // the checker did not hand the store over in time
  LoadFailed,   // the store could not be read once taken (`error`)
  SaveFailed,   // the store could not be written (`error`)
};

struct WriteResult {
  WriteOutcome outcome = WriteOutcome::Saved;
  int32_t error = 0;
};

// Virtual so that tests can stand in for the disk (a save that fails as on a full one).
class LogonStore {
 public:
  explicit LogonStore(StoreWay way) : way_(std::move(way)) {}
  virtual ~LogonStore() = default;
  LogonStore(const LogonStore&) = delete;
  LogonStore& operator=(const LogonStore&) = delete;

  // A fresh object with the store loaded: 0 or GetData's error number.
  [[nodiscard]] virtual int32_t Load(std::unique_ptr<CUsers>& users) const;

  // Takes the store, loads it, lets `change` work on it and saves it, then gives the
  // store back. `change` returns false to leave the store as it is.
  [[nodiscard]] virtual WriteResult Change(const std::function<bool(CUsers&)>& change) const;

 private:
  StoreWay way_;
};

}  // namespace vlm::logon
