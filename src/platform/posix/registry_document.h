#pragma once
// One root key of the POSIX registry as a REGEDIT4 text: its sections and values, with
// every line that is not understood kept as it stands. Backend-internal; no I/O here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vlm::platform::posix {

// Key names below the root, as stored (empty for the root itself).
using KeyPath = std::vector<std::string>;

struct RegValue {
  std::string name;  // empty for the default value "@"
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

class RegistryDocument {
 public:
  // A document of `rootName` ("HKEY_CURRENT_USER") read from `text`; nothing when the
  // text is not a REGEDIT4 file. An empty text is an empty document.
  [[nodiscard]] static std::optional<RegistryDocument> Parse(std::string_view text, std::string rootName);

  [[nodiscard]] std::string Serialize() const;
  // True once a change was made since Parse.
  [[nodiscard]] bool Changed() const { return changed_; }

  [[nodiscard]] bool KeyExists(const KeyPath& path) const;
  // Subkey names of a key in the order they first appear, in their stored case.
  [[nodiscard]] std::vector<std::string> SubKeyNames(const KeyPath& path) const;
  // Creates the key and its missing parents.
  void CreateKey(const KeyPath& path);
  // Removes a key without subkeys, its values and lines with it. Registry status code.
  [[nodiscard]] int32_t DeleteKey(const KeyPath& path);

  [[nodiscard]] const RegValue* FindValue(const KeyPath& path, const std::string& name) const;
  [[nodiscard]] std::vector<const RegValue*> Values(const KeyPath& path) const;
  // Sets a value of an existing key, keeping the stored case of an existing name.
  void SetValue(const KeyPath& path, RegValue value);
  // False when there was no such value.
  [[nodiscard]] bool DeleteValue(const KeyPath& path, const std::string& name);

 private:
  // A value, or lines kept verbatim (blank, comment or malformed). Names are also kept
  // folded, so lookups compare without folding again.
  struct Entry {
    std::optional<RegValue> value;
    std::string folded_name;
    std::string raw;  // the lines as read; empty once the value changed
  };
  struct Section {
    std::string header;           // the header line as read; empty for a new section
    std::optional<KeyPath> path;  // nothing for a malformed header
    KeyPath folded;
    std::vector<Entry> entries;
  };

  explicit RegistryDocument(std::string rootName) : root_name_(std::move(rootName)) {}
  void ParseBody(std::string_view body);
  [[nodiscard]] std::optional<KeyPath> ParseHeader(std::string_view line) const;
  [[nodiscard]] Section* FindSection(const KeyPath& folded);
  [[nodiscard]] const Section* FindSection(const KeyPath& folded) const;
  [[nodiscard]] bool FoldedKeyExists(const KeyPath& folded) const;
  Section& AppendSection(const KeyPath& path);
  void CreateFoldedKey(const KeyPath& path, const KeyPath& folded);
  [[nodiscard]] KeyPath StoredSpelling(const KeyPath& path, const KeyPath& folded) const;
  static void AddToSection(Section& section, Entry entry);

  std::string root_name_;
  std::string preamble_;  // "REGEDIT4" and what stands before the first section
  std::vector<Section> sections_;
  bool changed_ = false;
};

}  // namespace vlm::platform::posix
