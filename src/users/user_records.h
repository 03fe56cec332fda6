#pragma once
// The records of the user store and the tables that hold them in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "common/datetime.h"
#include "common/error_numbers.h"

namespace vlm {

// One account, in the order of its fields in the store's text.
struct UserRecord {
  std::string User;   // stored trimmed
  std::string Pass;   // the password's hash text
  int32_t Priv = 0;   // priv::Amministratore or priv::Utente
  int32_t Stato = 0;  // a CStatusUser state
  int32_t DayPass = 0;
  int32_t DayStop = 0;
  Date LastLogin = kZeroDate;
  Date LastPass = kZeroDate;

  friend bool operator==(const UserRecord&, const UserRecord&) = default;
};

// One password-history entry.
struct OldPassRecord {
  std::string User;  // stored trimmed
  std::string Pass;  // the password's hash text
  Date Recorded = kZeroDate;

  friend bool operator==(const OldPassRecord&, const OldPassRecord&) = default;
};

namespace users_detail {

// Tables start with room for this many records and grow by as many at a time.
inline constexpr int32_t kTableStep = 100;

// Entry 0 of each table is a spare record that is never saved; records 1..room follow.
// `count` and `oldCount` are what the store says, and may disagree with the room.
struct StoreTables {
  std::vector<UserRecord> users = std::vector<UserRecord>(kTableStep + 1);
  std::vector<OldPassRecord> oldPass = std::vector<OldPassRecord>(kTableStep + 1);
  int32_t count = 0;
  int32_t oldCount = 0;
  std::string activeUsr;
};

// Record n of a table; raises 9 when n lies outside the table's room.
template <typename Record>
[[nodiscard]] Record& RecordAt(std::vector<Record>& table, int64_t n) {
  if (n < 0 || n >= static_cast<int64_t>(table.size())) Raise(err::SubscriptOutOfRange);
  return table[static_cast<size_t>(n)];
}
template <typename Record>
[[nodiscard]] const Record& RecordAt(const std::vector<Record>& table, int64_t n) {
  if (n < 0 || n >= static_cast<int64_t>(table.size())) Raise(err::SubscriptOutOfRange);
  return table[static_cast<size_t>(n)];
}

// Record n about to be filled: the table grows once by 100 records when n lies beyond its
// room (keeping every record). A number still beyond the room raises 9, so a count taken
// from a damaged store never makes a table larger than one step.
template <typename Record>
[[nodiscard]] Record& PlaceRecord(std::vector<Record>& table, int64_t n) {
  if (n >= static_cast<int64_t>(table.size())) table.resize(table.size() + kTableStep);
  return RecordAt(table, n);
}

}  // namespace users_detail
}  // namespace vlm
