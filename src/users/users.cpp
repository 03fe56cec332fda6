// CUsers: creation, the store lock, loading, saving and the fields of the selected account.
#include "users/users.h"

#include "common/ansi.h"
#include "common/caught_error.h"
#include "common/kor_common.h"
#include "common/trapped_result.h"
#include "users/record_text.h"
#include "users/store_copies.h"
#include "users/store_format.h"

namespace vlm {

namespace {
using users_detail::RecordAt;
using users_detail::TemporaryPathBeside;

// The store's file name, held by the product only in enciphered form.
std::string StoreFileName(const ProductConfig& config, const CGenCrypt& crypt) {
  return crypt.DecStoS(CGenCrypt::DeHexString(config.storeNameHex), config.storeNameKey);
}

// Writes the whole content to a new file and puts it in place of the store.
int32_t ReplaceWhole(const std::string& storePath, const std::vector<uint8_t>& content) {
  const std::string temporary = TemporaryPathBeside(storePath);
  platform::File out;
  int32_t rc = platform::OpenFile(temporary, platform::Access::Write, platform::Share::None,
                                  platform::Disposition::CreateAlways, out, platform::Visibility::OwnerOnly);
  if (rc != err::Ok) return rc;
  rc = out.Write(content);
  if (rc == err::Ok) rc = out.Flush();
  out.Close();
  if (rc == err::Ok) rc = platform::ReplaceFile(temporary, storePath);
  if (rc != err::Ok) {
    (void)platform::DeleteFile(temporary);
    return rc;
  }
  users_detail::RemoveLeftCopies(storePath);
  return err::Ok;
}

// The access error another process's deny-write lock gives, before anything is written.
int32_t CheckWritable(const std::string& storePath) {
  platform::File probe;
  const int32_t rc = platform::OpenFile(storePath, platform::Access::Write, platform::Share::ReadWrite,
                                        platform::Disposition::OpenExisting, probe);
  return rc == err::FileNotFound ? err::Ok : rc;
}
}  // namespace

int32_t OpenStoreForReading(const std::string& storePath, platform::File& in) {
  // Readers share writing and deletion, so that a save can put a new store in place
  // meanwhile; only the deny-write lock stops a save.
  return platform::OpenFile(storePath, platform::Access::Read, platform::Share::All,
                            platform::Disposition::OpenExisting, in);
}

CUsers::CUsers() : CUsers(Setup{}) {}

CUsers::CUsers(Setup setup)
    : clock_(setup.clock != nullptr ? setup.clock : &DefaultClock()),
      salt_(std::move(setup.salt)),
      passwordIterations_(setup.passwordIterations),
      historyDepth_(setup.historyDepth) {
  const ProductConfig& config = setup.config != nullptr ? *setup.config : ProductConfiguration();
  crypt_ = std::make_unique<CGenCrypt>(config, std::move(setup.random));
  dataKey_ = config.dataKey;
  storePath_ = setup.storePath.empty() ? KorCommon::SystemDir() + StoreFileName(config, *crypt_)
                                       : std::move(setup.storePath);
}

CUsers::~CUsers() {
  try {
    (void)UnlockFile();
  } catch (...) {
  }
  lock_.Close();
}

void CUsers::Constructor(bool /*fLockOnMe*/) { lockOnMe_ = true; }

int32_t CUsers::LockFile() {
  if (!lockOnMe_ || lock_.IsOpen()) return 0;
  lockRefused_ = false;
  try {
    if (!KorCommon::FileExists(storePath_)) return 0;
    platform::File held;
    if (platform::OpenFile(storePath_, platform::Access::Read, platform::Share::Read,
                           platform::Disposition::OpenExisting, held) == err::Ok) {
      lock_ = std::move(held);
    } else {
      lockRefused_ = true;
    }
  } catch (...) {
    lockRefused_ = true;
  }
  return 0;
}

int32_t CUsers::UnlockFile() {
  if (lockOnMe_) {
    lock_.Close();
    lockRefused_ = false;
  }
  return 0;
}

int32_t CUsers::GetData() {
  (void)UnlockFile();
  const int32_t rc = LoadStore();
  // A missing store is no damage: a program may create it.
  loadDamage_ = rc == err::FileNotFound ? 0 : rc;
  (void)LockFile();
  return rc;
}

int32_t CUsers::LoadStore() {
  std::vector<uint8_t> bytes;
  try {
    platform::File in;
    if (const int32_t rc = OpenStoreForReading(storePath_, in); rc != err::Ok) {
      return rc;
    }
    int64_t length = 0;
    if (const int32_t rc = in.Length(length); rc != err::Ok) return rc;
    if (length > users_detail::kMaxStoreFileSize) return err::TypeMismatch;  // damaged: no store is that large
    // The file's own size bounds what is read; every field is checked against it.
    bytes.resize(static_cast<size_t>(length));
    if (const int32_t rc = in.ReadExact(bytes); rc != err::Ok) return rc;
  } catch (...) {
    return CurrentError().number;
  }
  const users_detail::StoreCodec codec(*crypt_, dataKey_);
  const users_detail::LoadOutcome outcome = users_detail::DecodeStore(bytes, codec, tables_);
  // A store without accounts is removed, but only once it has loaded whole: a damaged
  // store is never deleted.
  if (outcome.error == err::Ok && outcome.accountListEmpty) (void)KorCommon::KillFile(storePath_, false);
  return outcome.error;
}

int32_t CUsers::SaveData() {
  if (loadDamage_ != err::Ok) return loadDamage_;
  (void)UnlockFile();
  PackLists();
  const int32_t rc = TrappedResult([&] {
    ReadyHistoryForSave();
    return WriteStore();
  });
  (void)LockFile();
  return rc;
}

int32_t CUsers::WriteStore() {
  // Everything is enciphered before the file is touched: a text the cipher refuses must
  // not turn into a store that loads as empty.
  std::vector<uint8_t> content;
  const users_detail::StoreCodec codec(*crypt_, dataKey_);
  if (const int32_t rc = users_detail::EncodeStore(tables_, codec, content); rc != err::Ok) return rc;
  try {
    if (const int32_t rc = CheckWritable(storePath_); rc != err::Ok) return rc;
    return ReplaceWhole(storePath_, content);
  } catch (...) {
    return CurrentError().number;
  }
}

void CUsers::PackLists() {
  auto pack = [](auto& table, int32_t& count) {
    using Record = typename std::decay_t<decltype(table)>::value_type;
    int32_t kept = 0;
    const int64_t last = std::min<int64_t>(count, static_cast<int64_t>(table.size()) - 1);
    for (int64_t n = 1; n <= last; ++n) {
      if (IsBlank(table[static_cast<size_t>(n)].User)) continue;
      ++kept;
      if (kept != n) table[static_cast<size_t>(kept)] = std::move(table[static_cast<size_t>(n)]);
    }
    // The places given up read as empty records; the table keeps its room.
    for (int64_t n = kept + 1; n <= last; ++n) table[static_cast<size_t>(n)] = Record{};
    if (count <= last) count = kept;
  };
  pack(tables_.users, tables_.count);
  pack(tables_.oldPass, tables_.oldCount);
}

std::string CUsers::UdtToString() const { return users_detail::AccountText(tables_); }

std::string CUsers::UdtToString2() const { return users_detail::HistoryText(tables_); }

void CUsers::Index(int32_t lIndex) {
  if (lIndex > tables_.count) throw AppError(-1, "CUsers.Index", "Indice oltre il valore massimo");
  index_ = lIndex;
}

UserRecord& CUsers::Selected() { return RecordAt(tables_.users, index_); }
const UserRecord& CUsers::Selected() const { return RecordAt(tables_.users, index_); }

std::string CUsers::User() const { return Selected().User; }
std::string CUsers::Pass() const { return Selected().Pass; }
void CUsers::Pass(const std::string& sNew) { Selected().Pass = HashPassword(sNew); }
int32_t CUsers::Priv() const { return Selected().Priv; }
std::string CUsers::Priv_D() const { return PrivText(Selected().Priv); }
int32_t CUsers::DayPass() const { return Selected().DayPass; }
void CUsers::DayPass(int32_t lDayPass) { Selected().DayPass = lDayPass; }
int32_t CUsers::DayStop() const { return Selected().DayStop; }
void CUsers::DayStop(int32_t lDayStop) { Selected().DayStop = lDayStop; }
Date CUsers::LastLogin() const { return Selected().LastLogin; }
void CUsers::LastLogin(Date dtLastLogin) { Selected().LastLogin = dtLastLogin; }
Date CUsers::LastPass() const { return Selected().LastPass; }
void CUsers::LastPass(Date dtLastPass) { Selected().LastPass = dtLastPass; }
int32_t CUsers::Stato() const { return Selected().Stato; }
void CUsers::Stato(int32_t lNew) { Selected().Stato = lNew; }
std::string CUsers::Stato_D() const { return CStatusUser::Status_D(Selected().Stato); }

bool CUsers::CheckPass(const std::string& sPass) const { return VerifyPasswordText(sPass, Selected().Pass); }

bool CUsers::CheckDecoyPass(const std::string& sPass) const {
  return VerifyPasswordText(sPass, DecoyHashText(passwordIterations_));
}

bool CUsers::RenewPass(const std::string& sPass) {
  UserRecord& r = Selected();
  if (IsCurrentPasswordHash(r.Pass, passwordIterations_) || !VerifyPasswordText(sPass, r.Pass)) return false;
  r.Pass = HashPassword(sPass);
  return true;
}

std::string CUsers::HashPassword(const std::string& sPass) const {
  return HashPasswordText(sPass, passwordIterations_, salt_);
}

}  // namespace vlm
