#include "platform/posix/registry_document.h"

#include <algorithm>

#include "platform/posix/registry_value_text.h"
#include "platform/registry.h"

namespace vlm::platform::posix {
namespace {

constexpr std::string_view kSignature = "REGEDIT4";

bool IsBlankLine(std::string_view line) { return TrimLineEnd(line).empty(); }

// The lines of a text, each with its '\n' (one is added to a last line without it).
std::vector<std::string> SplitLines(std::string_view text) {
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

bool NamesEqual(std::string_view a, std::string_view b) { return a.size() == b.size() && FoldName(a) == FoldName(b); }

// True when the first `length` names of `path` and `prefix` match.
bool SamePrefix(const KeyPath& path, const KeyPath& prefix, size_t length) {
  if (path.size() < length || prefix.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (!NamesEqual(path[i], prefix[i])) return false;
  }
  return true;
}

bool SamePath(const KeyPath& a, const KeyPath& b) { return a.size() == b.size() && SamePrefix(a, b, a.size()); }

}  // namespace

std::optional<RegistryDocument> RegistryDocument::Parse(std::string_view text, std::string rootName) {
  RegistryDocument document(std::move(rootName));
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    document.preamble_ = std::string(kSignature) + "\n\n";
    return document;
  }
  if (TrimLineEnd(text.substr(0, text.find('\n'))) != kSignature) return std::nullopt;
  document.ParseBody(text);
  return document;
}

void RegistryDocument::ParseBody(std::string_view body) {
  const std::vector<std::string> lines = SplitLines(body);
  Section* current = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line[0] == '[') {
      auto path = ParseHeader(line);
      current = path ? FindSection(*path) : nullptr;
      // A key's second section adds to its first, as importing the file would.
      if (current == nullptr) current = &sections_.emplace_back(Section{line, std::move(path), {}});
      continue;
    }
    if (current == nullptr) {
      preamble_ += line;
      continue;
    }
    Entry entry{std::nullopt, line};
    if (current->path && (line[0] == '"' || line[0] == '@')) {
      std::string joined(TrimLineEnd(line));
      while (ContinuesOnNextLine(joined) && i + 1 < lines.size()) {
        joined.pop_back();
        const std::string& next = lines[++i];
        entry.raw += next;
        joined += TrimLineEnd(std::string_view(next).substr(next.find_first_not_of(" \t")));
      }
      entry.value = ParseValueText(joined);
    }
    if (entry.value) {
      // A later assignment of the same name wins, as importing the file would.
      std::erase_if(current->entries,
                    [&](const Entry& e) { return e.value && NamesEqual(e.value->name, entry.value->name); });
    }
    current->entries.push_back(std::move(entry));
  }
}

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
  if (!NamesEqual(names.front(), root_name_)) return std::nullopt;
  names.erase(names.begin());
  return names;
}

std::string RegistryDocument::Serialize() const {
  std::string out = preamble_;
  for (const Section& section : sections_) {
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

RegistryDocument::Section* RegistryDocument::FindSection(const KeyPath& path) {
  for (Section& section : sections_) {
    if (section.path && SamePath(*section.path, path)) return &section;
  }
  return nullptr;
}

const RegistryDocument::Section* RegistryDocument::FindSection(const KeyPath& path) const {
  return const_cast<RegistryDocument*>(this)->FindSection(path);
}

bool RegistryDocument::KeyExists(const KeyPath& path) const {
  if (path.empty()) return true;
  return std::any_of(sections_.begin(), sections_.end(), [&](const Section& section) {
    return section.path && SamePrefix(*section.path, path, path.size());
  });
}

std::vector<std::string> RegistryDocument::SubKeyNames(const KeyPath& path) const {
  std::vector<std::string> names;
  for (const Section& section : sections_) {
    if (!section.path || section.path->size() <= path.size() || !SamePrefix(*section.path, path, path.size())) {
      continue;
    }
    const std::string& child = (*section.path)[path.size()];
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return NamesEqual(n, child); })) {
      names.push_back(child);
    }
  }
  return names;
}

KeyPath RegistryDocument::StoredSpelling(const KeyPath& path) const {
  KeyPath spelled = path;
  for (size_t i = 0; i < path.size(); ++i) {
    for (const Section& section : sections_) {
      if (section.path && SamePrefix(*section.path, path, i + 1)) {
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
    if (!preamble_.ends_with("\n\n")) preamble_ += '\n';
  } else if (auto& last = sections_.back().entries; last.empty() || !IsBlankLine(last.back().raw)) {
    last.push_back(Entry{std::nullopt, "\n"});
  }
  changed_ = true;
  return sections_.emplace_back(Section{{}, StoredSpelling(path), {Entry{std::nullopt, "\n"}}});
}

void RegistryDocument::CreateKey(const KeyPath& path) {
  for (size_t length = 1; length <= path.size(); ++length) {
    const KeyPath prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length));
    if (!KeyExists(prefix)) AppendSection(prefix);
  }
}

int32_t RegistryDocument::DeleteKey(const KeyPath& path) {
  if (path.empty()) return regstatus::AccessDenied;
  if (!KeyExists(path)) return regstatus::FileNotFound;
  if (!SubKeyNames(path).empty()) return regstatus::AccessDenied;
  std::erase_if(sections_, [&](const Section& section) { return section.path && SamePath(*section.path, path); });
  changed_ = true;
  // The parent stays when its last subkey goes.
  CreateKey(KeyPath(path.begin(), path.end() - 1));
  return regstatus::Success;
}

const RegValue* RegistryDocument::FindValue(const KeyPath& path, const std::string& name) const {
  const Section* section = FindSection(path);
  if (section == nullptr) return nullptr;
  for (const Entry& entry : section->entries) {
    if (entry.value && NamesEqual(entry.value->name, name)) return &*entry.value;
  }
  return nullptr;
}

std::vector<const RegValue*> RegistryDocument::Values(const KeyPath& path) const {
  std::vector<const RegValue*> values;
  if (const Section* section = FindSection(path)) {
    for (const Entry& entry : section->entries) {
      if (entry.value) values.push_back(&*entry.value);
    }
  }
  return values;
}

void RegistryDocument::AddToSection(Section& section, Entry entry) {
  // After the last line that is not blank, so the blank line before the next section stays.
  auto position = section.entries.end();
  while (position != section.entries.begin() && !std::prev(position)->value && IsBlankLine(std::prev(position)->raw)) {
    --position;
  }
  section.entries.insert(position, std::move(entry));
}

void RegistryDocument::SetValue(const KeyPath& path, RegValue value) {
  changed_ = true;
  Section* section = FindSection(path);
  if (section == nullptr) section = &AppendSection(path);
  for (Entry& entry : section->entries) {
    if (entry.value && NamesEqual(entry.value->name, value.name)) {
      value.name = entry.value->name;
      entry = Entry{std::move(value), {}};
      return;
    }
  }
  AddToSection(*section, Entry{std::move(value), {}});
}

bool RegistryDocument::DeleteValue(const KeyPath& path, const std::string& name) {
  Section* section = FindSection(path);
  if (section == nullptr) return false;
  const size_t removed = std::erase_if(
      section->entries, [&](const Entry& entry) { return entry.value && NamesEqual(entry.value->name, name); });
  changed_ = changed_ || removed > 0;
  return removed > 0;
}

}  // namespace vlm::platform::posix
