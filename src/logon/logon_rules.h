#pragma once
// The account rules at logon, on a store loaded for the attempt. The password is verified
// first: only the right password of an active account reaches the inactivity and validity
// rules, so a stranger can neither probe names nor suspend someone else's account.
#include <cstdint>
#include <string>

#include "common/datetime.h"
#include "users/users.h"

namespace vlm::logon {

// Whole days from `from` to `now` (negative when `now` is earlier).
[[nodiscard]] int64_t WholeDaysSince(Date from, Date now);

// With a period above 0, more than `days` whole days since `since` (exactly `days` is fine).
[[nodiscard]] bool PeriodExceeded(int32_t days, Date since, Date now);

enum class Verdict {
  Refused,         // unknown, deleted or suspended account, or a wrong password: one answer for all
  Inactive,        // right password, but unused longer than DayStop: the account is to be suspended
  PasswordExpired, // right password, older than DayPass: a new one before getting in
  Granted,
};

struct LogonCheck {
  Verdict verdict = Verdict::Refused;
  int32_t account = 0;   // the account's number in the loaded store (0 when refused)
  std::string name;      // the account's stored name
  std::string passHash;  // the stored password as verified, to see that it has not changed meanwhile
  // The account is the last active administrator and unused longer than DayStop: it is
  // not suspended (nobody could reactivate it), and the event is to be recorded.
  bool lastAdministratorKept = false;
};

// The rules for `name` (trimmed, exact case) and `password`. Selects the account.
[[nodiscard]] LogonCheck CheckLogon(CUsers& users, const std::string& name, const std::string& password, Date now);

// The rules again for the account of `check` in a store loaded anew: the same name,
// still active, with the password verified before (Refused when any of that has changed).
// Selects the account.
[[nodiscard]] LogonCheck Recheck(CUsers& users, const LogonCheck& check, Date now);

enum class NewPasswordProblem { None, Mismatch, TooShort, UsedBefore };

// A new password typed twice for the selected account `name`: the two equal, long enough,
// neither the current one nor one of this user's history.
[[nodiscard]] NewPasswordProblem CheckNewPassword(const CUsers& users, const std::string& name,
                                                  const std::string& first, const std::string& again);

// Seconds to wait before the next attempt after `consecutiveFailures` refusals in a row:
// none for the first two, then 2, 4, 8 ... up to 60.
[[nodiscard]] int32_t FailureDelaySeconds(int32_t consecutiveFailures);

}  // namespace vlm::logon
