// The registry on Windows: the advapi32 calls with the predefined roots; every status
// code is passed through as the platform gives it.
#include <windows.h>

#include <algorithm>

// Some of the interface's names are also <windows.h> macros for the ANSI/wide calls.
#undef RegDeleteKey
#undef RegDeleteValue
#undef RegEnumKey
#undef RegEnumValue

#include "platform/registry.h"

namespace vlm::platform {
namespace {

// The predefined roots are 32-bit values that the 64-bit API sign-extends.
HKEY RootHandle(RegRoot root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(root))));
}

HKEY Native(const unique_hkey& key) { return reinterpret_cast<HKEY>(key.get()); }

REGSAM Rights(RegAccess access) {
  switch (access) {
    case RegAccess::Read: return KEY_READ;
    case RegAccess::SetValue: return KEY_SET_VALUE;
    case RegAccess::EnumerateSubKeys: return KEY_ENUMERATE_SUB_KEYS;
    case RegAccess::QueryValue: return KEY_QUERY_VALUE;
    case RegAccess::All: return KEY_ALL_ACCESS;
  }
  return KEY_READ;
}

int32_t Adopt(LONG status, HKEY opened, unique_hkey& key) {
  key.reset(status == ERROR_SUCCESS ? reinterpret_cast<std::intptr_t>(opened) : 0);
  return static_cast<int32_t>(status);
}

}  // namespace

void hkey_traits::close(type h) noexcept {
  const DWORD last_error = GetLastError();
  RegCloseKey(reinterpret_cast<HKEY>(h));
  SetLastError(last_error);
}

int32_t RegOpen(RegRoot root, const std::string& subKey, RegAccess access, unique_hkey& key) {
  HKEY opened = nullptr;
  const LONG status = RegOpenKeyExA(RootHandle(root), subKey.c_str(), 0, Rights(access), &opened);
  return Adopt(status, opened, key);
}

int32_t RegCreate(RegRoot root, const std::string& subKey, unique_hkey& key) {
  HKEY opened = nullptr;
  char empty_class[] = "";
  const LONG status = RegCreateKeyExA(RootHandle(root), subKey.c_str(), 0, empty_class, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &opened, nullptr);
  return Adopt(status, opened, key);
}

int32_t RegQuery(const unique_hkey& key, const std::string& name, uint32_t bufferSize, uint32_t& type,
                 std::vector<uint8_t>& data) {
  // Never a null buffer: with one the call would report the size instead of MoreData.
  std::vector<uint8_t> buffer(std::max<uint32_t>(bufferSize, 1));
  DWORD kind = REG_NONE;
  DWORD size = bufferSize;
  const LONG status = RegQueryValueExA(Native(key), name.c_str(), nullptr, &kind, buffer.data(), &size);
  type = kind;
  if (status == ERROR_SUCCESS) {
    buffer.resize(size);
    data = std::move(buffer);
  } else {
    data.clear();
  }
  return static_cast<int32_t>(status);
}

int32_t RegSet(const unique_hkey& key, const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
  return static_cast<int32_t>(
      RegSetValueExA(Native(key), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())));
}

int32_t RegDeleteValue(const unique_hkey& key, const std::string& name) {
  return static_cast<int32_t>(RegDeleteValueA(Native(key), name.c_str()));
}

int32_t RegDeleteKey(RegRoot root, const std::string& subKey) {
  return static_cast<int32_t>(RegDeleteKeyA(RootHandle(root), subKey.c_str()));
}

int32_t RegEnumKey(const unique_hkey& key, uint32_t index, uint32_t nameBufferChars, std::string& name) {
  std::vector<char> buffer(std::max<uint32_t>(nameBufferChars, 1));
  DWORD length = nameBufferChars;
  const LONG status =
      RegEnumKeyExA(Native(key), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
  name = status == ERROR_SUCCESS ? std::string(buffer.data(), length) : std::string();
  return static_cast<int32_t>(status);
}

int32_t RegEnumValue(const unique_hkey& key, uint32_t index, uint32_t nameBufferChars, uint32_t dataBufferSize,
                     std::string& name, uint32_t& type, std::vector<uint8_t>& data) {
  std::vector<char> name_buffer(std::max<uint32_t>(nameBufferChars, 1));
  std::vector<uint8_t> data_buffer(std::max<uint32_t>(dataBufferSize, 1));
  DWORD name_length = nameBufferChars;
  DWORD data_size = dataBufferSize;
  DWORD kind = REG_NONE;
  const LONG status = RegEnumValueA(Native(key), index, name_buffer.data(), &name_length, nullptr, &kind,
                                    data_buffer.data(), &data_size);
  type = kind;
  if (status == ERROR_SUCCESS) {
    name.assign(name_buffer.data(), name_length);
    data_buffer.resize(data_size);
    data = std::move(data_buffer);
  } else {
    name.clear();
    data.clear();
  }
  return static_cast<int32_t>(status);
}

}  // namespace vlm::platform

namespace vlm::platform {
namespace {

struct event_traits {
  using type = HANDLE;
  static type invalid() noexcept { return nullptr; }
  static void close(type h) noexcept {
    const DWORD last_error = GetLastError();
    CloseHandle(h);
    SetLastError(last_error);
  }
};
using unique_event = unique_handle<event_traits>;

}  // namespace

// The key and its parent open for notification, and the event that either sets: the key
// for its values, the parent for the key's own deletion or creation (a watch on a key
// that is deleted is not told everywhere). A notification fires once: after each change
// seen, both are asked again on handles opened afresh, with a new event (closing a
// handle sets the event of its pending notification).
struct RegistryChangeWatch::State {
  RegRoot root;
  std::string subKey;
  unique_hkey key;
  unique_hkey parent;
  unique_event event;

  // False when it cannot watch (the key missing): it is tried again at the next look.
  bool Arm() {
    key.reset();
    parent.reset();
    event.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!event) return false;
    const auto cut = subKey.find_last_of('\\');
    const std::string parentKey = cut == std::string::npos ? std::string() : subKey.substr(0, cut);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(RootHandle(root), parentKey.c_str(), 0, KEY_NOTIFY, &opened) != ERROR_SUCCESS) return false;
    parent.reset(reinterpret_cast<std::intptr_t>(opened));
    if (RegOpenKeyExA(RootHandle(root), subKey.c_str(), 0, KEY_NOTIFY, &opened) != ERROR_SUCCESS) return false;
    key.reset(reinterpret_cast<std::intptr_t>(opened));
    const bool armed =
        RegNotifyChangeKeyValue(Native(parent), FALSE, REG_NOTIFY_CHANGE_NAME, event.get(), TRUE) == ERROR_SUCCESS &&
        RegNotifyChangeKeyValue(Native(key), FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event.get(),
                                TRUE) == ERROR_SUCCESS;
    if (!armed) key.reset();
    return armed;
  }
};

RegistryChangeWatch::RegistryChangeWatch(RegRoot root, std::string subKey)
    : state_(std::make_unique<State>(State{root, std::move(subKey), {}, {}, {}})) {}
RegistryChangeWatch::~RegistryChangeWatch() = default;
RegistryChangeWatch::RegistryChangeWatch(RegistryChangeWatch&& other) noexcept = default;
RegistryChangeWatch& RegistryChangeWatch::operator=(RegistryChangeWatch&& other) noexcept = default;

bool RegistryChangeWatch::Changed() {
  State& state = *state_;
  const bool watching = state.key && state.parent && state.event;
  if (watching && WaitForSingleObject(state.event.get(), 0) == WAIT_TIMEOUT) return false;
  // The first look, a change, or nothing to watch yet: asked again, and read afresh.
  (void)state.Arm();
  return true;
}

}  // namespace vlm::platform
