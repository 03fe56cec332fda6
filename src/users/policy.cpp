// CUsers: the account operations that the logon and administration programs use.
#include <climits>

#include "common/ansi.h"
#include "common/kor_common.h"
#include "common/trapped_result.h"
#include "users/store_copies.h"
#include "users/users.h"

namespace vlm {

namespace {
using users_detail::PlaceRecord;
using users_detail::RecordAt;

constexpr int32_t kFirstPasswordAgeDays = 730;
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunServicesKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";

// True picks the Run key and false the RunServices key; SetAutoStart and GetAutoStart both use it
// under the local-machine hive.
const char* AutoStartKey(bool fRun) { return fRun ? kRunKey : kRunServicesKey; }


// The next record number after `count`; a count at the top of its range overflows (6).
int32_t NextNumber(int32_t& count) {
  // Checked before the increment, so a raise leaves the count as it was.
  if (count == INT32_MAX) Raise(err::Overflow);
  return ++count;
}
}  // namespace

// The new account gets number count + 1, its name trimmed and its password stored only as a hash.
// TrappedResult turns anything raised inside into the returned code.
int32_t CUsers::AddUser(const std::string& sUser, const std::string& sPass, int32_t lPriv, int32_t lStatus,
                        int32_t lDayPass, int32_t lDayStop) {
  return TrappedResult([&] {
    UserRecord& r = PlaceRecord(tables_.users, NextNumber(tables_.count));
    const Date now = clock_->Now();
    r.User = Trim(sUser);
    r.Pass = HashPassword(sPass);
    r.Priv = lPriv;
    r.DayPass = lDayPass;
    r.DayStop = lDayStop;
    r.LastLogin = now;
    // Counted in days, not calendar years: a new account's first password is 730 days old.
    r.LastPass = AddDays(now, -kFirstPasswordAgeDays);
    r.Stato = lStatus;
    return err::Ok;
  });
}

int32_t CUsers::EditUser(int32_t lUserId, const std::string& sUser, const std::string& sPass, int32_t lPriv,
                         int32_t lStatus, int32_t lDayPass, int32_t lDayStop, Date /*dtLastLogin*/,
                         Date dtLastPass) {
  return TrappedResult([&] {
    // Ids run 0..count; 0 passes this check but is refused just below.
    if (lUserId > tables_.count || lUserId < 0) return err::SubscriptOutOfRange;
    UserRecord& r = RecordAt(tables_.users, lUserId);
    // Names match ignoring letter case. sUser only identifies the account and is never written
    // back, so EditUser cannot rename it.
    if (lUserId == 0 || ToUpper(r.User) != ToUpper(sUser)) return err::RequestRefused;
    // The stored hash handed back unchanged counts as the same password.
    const bool samePass =
        (sPass == r.Pass && IsPasswordHashText(r.Pass)) || VerifyPasswordText(sPass, r.Pass);
    const Date now = clock_->Now();
    // A new password restarts its age at now. An unchanged one takes the caller's dtLastPass,
    // unless that is the zero date, which keeps the stored value.
    if (!samePass) {
      r.LastPass = now;
    } else if (dtLastPass != kZeroDate) {
      r.LastPass = dtLastPass;
    }
    // Any change of status also stamps LastLogin with now.
    if (r.Stato != lStatus) r.LastLogin = now;
    // Rehashed only when changed, so resending the same password keeps its stored hash and salt.
    if (!samePass) r.Pass = HashPassword(sPass);
    r.Priv = lPriv;
    r.Stato = lStatus;
    r.DayPass = lDayPass;
    r.DayStop = lDayStop;
    return err::Ok;
  });
}

// This is a soft delete: the record stays and only its status becomes Eliminato. Ids of 0 or below
// change nothing and return Ok. Nothing here is trapped, so an id beyond the count raises instead
// of returning a code.
int32_t CUsers::DelUser(int32_t lIdUser) {
  if (lIdUser > tables_.count) Raise(err::SubscriptOutOfRange);
  if (lIdUser > 0) RecordAt(tables_.users, lIdUser).Stato = CStatusUser::Eliminato();
  return err::Ok;
}

// Only a record already marked Eliminato is purged. Its name is cleared, so FindUser can no longer
// match it.
void CUsers::PurgeDeleted(int32_t lIdUser) {
  if (lIdUser < 1 || lIdUser > tables_.count) Raise(err::SubscriptOutOfRange);
  UserRecord& r = RecordAt(tables_.users, lIdUser);
  if (r.Stato != CStatusUser::Eliminato()) return;
  // A live account of the same name keeps its history.
  const std::string name = r.User;
  r.User.clear();
  // FindUser skips deleted records, so another deleted account of the same name does not keep the
  // history.
  if (FindUser(name, false) == 0) (void)ForgetHistoryOf(name);
}

// Compares the trimmed name exactly, letter case included, from record 1 up. Returns the lowest
// match, or 0 when there is none.
int32_t CUsers::FindUser(const std::string& sUser, bool fIncDel) const {
  const std::string name = Trim(sUser);
  for (int32_t n = 1; n <= tables_.count; ++n) {
    const UserRecord& r = RecordAt(tables_.users, n);
    if (r.User == name && (fIncDel || r.Stato != CStatusUser::Eliminato())) return n;
  }
  return 0;
}

// Tries each record in turn, deleted ones included, and returns the first whose hash verifies, or
// 0.
int32_t CUsers::FindPass(const std::string& sPass) const {
  for (int32_t n = 1; n <= tables_.count; ++n) {
    if (VerifyPasswordText(sPass, RecordAt(tables_.users, n).Pass)) return n;
  }
  return 0;
}

bool CUsers::HaveAdmin() const { return ActiveAdministrators() > 0; }

int32_t CUsers::ActiveAdministrators() const {
  int32_t admins = 0;
  for (int32_t n = 1; n <= tables_.count; ++n) {
    const UserRecord& r = RecordAt(tables_.users, n);
    if (r.Priv == priv::Amministratore && r.Stato == CStatusUser::Attivo()) ++admins;
  }
  return admins;
}

int32_t CUsers::DelOldPassList() {
  const int32_t rc = TrappedResult([&] {
    // Resets the history to kTableStep + 1 empty entries, slot 0 among them.
    tables_.oldPass.assign(users_detail::kTableStep + 1, OldPassRecord{});
    tables_.oldCount = 0;
    return err::Ok;
  });
  if (rc != err::Ok) return rc;
  // The save's own result is not passed on.
  (void)SaveData();
  return err::Ok;
}

// The store is unlocked for the wipe and locked again after. Anything raised while wiping is
// swallowed, and Ok is returned whatever happens.
int32_t CUsers::DestroyAll() {
  (void)UnlockFile();
  try {
    if (KorCommon::FileExists(storePath_)) (void)KorCommon::WipeFile(storePath_, true, 1);
    users_detail::RemoveLeftCopies(storePath_);
  } catch (...) {
  }
  (void)LockFile();
  return err::Ok;
}

void CUsers::SetAutoStart(bool fYes, const std::string& sProg, const std::string& sRegKey, bool fRun) {
  if (fYes) {
    (void)registry_.WriteString(platform::kHkeyLocalMachine, AutoStartKey(fRun), sRegKey, sProg);
  } else {
    (void)registry_.DeleteRegValue(platform::kHkeyLocalMachine, AutoStartKey(fRun), sRegKey);
  }
}

std::string CUsers::GetAutoStart(const std::string& sRegKey, bool fRun) {
  constexpr int32_t kBufferChars = 255;
  // An absent value gives the empty default; the read is limited to 255 characters.
  return registry_.ReadString(platform::kHkeyLocalMachine, AutoStartKey(fRun), sRegKey, "", kBufferChars);
}

}  // namespace vlm
