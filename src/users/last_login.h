#pragma once
// LastLogin is written at a logon, and by the administration program when it creates an
// account or changes its state (the inactivity period starts again there). The store has
// no other field to tell them apart, so the second does: an administrative write falls on
// second 0 (the account has never logged on) or 30 (its state changed; the last logon, if
// any, came before), and a logon is written on any other second. The administration
// program's listing reads the mark; the account rules read the date as it is.
#include "common/datetime.h"

namespace vlm {

enum class LoginMark {
  Logon,          // the logon program's write
  NeverLoggedOn,  // created, and no logon since
  StateChanged,   // suspended, reactivated or deleted since the last logon (if any)
};

// The time a logon at `now` is recorded with: `now`, or a second later on a mark.
[[nodiscard]] Date LogonStamp(Date now);

// The time an administrative write at `now` is recorded with: the latest second not after
// `now` that carries `mark` (at most a minute earlier). `mark` is not Logon.
[[nodiscard]] Date AdministrativeStamp(Date now, LoginMark mark);

// What wrote `lastLogin`.
[[nodiscard]] LoginMark MarkOf(Date lastLogin);

}  // namespace vlm
