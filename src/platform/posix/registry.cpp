// The registry interface over the REGEDIT4 files of the POSIX registry. A key handle is
// an owned record of the root, the path and the rights it was opened with; the key's
// existence is checked against the file at every call.
#include "platform/registry.h"

#include <algorithm>
#include <cerrno>

#include "platform/posix/registry_document.h"
#include "platform/posix/registry_store.h"

namespace vlm::platform {
namespace {

using posix::KeyPath;
using posix::RegistryDocument;

struct KeyRecord {
  RegRoot root;
  KeyPath path;
  RegAccess access;
};

const KeyRecord& RecordOf(const unique_hkey& key) { return *reinterpret_cast<const KeyRecord*>(key.get()); }

// The text up to its first zero character, as the platform's calls read a name.
std::string CName(const std::string& text) { return text.substr(0, text.find('\0')); }

// Key names of a path, as the platform reads it: repeated separators count as one and a
// trailing one is ignored, but a path may not start with one. A line break cannot stand
// in a section header, so such a name is refused.
int32_t ParseKeyPath(const std::string& subKey, KeyPath& path) {
  const std::string text = CName(subKey);
  path.clear();
  if (!text.empty() && text.front() == '\\') return regstatus::BadPathname;
  if (text.find_first_of("\r\n") != std::string::npos) return regstatus::BadKey;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\\', start), text.size());
    if (end > start) path.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return regstatus::Success;
}

bool MayQuery(RegAccess a) { return a == RegAccess::Read || a == RegAccess::QueryValue || a == RegAccess::All; }
bool MayEnumerate(RegAccess a) { return a == RegAccess::Read || a == RegAccess::EnumerateSubKeys || a == RegAccess::All; }
bool MaySet(RegAccess a) { return a == RegAccess::SetValue || a == RegAccess::All; }

int32_t Adopt(RegRoot root, KeyPath path, RegAccess access, unique_hkey& key) {
  key.reset(reinterpret_cast<std::intptr_t>(new KeyRecord{root, std::move(path), access}));
  return regstatus::Success;
}

// Runs `read` on the current document of an open key that still exists.
template <typename Read>
int32_t ReadKey(const unique_hkey& key, bool allowed, Read&& read) {
  if (!key) return regstatus::InvalidHandle;
  if (!allowed) return regstatus::AccessDenied;
  const KeyRecord& record = RecordOf(key);
  std::shared_ptr<const RegistryDocument> document;
  if (const int32_t status = posix::LoadRegistry(record.root, document); status != regstatus::Success) return status;
  if (!document->KeyExists(record.path)) return regstatus::KeyDeleted;
  return read(*document, record.path);
}

// Runs `change` on the document of an open key that still exists, and saves it.
template <typename Change>
int32_t ChangeKey(const unique_hkey& key, Change&& change) {
  if (!key) return regstatus::InvalidHandle;
  const KeyRecord& record = RecordOf(key);
  if (!MaySet(record.access)) return regstatus::AccessDenied;
  return posix::UpdateRegistry(record.root, [&](RegistryDocument& document) {
    if (!document.KeyExists(record.path)) return regstatus::KeyDeleted;
    return change(document, record.path);
  });
}

}  // namespace

void hkey_traits::close(type h) noexcept {
  const int saved = errno;
  delete reinterpret_cast<KeyRecord*>(h);
  errno = saved;
}

int32_t RegOpen(RegRoot root, const std::string& subKey, RegAccess access, unique_hkey& key) {
  key.reset();
  KeyPath path;
  if (const int32_t status = ParseKeyPath(subKey, path); status != regstatus::Success) return status;
  std::shared_ptr<const RegistryDocument> document;
  if (const int32_t status = posix::LoadRegistry(root, document); status != regstatus::Success) return status;
  if (!document->KeyExists(path)) return regstatus::FileNotFound;
  return Adopt(root, std::move(path), access, key);
}

int32_t RegCreate(RegRoot root, const std::string& subKey, unique_hkey& key) {
  key.reset();
  KeyPath path;
  if (const int32_t status = ParseKeyPath(subKey, path); status != regstatus::Success) return status;
  const int32_t status = posix::UpdateRegistry(root, [&](RegistryDocument& document) {
    document.CreateKey(path);
    return regstatus::Success;
  });
  if (status != regstatus::Success) return status;
  return Adopt(root, std::move(path), RegAccess::All, key);
}

int32_t RegQuery(const unique_hkey& key, const std::string& name, uint32_t bufferSize, uint32_t& type,
                 std::vector<uint8_t>& data) {
  data.clear();
  type = regtype::None;
  return ReadKey(key, key && MayQuery(RecordOf(key).access), [&](const RegistryDocument& document, const KeyPath& path) {
    const posix::RegValue* value = document.FindValue(path, CName(name));
    if (value == nullptr) return regstatus::FileNotFound;
    type = value->type;
    if (value->data.size() > bufferSize) return regstatus::MoreData;
    data = value->data;
    return regstatus::Success;
  });
}

int32_t RegSet(const unique_hkey& key, const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
  return ChangeKey(key, [&](RegistryDocument& document, const KeyPath& path) {
    document.SetValue(path, posix::RegValue{CName(name), type, data});
    return regstatus::Success;
  });
}

int32_t RegDeleteValue(const unique_hkey& key, const std::string& name) {
  return ChangeKey(key, [&](RegistryDocument& document, const KeyPath& path) {
    return document.DeleteValue(path, CName(name)) ? regstatus::Success : regstatus::FileNotFound;
  });
}

int32_t RegDeleteKey(RegRoot root, const std::string& subKey) {
  KeyPath path;
  if (const int32_t status = ParseKeyPath(subKey, path); status != regstatus::Success) return status;
  return posix::UpdateRegistry(root, [&](RegistryDocument& document) { return document.DeleteKey(path); });
}

int32_t RegEnumKey(const unique_hkey& key, uint32_t index, uint32_t nameBufferChars, std::string& name) {
  name.clear();
  return ReadKey(key, key && MayEnumerate(RecordOf(key).access),
                 [&](const RegistryDocument& document, const KeyPath& path) {
                   const std::vector<std::string> names = document.SubKeyNames(path);
                   if (index >= names.size()) return regstatus::NoMoreItems;
                   if (names[index].size() >= nameBufferChars) return regstatus::MoreData;
                   name = names[index];
                   return regstatus::Success;
                 });
}

int32_t RegEnumValue(const unique_hkey& key, uint32_t index, uint32_t nameBufferChars, uint32_t dataBufferSize,
                     std::string& name, uint32_t& type, std::vector<uint8_t>& data) {
  name.clear();
  data.clear();
  type = regtype::None;
  return ReadKey(key, key && MayQuery(RecordOf(key).access), [&](const RegistryDocument& document, const KeyPath& path) {
    const std::vector<const posix::RegValue*> values = document.Values(path);
    if (index >= values.size()) return regstatus::NoMoreItems;
    const posix::RegValue& value = *values[index];
    type = value.type;
    if (value.name.size() >= nameBufferChars || value.data.size() > dataBufferSize) return regstatus::MoreData;
    name = value.name;
    data = value.data;
    return regstatus::Success;
  });
}

}  // namespace vlm::platform

namespace vlm::platform {

// The document of the root as last looked at: the store hands out the same document
// until its folder's watch reports a change, and a new one after (or at every read when
// it cannot watch).
struct RegistryChangeWatch::State {
  RegRoot root;
  std::shared_ptr<const RegistryDocument> seen;
};

RegistryChangeWatch::RegistryChangeWatch(RegRoot root, std::string /*subKey*/)
    : state_(std::make_unique<State>(State{root, nullptr})) {}
RegistryChangeWatch::~RegistryChangeWatch() = default;
RegistryChangeWatch::RegistryChangeWatch(RegistryChangeWatch&& other) noexcept = default;
RegistryChangeWatch& RegistryChangeWatch::operator=(RegistryChangeWatch&& other) noexcept = default;

bool RegistryChangeWatch::Changed() {
  std::shared_ptr<const RegistryDocument> document;
  if (posix::LoadRegistry(state_->root, document) != regstatus::Success) {
    state_->seen.reset();
    return true;
  }
  if (document == state_->seen) return false;
  state_->seen = std::move(document);
  return true;
}

}  // namespace vlm::platform
