#include "users/record_text.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string_view>
#include <vector>

#include "common/numbers.h"
#include "common/trapped_result.h"
#include "users/password_hash.h"

namespace vlm::users_detail {

namespace {
void AppendNumber(std::string& text, int32_t value) {
  text += std::to_string(value);
  text += kFieldSeparator;
}

void AppendDate(std::string& text, Date value) { text += FormatGeneralDate(value); }

// The pieces of one record: the text between separators, empty pieces included.
std::vector<std::string_view> Fields(std::string_view record) {
  std::vector<std::string_view> fields;
  if (record.empty()) return fields;  // no field at all, as splitting an empty text gives
  for (size_t start = 0;;) {
    const size_t sep = record.find(kFieldSeparator, start);
    fields.push_back(record.substr(start, sep == std::string_view::npos ? sep : sep - start));
    if (sep == std::string_view::npos) return fields;
    start = sep + 1;
  }
}

// Every piece before the last record end, in order; none when there is no record end.
template <typename OnRecord>
void ForEachRecord(std::string_view text, OnRecord&& onRecord) {
  const size_t last = text.rfind(kRecordEnd);
  if (last == std::string_view::npos) return;
  int64_t n = 0;
  for (size_t start = 0; start <= last;) {
    const size_t end = text.find(kRecordEnd, start);
    onRecord(++n, Fields(text.substr(start, end - start)));
    start = end + 1;
  }
}

std::string_view FieldAt(const std::vector<std::string_view>& fields, size_t i) {
  if (i >= fields.size()) Raise(err::SubscriptOutOfRange);
  return fields[i];
}

int32_t NumberField(const std::vector<std::string_view>& fields, size_t i) {
  return RoundToInt32(RegionalNumber(FieldAt(fields, i)));
}

Date DateField(const std::vector<std::string_view>& fields, size_t i) {
  const std::optional<Date> parsed = ParseDate(std::string(FieldAt(fields, i)));
  if (!parsed) Raise(err::TypeMismatch);
  return *parsed;
}


int64_t RecordEnds(std::string_view text) { return std::count(text.begin(), text.end(), kRecordEnd); }

bool HasSeparator(std::string_view name) {
  return name.find(kFieldSeparator) != std::string_view::npos || name.find(kRecordEnd) != std::string_view::npos;
}

template <typename Record>
bool NamesFit(const std::vector<Record>& table, int32_t count) {
  for (int64_t n = 1; n <= count; ++n) {
    if (HasSeparator(RecordAt(table, n).User)) return false;
  }
  return true;
}

void AppendNameAndPass(std::string& text, const std::string& user, const std::string& pass) {
  text += user;
  text += kFieldSeparator;
  text += pass;
  text += kFieldSeparator;
}

// Fills records 1, 2, ... of `table` from the text: the name and password, then what
// `fillRest` takes. Fields are stored one by one, so a failing record keeps what came
// before its failure.
template <typename Record, typename FillRest>
int32_t ParseRecords(const std::string& text, std::vector<Record>& table, FillRest&& fillRest) {
  return TrappedResult([&] {
    ForEachRecord(text, [&](int64_t n, const std::vector<std::string_view>& fields) {
      Record& r = PlaceRecord(table, n);
      r.User = FieldAt(fields, 0);
      r.Pass = FieldAt(fields, 1);
      fillRest(r, fields);
    });
    return err::Ok;
  });
}
}  // namespace

std::string AccountText(const StoreTables& tables) {
  std::string text;
  for (int64_t n = 1; n <= tables.count; ++n) {
    const UserRecord& r = RecordAt(tables.users, n);
    AppendNameAndPass(text, r.User, r.Pass);
    AppendNumber(text, r.Priv);
    AppendNumber(text, r.Stato);
    AppendNumber(text, r.DayPass);
    AppendNumber(text, r.DayStop);
    AppendDate(text, r.LastLogin);
    text += kFieldSeparator;
    AppendDate(text, r.LastPass);
    text += kRecordEnd;
  }
  return text;
}

namespace {
constexpr std::string_view kHashPrefix = "$p6$";
// A user's history entries hashed alike, on one line: "$h6$<rounds>$<salt>$" and their
// digests one after the other, oldest first, dated by the newest.
constexpr std::string_view kPackedPrefix = "$h6$";
constexpr size_t kHistoryDigestChars = 12;

// The part entries share when they can go on one line with others; empty otherwise.
std::string PackablePart(const std::string& pass) {
  const std::string part = HashTextSaltPart(pass);
  return !part.empty() && pass.size() == part.size() + kHistoryDigestChars ? part : std::string();
}
}  // namespace

std::string HistoryText(const StoreTables& tables, int32_t* lines) {
  // Lines in the order of their first entry: a user's entries hashed alike go together.
  std::vector<std::vector<int64_t>> groups;
  std::map<std::string, size_t> groupOf;
  for (int64_t n = 1; n <= tables.oldCount; ++n) {
    const OldPassRecord& r = RecordAt(tables.oldPass, n);
    const std::string part = PackablePart(r.Pass);
    if (part.empty()) {
      groups.push_back({n});
      continue;
    }
    const auto [at, added] = groupOf.try_emplace(r.User + '\0' + part, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(n);
  }
  std::string text;
  for (const std::vector<int64_t>& group : groups) {
    const OldPassRecord& first = RecordAt(tables.oldPass, group.front());
    std::string pass = first.Pass;
    Date recorded = first.Recorded;
    if (group.size() > 1) {
      const std::string part = PackablePart(first.Pass);
      pass = std::string(kPackedPrefix) + part.substr(kHashPrefix.size());
      for (const int64_t n : group) {
        const OldPassRecord& r = RecordAt(tables.oldPass, n);
        pass += r.Pass.substr(part.size());
        recorded = std::max(recorded, r.Recorded);
      }
    }
    AppendNameAndPass(text, first.User, pass);
    AppendDate(text, recorded);
    text += kRecordEnd;
  }
  if (lines != nullptr) *lines = static_cast<int32_t>(groups.size());
  return text;
}

bool NamesFitLayout(const StoreTables& tables) {
  return NamesFit(tables.users, tables.count) && NamesFit(tables.oldPass, tables.oldCount);
}

int32_t ParseAccountText(const std::string& text, StoreTables& tables, bool& emptyList) {
  // Only an empty text is an empty list; text without any record end is damage, and a
  // damaged store must never be taken for an empty one (which loading deletes).
  emptyList = text.empty();
  if (!emptyList && text.find(kRecordEnd) == std::string::npos) return err::TypeMismatch;
  const int32_t rc = ParseRecords(text, tables.users, [](UserRecord& r, const std::vector<std::string_view>& fields) {
    r.Priv = NumberField(fields, 2);
    r.Stato = NumberField(fields, 3);
    r.DayPass = NumberField(fields, 4);
    r.DayStop = NumberField(fields, 5);
    r.LastLogin = DateField(fields, 6);
    r.LastPass = DateField(fields, 7);
  });
  if (rc != err::Ok) return rc;
  // A count that disagrees with the records is damage: trusted, a lower one would drop
  // the accounts beyond it at the next save, and a higher one would add empty ones.
  return RecordEnds(text) == tables.count ? err::Ok : err::TypeMismatch;
}

int32_t ParseHistoryText(const std::string& text, StoreTables& tables) {
  int64_t entries = 0;
  int64_t lines = 0;
  const int32_t rc = TrappedResult([&] {
    ForEachRecord(text, [&](int64_t, const std::vector<std::string_view>& fields) {
      ++lines;
      const std::string user(FieldAt(fields, 0));
      const std::string pass(FieldAt(fields, 1));
      std::vector<std::string> passes;
      const size_t digestsAt = pass.rfind('$') + 1;
      const size_t digestChars = pass.size() - digestsAt;
      if (pass.starts_with(kPackedPrefix) && digestsAt > kPackedPrefix.size() && digestChars > 0 &&
          digestChars % kHistoryDigestChars == 0) {
        const std::string part = std::string(kHashPrefix) + pass.substr(kPackedPrefix.size(), digestsAt - kPackedPrefix.size());
        for (size_t at = digestsAt; at < pass.size(); at += kHistoryDigestChars) {
          passes.push_back(part + pass.substr(at, kHistoryDigestChars));
        }
      } else {
        passes.push_back(pass);
      }
      const Date recorded = DateField(fields, 2);
      for (std::string& one : passes) {
        OldPassRecord& r = PlaceRecord(tables.oldPass, ++entries);
        r.User = user;
        r.Pass = std::move(one);
        r.Recorded = recorded;
      }
    });
    return err::Ok;
  });
  if (rc != err::Ok) return rc;
  // The file counts lines, and a count that disagrees with them is damage as for the accounts.
  if (lines != tables.oldCount) return err::TypeMismatch;
  // A line of several entries adds the others.
  const int64_t extra = entries - lines;
  if (extra > 0) tables.oldCount = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, tables.oldCount + extra));
  return err::Ok;
}

}  // namespace vlm::users_detail
