/*
 * Holds a REGEDIT4 registry text as a preamble and a list of sections, each keeping its header
 * line and the raw text of its lines, so that untouched text is written back exactly as it was
 * read. Parse checks the signature, and ParseBody then splits the lines, merges a key's repeated
 * sections and drops superseded assignments. Every lookup compares the FoldName forms of names.
 * Edits set changed_ and leave an entry's raw text empty, which makes Serialize format that entry
 * afresh. A key exists when any section lies at or below it, so keys can exist with no section of
 * their own.
 */
#include "platform/posix/registry_document.h"

#include <algorithm>
#include <unordered_map>

#include "platform/posix/registry_value_text.h"
#include "platform/registry.h"

namespace vlm::platform::posix {
namespace {

// After TrimLineEnd, this must be the whole first line of any text that is not blank.
constexpr std::string_view kSignature = "REGEDIT4";

bool IsBlankLine(std::string_view line) { return TrimLineEnd(line).empty(); }

// The lines of a text, each with its '\n' (one is added to a last line without it).
std::vector<std::string> SplitLines(std::string_view text) {
  // Every line ends with '\n', so none is empty: "a\nb" gives {"a\n", "b\n"}, and ParseBody may
  // read line[0] safely.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(start, end - start));
    if (lines.back().back() != '\n') lines.back() += '\n';
    start = end;
  }
  return lines;
}

KeyPath FoldPath(const KeyPath& path) {
  KeyPath folded;
  folded.reserve(path.size());
  for (const std::string& name : path) folded.push_back(FoldName(name));
  return folded;
}

// True when the first `length` names of both folded paths are there and match.
bool SamePrefix(const KeyPath& a, const KeyPath& b, size_t length) {
  // With a length of 0 this is always true.
  return a.size() >= length && b.size() >= length && std::equal(a.begin(), a.begin() + length, b.begin());
}

// A folded path as one text: names cannot hold the separator.
std::string JoinedPath(const KeyPath& folded) {
  // {"a", "b"} gives "a\b\" and the root gives "". Headers are split at '\', so two different
  // paths never share a text.
  std::string joined;
  for (const std::string& name : folded) (joined += name) += '\\';
  return joined;
}

// The length must not exceed path.size().
KeyPath Head(const KeyPath& path, size_t length) {
  return KeyPath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

std::optional<RegistryDocument> RegistryDocument::Parse(std::string_view text, std::string rootName) {
  RegistryDocument document(std::move(rootName));
  // Whitespace-only text gives an empty document whose preamble is the signature and a blank line,
  // ready for AppendSection.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    document.preamble_ = std::string(kSignature) + "\n\n";
    return document;
  }
  if (TrimLineEnd(text.substr(0, text.find('\n'))) != kSignature) return std::nullopt;
  // The signature line itself comes before any header, so it ends up in the preamble.
  document.ParseBody(text);
  return document;
}

void RegistryDocument::ParseBody(std::string_view body) {
  const std::vector<std::string> lines = SplitLines(body);
  // Lookups by name while reading, so a file costs time in proportion to its size: the
  // sections by folded path, and each section's values by folded name.
  std::unordered_map<std::string, size_t> sectionIndex;
  // Indexed in step with sections_.
  std::vector<std::unordered_map<std::string, size_t>> valueIndex;
  bool superseded = false;
  Section* current = nullptr;
  std::unordered_map<std::string, size_t>* currentValues = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // A header that ParseHeader refuses still opens a section, but one with no path and no index
    // entry. Its lines are kept raw, are never read as values, and its repeats are not merged.
    if (line[0] == '[') {
      auto path = ParseHeader(line);
      KeyPath folded = path ? FoldPath(*path) : KeyPath();
      // A key's second section adds to its first, as importing the file would.
      if (path) {
        const auto [found, added] = sectionIndex.try_emplace(JoinedPath(folded), sections_.size());
        if (!added) {
          current = &sections_[found->second];
          currentValues = &valueIndex[found->second];
          continue;
        }
      }
      current = &sections_.emplace_back(Section{line, std::move(path), std::move(folded), {}});
      currentValues = &valueIndex.emplace_back();
      continue;
    }
    // Lines before the first header, including the signature, go to the preamble.
    if (current == nullptr) {
      preamble_ += line;
      continue;
    }
    Entry entry{std::nullopt, {}, line};
    // While the joined text reports that it continues, its last character is dropped and the next
    // line is appended without leading blanks or line end. Each physical line still goes into raw.
    // find_first_not_of never fails, because each line has its '\n'.
    if (current->path && (line[0] == '"' || line[0] == '@')) {
      std::string joined(TrimLineEnd(line));
      while (ContinuesOnNextLine(joined) && i + 1 < lines.size()) {
        joined.pop_back();
        const std::string& next = lines[++i];
        entry.raw += next;
        joined += TrimLineEnd(std::string_view(next).substr(next.find_first_not_of(" \t")));
      }
      // A line ParseValueText refuses stays as raw text with no value.
      entry.value = ParseValueText(joined);
    }
    if (entry.value) {
      entry.folded_name = FoldName(entry.value->name);
      // A later assignment of the same name wins, as importing the file would: the earlier
      // one is marked here and dropped once the whole file is read.
      const auto [found, added] = currentValues->try_emplace(entry.folded_name, current->entries.size());
      if (!added) {
        Entry& earlier = current->entries[found->second];
        earlier.value.reset();
        earlier.raw.clear();
        found->second = current->entries.size();
        superseded = true;
      }
    }
    current->entries.push_back(std::move(entry));
  }
  // Only the marked entries match the predicate, because every line read has non-empty raw text.
  if (!superseded) return;
  for (Section& section : sections_) {
    std::erase_if(section.entries, [](const Entry& e) { return !e.value && e.raw.empty(); });
  }
}

// With root name "Root", "[Root\A\B]" gives {"A", "B"}, "[Root]" gives {}, and "[Root\\A]" gives
// nullopt because of the empty name. The root is compared by its folded form.
std::optional<KeyPath> RegistryDocument::ParseHeader(std::string_view line) const {
  line = TrimLineEnd(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  const std::string_view inside = line.substr(1, line.size() - 2);
  KeyPath names;
  size_t start = 0;
  while (true) {
    const size_t end = inside.find('\\', start);
    names.emplace_back(inside.substr(start, end - start));
    if (names.back().empty()) return std::nullopt;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (FoldName(names.front()) != FoldName(root_name_)) return std::nullopt;
  names.erase(names.begin());
  return names;
}

std::string RegistryDocument::Serialize() const {
  std::string out = preamble_;
  for (const Section& section : sections_) {
    // Sections made by AppendSection have no header and are written from their path.
    if (section.header.empty()) {
      out += '[' + root_name_;
      for (const std::string& name : *section.path) out += '\\' + name;
      out += "]\n";
    } else {
      out += section.header;
    }
    for (const Entry& entry : section.entries) out += entry.raw.empty() ? FormatValueText(*entry.value) : entry.raw;
  }
  return out;
}

// Parsing merges repeated headers, and sections are only appended for paths that have none, so the
// first match is the only one.
RegistryDocument::Section* RegistryDocument::FindSection(const KeyPath& folded) {
  for (Section& section : sections_) {
    if (section.path && section.folded == folded) return &section;
  }
  return nullptr;
}

const RegistryDocument::Section* RegistryDocument::FindSection(const KeyPath& folded) const {
  // The non-const overload changes nothing, which keeps this cast sound.
  return const_cast<RegistryDocument*>(this)->FindSection(folded);
}

// For example, with a sole section [Root\A\B], key A also exists.
bool RegistryDocument::FoldedKeyExists(const KeyPath& folded) const {
  if (folded.empty()) return true;
  return std::any_of(sections_.begin(), sections_.end(), [&](const Section& section) {
    return section.path && SamePrefix(section.folded, folded, folded.size());
  });
}

bool RegistryDocument::KeyExists(const KeyPath& path) const { return FoldedKeyExists(FoldPath(path)); }

std::vector<std::string> RegistryDocument::SubKeyNames(const KeyPath& path) const {
  const KeyPath folded = FoldPath(path);
  std::vector<std::string> names;
  std::vector<std::string> folded_names;
  for (const Section& section : sections_) {
    // Only sections deeper than the path count. Children are deduplicated by folded name and keep
    // the spelling of the first section, in section order.
    if (!section.path || section.folded.size() <= folded.size() || !SamePrefix(section.folded, folded, folded.size())) {
      continue;
    }
    const std::string& child = section.folded[folded.size()];
    if (std::find(folded_names.begin(), folded_names.end(), child) == folded_names.end()) {
      folded_names.push_back(child);
      names.push_back((*section.path)[folded.size()]);
    }
  }
  return names;
}

// Each level takes its spelling from the first section sharing that prefix, so new sections reuse
// the stored case. Levels with no match keep the caller's spelling.
KeyPath RegistryDocument::StoredSpelling(const KeyPath& path, const KeyPath& folded) const {
  KeyPath spelled = path;
  for (size_t i = 0; i < path.size(); ++i) {
    for (const Section& section : sections_) {
      if (section.path && SamePrefix(section.folded, folded, i + 1)) {
        spelled[i] = (*section.path)[i];
        break;
      }
    }
  }
  return spelled;
}

RegistryDocument::Section& RegistryDocument::AppendSection(const KeyPath& path) {
  // Sections stand apart by a blank line.
  if (sections_.empty()) {
    // The fresh preamble from Parse already ends in a blank line, so nothing is added there.
    if (!preamble_.ends_with("\n\n")) preamble_ += '\n';
  } else if (auto& last = sections_.back().entries; last.empty() || !IsBlankLine(last.back().raw)) {
    last.push_back(Entry{std::nullopt, {}, "\n"});
  }
  changed_ = true;
  KeyPath folded = FoldPath(path);
  KeyPath spelled = StoredSpelling(path, folded);
  // The new section's single blank entry becomes its trailing separator, because AddToSection
  // inserts values before it.
  return sections_.emplace_back(Section{{}, std::move(spelled), std::move(folded), {Entry{std::nullopt, {}, "\n"}}});
}

void RegistryDocument::CreateFoldedKey(const KeyPath& path, const KeyPath& folded) {
  for (size_t length = 1; length <= path.size(); ++length) {
    // With only [Root\A\X] present, creating A\B\C appends A\B and then A\B\C. A itself already
    // exists through A\X.
    if (!FoldedKeyExists(Head(folded, length))) AppendSection(Head(path, length));
  }
}

void RegistryDocument::CreateKey(const KeyPath& path) { CreateFoldedKey(path, FoldPath(path)); }

int32_t RegistryDocument::DeleteKey(const KeyPath& path) {
  // The root is never deleted. A key with subkeys is refused with the same status.
  if (path.empty()) return regstatus::AccessDenied;
  const KeyPath folded = FoldPath(path);
  if (!FoldedKeyExists(folded)) return regstatus::FileNotFound;
  if (!SubKeyNames(path).empty()) return regstatus::AccessDenied;
  std::erase_if(sections_, [&](const Section& section) { return section.path && section.folded == folded; });
  changed_ = true;
  // The parent stays when its last subkey goes.
  CreateFoldedKey(Head(path, path.size() - 1), Head(folded, folded.size() - 1));
  return regstatus::Success;
}

const RegValue* RegistryDocument::FindValue(const KeyPath& path, const std::string& name) const {
  // Only the key's own section is searched, so a key that exists only through its subkeys has no
  // values.
  const Section* section = FindSection(FoldPath(path));
  if (section == nullptr) return nullptr;
  const std::string folded_name = FoldName(name);
  for (const Entry& entry : section->entries) {
    if (entry.value && entry.folded_name == folded_name) return &*entry.value;
  }
  return nullptr;
}

std::vector<const RegValue*> RegistryDocument::Values(const KeyPath& path) const {
  std::vector<const RegValue*> values;
  if (const Section* section = FindSection(FoldPath(path))) {
    for (const Entry& entry : section->entries) {
      if (entry.value) values.push_back(&*entry.value);
    }
  }
  return values;
}

void RegistryDocument::AddToSection(Section& section, Entry entry) {
  // After the last line that is not blank, so the blank line before the next section stays.
  auto position = section.entries.end();
  // Steps back over trailing blank lines that are raw only.
  while (position != section.entries.begin() && !std::prev(position)->value && IsBlankLine(std::prev(position)->raw)) {
    --position;
  }
  section.entries.insert(position, std::move(entry));
}

void RegistryDocument::SetValue(const KeyPath& path, RegValue value) {
  changed_ = true;
  Section* section = FindSection(FoldPath(path));
  if (section == nullptr) section = &AppendSection(path);
  std::string folded_name = FoldName(value.name);
  for (Entry& entry : section->entries) {
    if (entry.value && entry.folded_name == folded_name) {
      // A name that already exists keeps its stored spelling, and the empty raw text makes
      // Serialize format the entry.
      value.name = entry.value->name;
      entry = Entry{std::move(value), std::move(folded_name), {}};
      return;
    }
  }
  AddToSection(*section, Entry{std::move(value), std::move(folded_name), {}});
}

bool RegistryDocument::DeleteValue(const KeyPath& path, const std::string& name) {
  Section* section = FindSection(FoldPath(path));
  if (section == nullptr) return false;
  const std::string folded_name = FoldName(name);
  const size_t removed = std::erase_if(
      section->entries, [&](const Entry& entry) { return entry.value && entry.folded_name == folded_name; });
  // A delete that finds nothing leaves changed_ as it was.
  changed_ = changed_ || removed > 0;
  return removed > 0;
}

}  // namespace vlm::platform::posix
