#pragma once
// CUsers: the product's user store. It loads the protected store file into memory, gives
// access to one account at a time (Index and the field properties), writes the store back
// whole, and can hold the store open with a deny-write lock so that no other process of
// the product can change or delete it. Every program of the product uses this class on
// the same file, so the file format (store_format.h) binds all of them.
//
// Results: 0 or a run-time error number (common/error_numbers.h). What is raised is
// vlm::AppError: Index beyond Count (-1, "CUsers.Index"), a field of a negative Index (9),
// DelUser beyond Count (9), a loop over a Count that the tables cannot hold (9).
//
// Passwords are not kept in the clear: the Pass field of an account and of a history
// entry holds a salted PBKDF2-HMAC-SHA256 hash text (see password_hash.h). Writing Pass,
// AddUser, EditUser and AddOld hash the password they are given; FindPass, FindOld,
// CheckPass and EditUser verify against the hash. A store written by an older program of
// the product holds passwords as given: they verify by exact comparison, an account's is
// replaced by its hash through RenewPass once it has verified, and history entries are
// hashed at the next save.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/datetime.h"
#include "common/registry.h"
#include "crypt/gen_crypt.h"
#include "platform/file_system.h"
#include "users/password_hash.h"
#include "users/status_user.h"
#include "users/user_records.h"

namespace vlm {

// Opens the store file the way every reader of the product does: 0 or the error number.
[[nodiscard]] int32_t OpenStoreForReading(const std::string& storePath, platform::File& in);

class CUsers {
 public:
  // What a program may change about an object; the defaults are the product's.
  struct Setup {
    const Clock* clock = nullptr;                // "now" (DefaultClock() when null)
    std::string storePath;                       // the store file (system folder + hidden name when empty)
    const ProductConfig* config = nullptr;       // keys and names (the configuration beside the program when null)
    std::shared_ptr<RandomSource> random;        // the cipher's random values (uniform when null)
    SaltSource salt;                             // password salts (the system's entropy when empty)
    int32_t passwordIterations = kPasswordIterations;  // PBKDF2 rounds of newly hashed passwords
    // Passwords remembered per user (the setting PassHistory, read at each use, when not given).
    std::optional<int32_t> historyDepth;
  };

  // Creation: empty tables with room for 100 records, LockOnMe false, the store path
  // worked out once. Raises AppError when the product configuration cannot be had.
  CUsers();
  explicit CUsers(Setup setup);
  // Releases the lock (errors ignored).
  ~CUsers();
  CUsers(const CUsers&) = delete;
  CUsers& operator=(const CUsers&) = delete;

  // Turns lock management on, whatever flag is given (no caller needs it off).
  void Constructor(bool fLockOnMe);
  // Whether this object manages the store lock. Turning it off while the lock is held
  // leaves the lock held until it is turned on again and UnlockFile is called, or the
  // object ends.
  void LockOnMe(bool fNew) noexcept { lockOnMe_ = fNew; }
  [[nodiscard]] bool LockOnMe() const noexcept { return lockOnMe_; }
  // True while this object holds the store open with the deny-write lock.
  [[nodiscard]] bool HoldsLock() const noexcept { return lock_.IsOpen(); }
  // True when the last LockFile found the store but could not take its lock (another
  // program had it open with write access for a moment): LockFile reports nothing, so a
  // guard that must hold the store asks here and tries again.
  [[nodiscard]] bool LockRefused() const noexcept { return lockRefused_ && !lock_.IsOpen(); }

  // With LockOnMe: takes the deny-write lock when the store exists (nothing when held
  // already). Always 0; failures are ignored.
  int32_t LockFile();
  // With LockOnMe: releases the lock. Always 0.
  int32_t UnlockFile();

  // Loads the store: 0, 53 when missing, 62 when a length or count field lies beyond the
  // file, the cipher's number when the account text does not decipher, 13 for text that
  // is not hexadecimal, a history text that does not decipher, a field that does not
  // convert or an account text that holds no record at all, 9 for a record with too few
  // fields. After a load that found damage, SaveData writes nothing and returns the
  // load's number until a load succeeds: half a store never replaces a whole one. A store whose account text is
  // empty is deleted (and 0 returned); a damaged store is never deleted. What was read
  // before a failure stays in memory.
  [[nodiscard]] int32_t GetData();
  // Writes the store whole: 0 or the failure's number. The three texts are enciphered
  // before the file is touched, and the new content replaces the old one only once it is
  // complete, so a failure leaves the previous store as it was. While another process
  // holds the lock the result is 70 and nothing changes; a name holding a record
  // separator (code 1 or 13) gives 5, a text beyond the cipher's limit the cipher's number.
  [[nodiscard]] int32_t SaveData();

  // The plain account text of records 1..Count and the plain history text of entries
  // 1..OldCount, as written (enciphered) to the store.
  [[nodiscard]] std::string UdtToString() const;
  [[nodiscard]] std::string UdtToString2() const;

  [[nodiscard]] const std::string& ActiveUsr() const noexcept { return tables_.activeUsr; }
  void ActiveUsr(const std::string& sNew) { tables_.activeUsr = sNew; }

  [[nodiscard]] int32_t Count() const noexcept { return tables_.count; }
  [[nodiscard]] int32_t OldCount() const noexcept { return tables_.oldCount; }

  // The selected account (0 selects a spare record that is never saved). Writing a value
  // above Count raises -1 "Indice oltre il valore massimo" and keeps the old value.
  [[nodiscard]] int32_t Index() const noexcept { return index_; }
  void Index(int32_t lIndex);

  // Fields of the selected account; a negative Index raises 9. Writes change only the
  // object in memory.
  [[nodiscard]] std::string User() const;
  // The stored hash text of the password.
  [[nodiscard]] std::string Pass() const;
  // Stores the hash of `sNew` (a fresh salt).
  void Pass(const std::string& sNew);
  [[nodiscard]] int32_t Priv() const;
  [[nodiscard]] std::string Priv_D() const;
  [[nodiscard]] int32_t DayPass() const;
  void DayPass(int32_t lDayPass);
  [[nodiscard]] int32_t DayStop() const;
  void DayStop(int32_t lDayStop);
  [[nodiscard]] Date LastLogin() const;
  void LastLogin(Date dtLastLogin);
  [[nodiscard]] Date LastPass() const;
  void LastPass(Date dtLastPass);
  [[nodiscard]] int32_t Stato() const;
  void Stato(int32_t lNew);
  [[nodiscard]] std::string Stato_D() const;

  // True when `sPass` is the password of the selected account (a negative Index raises 9).
  [[nodiscard]] bool CheckPass(const std::string& sPass) const;
  // Verifies `sPass` against a decoy hash of this object's rounds, always false: the work
  // of CheckPass for a name that is no account.
  [[nodiscard]] bool CheckDecoyPass(const std::string& sPass) const;
  // When `sPass` is the selected account's password and it is stored as given or with
  // fewer rounds than new hashes get, stores its hash now (LastPass kept): true when it
  // did. Called after a successful logon or administrator check, before the save.
  bool RenewPass(const std::string& sPass);

  // --- Account operations (none writes the file but DelOldPassList and DestroyAll) ---
  // Appends an account: LastLogin now, LastPass now less 730 days. 0 or the error number.
  [[nodiscard]] int32_t AddUser(const std::string& sUser, const std::string& sPass, int32_t lPriv, int32_t lStatus,
                                int32_t lDayPass, int32_t lDayStop);
  // Edits account lUserId when its name equals sUser ignoring case: 0; -2 when the name
  // differs or lUserId is 0; 9 when lUserId lies outside 0..Count. A password that
  // verifies against the stored hash, or equals the stored hash text itself (a caller
  // handing back what Pass read), counts as unchanged. dtLastLogin is not used.
  [[nodiscard]] int32_t EditUser(int32_t lUserId, const std::string& sUser, const std::string& sPass, int32_t lPriv,
                                 int32_t lStatus, int32_t lDayPass, int32_t lDayStop, Date dtLastLogin,
                                 Date dtLastPass);
  // Marks account lIdUser deleted (nothing for 0 or less); raises 9 above Count. Always 0.
  int32_t DelUser(int32_t lIdUser);
  // Removes a deleted account for good: its name is cleared, so the next SaveData drops
  // the record, and its history goes. Nothing for an account in another state; raises 9
  // outside 1..Count.
  void PurgeDeleted(int32_t lIdUser);
  // Forgets every history entry of sUser (exact name): how many went.
  int32_t ForgetHistoryOf(const std::string& sUser);
  // The first account with the trimmed name (exact case) that is live, or any when
  // fIncDel; 0 when none.
  [[nodiscard]] int32_t FindUser(const std::string& sUser, bool fIncDel) const;
  // The first account, in any state, whose password is sPass; 0 when none.
  [[nodiscard]] int32_t FindPass(const std::string& sPass) const;
  // True when an active administrator exists.
  [[nodiscard]] bool HaveAdmin() const;
  // How many active administrators there are.
  [[nodiscard]] int32_t ActiveAdministrators() const;
  // Appends a history entry (name trimmed, password hashed, now) and forgets the user's
  // entries beyond the latest HistoryDepth (none is kept with 0): empty on success,
  // otherwise the error number. A full history never refuses an entry.
  [[nodiscard]] std::optional<int32_t> AddOld(const std::string& sUser, const std::string& sPass);
  // The first history entry of sUser (not trimmed) whose password is sPass; 0 when none.
  [[nodiscard]] int32_t FindOld(const std::string& sUser, const std::string& sPass) const;
  // Empties the history and saves the store (the save's result is not passed on).
  [[nodiscard]] int32_t DelOldPassList();
  // Destroys the store file (attributes cleared, overwritten with zeros, deleted) when it
  // can; the tables in memory stay. Always 0.
  int32_t DestroyAll();
  // The machine's Run (fRun) or RunServices value named sRegKey: written with sProg when
  // fYes, deleted otherwise.
  void SetAutoStart(bool fYes, const std::string& sProg, const std::string& sRegKey, bool fRun);
  [[nodiscard]] std::string GetAutoStart(const std::string& sRegKey, bool fRun);

  // Passwords remembered per user: the setup's, or the setting's (0 to 24, default 10).
  [[nodiscard]] int32_t HistoryDepth() const;

  // The store file this object reads and writes.
  [[nodiscard]] const std::string& StorePath() const noexcept { return storePath_; }

 private:
  [[nodiscard]] UserRecord& Selected();
  [[nodiscard]] const UserRecord& Selected() const;
  [[nodiscard]] std::string HashPassword(const std::string& sPass) const;
  [[nodiscard]] int32_t LoadStore();
  [[nodiscard]] int32_t WriteStore();
  void PackLists();
  // Before a save: each user's latest HistoryDepth entries, hashed, and the oldest of all
  // users dropped while the history text would pass the cipher's limit.
  void ReadyHistoryForSave();
  void DropHistoryBeyond(const std::string& user, int32_t keep);
  void DropHistoryEntry(int32_t n);
  [[nodiscard]] std::string HistoryHash(const std::string& user, const std::string& sPass) const;

  const Clock* clock_;
  std::string storePath_;
  std::unique_ptr<CGenCrypt> crypt_;
  std::string dataKey_;
  SaltSource salt_;
  int32_t passwordIterations_;
  std::optional<int32_t> historyDepth_;
  CStatusUser status_;
  mutable CRegistry registry_;  // reads settings from const operations

  users_detail::StoreTables tables_;
  int32_t index_ = 0;
  int32_t loadDamage_ = 0;  // the number of the last load's damage (0: none)
  bool lockOnMe_ = false;
  platform::File lock_;
  bool lockRefused_ = false;
};

}  // namespace vlm
