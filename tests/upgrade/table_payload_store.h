/*
 * Keeps a PayloadStore in two maps keyed by entry id. Put sets or replaces both the manifest line
 * and the data for an id. DropLine and DropData remove one side, so a test can build an entry that
 * lacks its line or its data. Looking up either side of an absent id calls RaiseResourceNotFound.
 */
#pragma once
// A payload store made of a table, for the install loop and the installation check.
#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/ansi.h"
#include "upgrade/payload_store.h"

namespace vlm::test {

class TableStore final : public PayloadStore {
 public:
  void Put(uint32_t id, std::string line, std::string bytes) {
    lines_[id] = std::move(line);
    bytes_[id] = ToBytes(bytes);
  }
  void DropLine(uint32_t id) { lines_.erase(id); }
  void DropData(uint32_t id) { bytes_.erase(id); }

  std::string ManifestLine(uint32_t id) const override {
    const auto it = lines_.find(id);
    if (it == lines_.end()) RaiseResourceNotFound(id);
    return it->second;
  }
  std::span<const uint8_t> Data(uint32_t id) const override {
    const auto it = bytes_.find(id);
    if (it == bytes_.end()) RaiseResourceNotFound(id);
    // The span points into bytes_ and stays valid until that id is Put again or dropped.
    return it->second;
  }

 private:
  std::map<uint32_t, std::string> lines_;
  std::map<uint32_t, std::vector<uint8_t>> bytes_;
};

}  // namespace vlm::test
