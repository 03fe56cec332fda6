#include "logon/logon_rules.h"

#include <algorithm>

#include "users/password_policy.h"
#include "users/status_user.h"

namespace vlm::logon {

namespace {
constexpr int64_t kSecondsPerDay = 86400;
constexpr int32_t kFreeFailures = 2;
constexpr int32_t kMaxDelaySeconds = 60;
}  // namespace

int64_t WholeDaysSince(Date from, Date now) { return SecondsBetween(from, now) / kSecondsPerDay; }

bool PeriodExceeded(int32_t days, Date since, Date now) { return days > 0 && WholeDaysSince(since, now) > days; }

namespace {
// True when the selected account is the only active administrator of the store.
bool IsLastActiveAdministrator(const CUsers& users) {
  return users.Priv() == priv::Amministratore && users.Stato() == CStatusUser::Attivo() &&
         users.ActiveAdministrators() == 1;
}

// The verdict for the selected account, whose password has been verified.
LogonCheck Judge(const CUsers& users, int32_t id, Date now) {
  LogonCheck check;
  check.account = id;
  check.name = users.User();
  check.passHash = users.Pass();
  const bool inactive = PeriodExceeded(users.DayStop(), users.LastLogin(), now);
  if (inactive && IsLastActiveAdministrator(users)) {
    // Suspending it would leave the store with nobody to administer it.
    check.lastAdministratorKept = true;
  } else if (inactive) {
    check.verdict = Verdict::Inactive;
    return check;
  }
  if (PeriodExceeded(users.DayPass(), users.LastPass(), now)) {
    check.verdict = Verdict::PasswordExpired;
  } else {
    check.verdict = Verdict::Granted;
  }
  return check;
}

// The live account named `name`, selected, when it is active; 0 otherwise.
int32_t FindActive(CUsers& users, const std::string& name) {
  const int32_t id = users.FindUser(name, false);
  if (id == 0) return 0;
  users.Index(id);
  return users.Stato() == CStatusUser::Attivo() ? id : 0;
}
}  // namespace

LogonCheck CheckLogon(CUsers& users, const std::string& name, const std::string& password, Date now) {
  // Every attempt verifies one password, a name that is no account against a decoy, so
  // that the time an attempt takes tells neither which names exist nor which are suspended.
  const int32_t id = users.FindUser(name, false);
  if (id != 0) users.Index(id);
  const bool verified = id != 0 ? users.CheckPass(password) : users.CheckDecoyPass(password);
  if (id == 0 || !verified || users.Stato() != CStatusUser::Attivo()) return {};
  return Judge(users, id, now);
}

LogonCheck Recheck(CUsers& users, const LogonCheck& check, Date now) {
  const int32_t id = FindActive(users, check.name);
  if (id == 0 || users.Pass() != check.passHash) return {};
  return Judge(users, id, now);
}

NewPasswordProblem CheckNewPassword(const CUsers& users, const std::string& name, const std::string& first,
                                    const std::string& again) {
  if (first != again) return NewPasswordProblem::Mismatch;
  if (first.size() < kMinPasswordLength) return NewPasswordProblem::TooShort;
  if (users.CheckPass(first) || users.FindOld(name, first) != 0) return NewPasswordProblem::UsedBefore;
  return NewPasswordProblem::None;
}

int32_t FailureDelaySeconds(int32_t consecutiveFailures) {
  if (consecutiveFailures <= kFreeFailures) return 0;
  const int32_t doublings = consecutiveFailures - kFreeFailures;
  // 2^6 is already beyond the cap.
  if (doublings >= 6) return kMaxDelaySeconds;
  return std::min(kMaxDelaySeconds, 1 << doublings);
}

}  // namespace vlm::logon
