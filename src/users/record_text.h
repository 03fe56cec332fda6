#pragma once
// The plain texts of the store: one record per line ended by code 13, fields separated by
// code 1, numbers in decimal, date-times as the platform's general date text.
#include <cstdint>
#include <string>

#include "users/user_records.h"

namespace vlm::users_detail {

inline constexpr char kFieldSeparator = '\x01';
inline constexpr char kRecordEnd = '\x0D';

// Records 1..count (entries 1..oldCount). A count beyond the table's room raises 9; a
// date outside the date type raises its error.
// A user's history entries hashed alike share one line ("$h6$<rounds>$<salt>$" and
// their digests); `lines` receives the number of lines written.
[[nodiscard]] std::string AccountText(const StoreTables& tables);
[[nodiscard]] std::string HistoryText(const StoreTables& tables, int32_t* lines = nullptr);

// False when a name of records 1..count or entries 1..oldCount holds a separator, which
// would write a store that no longer reads back.
[[nodiscard]] bool NamesFitLayout(const StoreTables& tables);

// Fills accounts 1, 2, ... from the text: 0, 9 for a record of fewer than eight fields,
// 13 for a number or date that does not convert (6 for a number beyond 32 bits) and for
// a text that holds no record end at all, or as many as the count read from the file
// does not say (the store is then damaged). The records before a failure stay filled.
// `emptyList` tells that the text was empty: an empty list.
[[nodiscard]] int32_t ParseAccountText(const std::string& text, StoreTables& tables, bool& emptyList);
// The same for the history (three fields), a shared line giving one entry per digest:
// the count read from the file, which must be the number of lines (13 otherwise), grows
// by the entries beyond one a line. An empty list leaves the history as it was.
[[nodiscard]] int32_t ParseHistoryText(const std::string& text, StoreTables& tables);

}  // namespace vlm::users_detail
