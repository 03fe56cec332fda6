// CUsers: the password history. Each user keeps the latest HistoryDepth passwords; the
// store's history text stays within the cipher's limit by forgetting the oldest entries
// of all users, so a full history never stops a save, a password change or a logon.
#include <algorithm>
#include <climits>

#include "common/ansi.h"
#include "common/numbers.h"
#include "common/trapped_result.h"
#include "users/password_policy.h"
#include "users/record_text.h"
#include "users/store_format.h"
#include "users/users.h"

namespace vlm {

namespace {
using users_detail::PlaceRecord;
using users_detail::RecordAt;

constexpr int32_t kSettingChars = 255;

// The last entry number the table really holds (a damaged store's count may be larger).
int32_t LastHeld(const users_detail::StoreTables& tables) {
  const int64_t room = static_cast<int64_t>(tables.oldPass.size()) - 1;
  return static_cast<int32_t>(std::min<int64_t>(tables.oldCount, room));
}
}  // namespace

int32_t CUsers::HistoryDepth() const {
  if (historyDepth_) return std::clamp(*historyDepth_, kMinHistoryDepth, kMaxHistoryDepth);
  const std::string text = registry_.ReadString(
      platform::kHkeyCurrentUser, std::string(CRegistry::kSettingsBase) + "Velmoran\\Gen", kHistoryDepthSetting, "",
      kSettingChars);
  try {
    if (Trim(text).empty()) return kDefaultHistoryDepth;
    const double value = RegionalNumber(Trim(text));
    if (value < kMinHistoryDepth) return kMinHistoryDepth;
    if (value > kMaxHistoryDepth) return kMaxHistoryDepth;
    return static_cast<int32_t>(value);
  } catch (const AppError&) {
    return kDefaultHistoryDepth;
  }
}

std::string CUsers::HistoryHash(const std::string& user, const std::string& sPass) const {
  // A user's entries share one salt, so one derivation checks a password against all.
  for (int32_t n = LastHeld(tables_); n >= 1; --n) {
    const OldPassRecord& r = RecordAt(tables_.oldPass, n);
    if (r.User == user && IsCurrentPasswordHash(r.Pass, passwordIterations_)) return HashPasswordTextLike(sPass, r.Pass);
  }
  return HashPasswordText(sPass, passwordIterations_, salt_, kHistoryDigestBytes);
}

void CUsers::DropHistoryEntry(int32_t n) {
  auto& table = tables_.oldPass;
  table.erase(table.begin() + n);
  table.emplace_back();  // the table keeps its room
  --tables_.oldCount;
}

void CUsers::DropHistoryBeyond(const std::string& user, int32_t keep) {
  int32_t held = 0;
  for (int32_t n = 1; n <= LastHeld(tables_); ++n) {
    if (RecordAt(tables_.oldPass, n).User == user) ++held;
  }
  // The oldest go first: entries are in the order they were added.
  for (int32_t n = 1; held > keep && n <= LastHeld(tables_);) {
    if (RecordAt(tables_.oldPass, n).User == user) {
      DropHistoryEntry(n);
      --held;
    } else {
      ++n;
    }
  }
}

int32_t CUsers::ForgetHistoryOf(const std::string& sUser) {
  const int32_t before = tables_.oldCount;
  if (before > 0 && before <= LastHeld(tables_)) DropHistoryBeyond(sUser, 0);
  return before - tables_.oldCount;
}

void CUsers::ReadyHistoryForSave() {
  if (tables_.oldCount <= 0 || tables_.oldCount > LastHeld(tables_)) return;  // a count the tables do not hold
  const int32_t depth = HistoryDepth();
  std::vector<std::string> users;
  for (int32_t n = 1; n <= tables_.oldCount; ++n) {
    const std::string& user = RecordAt(tables_.oldPass, n).User;
    if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
  }
  for (const std::string& user : users) DropHistoryBeyond(user, depth);
  // Passwords an older program kept as given are hashed now, the depth already applied.
  for (int32_t n = 1; n <= tables_.oldCount; ++n) {
    OldPassRecord& r = RecordAt(tables_.oldPass, n);
    if (!IsPasswordHashText(r.Pass)) r.Pass = HistoryHash(r.User, r.Pass);
  }
  for (size_t size = users_detail::HistoryText(tables_).size(); size > users_detail::kMaxStoredPlainText;
       size = users_detail::HistoryText(tables_).size()) {
    // No entry takes more of the text than its own line, so at least this many must go;
    // dropping no more than that never forgets an entry that could have stayed.
    size_t longest = 1;
    for (int32_t n = 1; n <= tables_.oldCount; ++n) {
      const OldPassRecord& r = RecordAt(tables_.oldPass, n);
      longest = std::max(longest, r.User.size() + r.Pass.size() + FormatGeneralDate(r.Recorded).size() + 3);
    }
    for (size_t drop = (size - users_detail::kMaxStoredPlainText + longest - 1) / longest; drop > 0; --drop) {
      int32_t oldest = 1;
      for (int32_t n = 2; n <= tables_.oldCount; ++n) {
        if (RecordAt(tables_.oldPass, n).Recorded < RecordAt(tables_.oldPass, oldest).Recorded) oldest = n;
      }
      DropHistoryEntry(oldest);
    }
  }
}

std::optional<int32_t> CUsers::AddOld(const std::string& sUser, const std::string& sPass) {
  const int32_t rc = TrappedResult([&] {
    const std::string user = Trim(sUser);
    const int32_t depth = HistoryDepth();
    if (depth > 0) {
      std::string hash = HistoryHash(user, sPass);
      if (tables_.oldCount == INT32_MAX) Raise(err::Overflow);
      OldPassRecord& r = PlaceRecord(tables_.oldPass, ++tables_.oldCount);
      r.User = user;
      r.Pass = std::move(hash);
      r.Recorded = clock_->Now();
    }
    if (tables_.oldCount <= LastHeld(tables_)) DropHistoryBeyond(user, depth);
    return err::Ok;
  });
  if (rc == err::Ok) return std::nullopt;
  return rc;
}

int32_t CUsers::FindOld(const std::string& sUser, const std::string& sPass) const {
  PasswordMatcher matcher(sPass);
  for (int32_t n = 1; n <= tables_.oldCount; ++n) {
    const OldPassRecord& r = RecordAt(tables_.oldPass, n);
    // The cheap name test first: only that user's entries are derived, once per salt.
    if (r.User == sUser && matcher.Matches(r.Pass)) return n;
  }
  return 0;
}

}  // namespace vlm
