#pragma once
// The new content of a save goes to a copy beside the store, "<store>.~<8 hex digits>.tmp",
// which then takes the store's place. A save ended midway (a killed program) leaves its
// copy behind: a whole store, so it is removed at the next save and with the store.
#include <string>

namespace vlm::users_detail {

// A name beside the store for the new content, unique to this save.
[[nodiscard]] std::string TemporaryPathBeside(const std::string& storePath);

// Wipes and removes the copies that earlier saves left beside the store. A copy that
// another save is still writing is held open against deletion, and stays.
void RemoveLeftCopies(const std::string& storePath);

}  // namespace vlm::users_detail
