#pragma once
// The registry. Windows: the real registry through advapi32. POSIX: one REGEDIT4 text
// file per root key ("HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg", ...) in the
// registry folder (RegistryFolder()). Every call reads the file afresh; a change is a
// read-modify-write under an exclusive lock that replaces the file in one step, so two
// processes writing at once lose nothing. Malformed lines and sections are kept as they
// stand and never lost; a file that cannot be read (or is no REGEDIT4 file) gives
// CantRead and is never overwritten. Key and value names compare without regard to
// letter case and keep the case they were stored with. Names are C strings: a name is
// cut at its first zero character, as the Windows calls take it.
// Results are the platform's registry status codes (0 success).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/unique_handle.h"

namespace vlm::platform {

using RegRoot = uint32_t;
inline constexpr RegRoot kHkeyClassesRoot = 0x80000000u;
inline constexpr RegRoot kHkeyCurrentUser = 0x80000001u;
inline constexpr RegRoot kHkeyLocalMachine = 0x80000002u;
inline constexpr RegRoot kHkeyUsers = 0x80000003u;

namespace regstatus {
inline constexpr int32_t Success = 0;
inline constexpr int32_t FileNotFound = 2;
inline constexpr int32_t AccessDenied = 5;
inline constexpr int32_t InvalidHandle = 6;
inline constexpr int32_t InvalidParameter = 87;
inline constexpr int32_t BadPathname = 161;
inline constexpr int32_t MoreData = 234;
inline constexpr int32_t NoMoreItems = 259;
inline constexpr int32_t BadKey = 1010;
inline constexpr int32_t CantRead = 1012;
inline constexpr int32_t CantWrite = 1013;
inline constexpr int32_t KeyDeleted = 1018;
}  // namespace regstatus

namespace regtype {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t String = 1;        // REG_SZ
inline constexpr uint32_t ExpandString = 2;  // REG_EXPAND_SZ
inline constexpr uint32_t Binary = 3;        // REG_BINARY
inline constexpr uint32_t Dword = 4;         // REG_DWORD
inline constexpr uint32_t MultiString = 7;   // REG_MULTI_SZ
}  // namespace regtype

// The rights a key is opened with (KEY_READ, KEY_SET_VALUE, KEY_ENUMERATE_SUB_KEYS,
// KEY_QUERY_VALUE, KEY_ALL_ACCESS). A call the handle has no right for gives AccessDenied.
enum class RegAccess : uint8_t { Read, SetValue, EnumerateSubKeys, QueryValue, All };

struct hkey_traits {
  using type = std::intptr_t;
  static type invalid() noexcept { return 0; }
  static void close(type h) noexcept;
};
using unique_hkey = unique_handle<hkey_traits>;

// `subKey` is a path of key names separated by '\'; empty opens the root itself. A
// missing key gives FileNotFound, a path that starts with '\' BadPathname.
[[nodiscard]] int32_t RegOpen(RegRoot root, const std::string& subKey, RegAccess access,
                              unique_hkey& key);
// Opens the key with full access, creating it and any missing parent first.
[[nodiscard]] int32_t RegCreate(RegRoot root, const std::string& subKey, unique_hkey& key);

// Reads a value into at most `bufferSize` bytes. `data` receives the bytes (for a
// string, the text with its terminating zero as stored) and `type` the value kind;
// a value larger than the buffer gives MoreData, a missing one FileNotFound.
[[nodiscard]] int32_t RegQuery(const unique_hkey& key, const std::string& name,
                               uint32_t bufferSize, uint32_t& type, std::vector<uint8_t>& data);
[[nodiscard]] int32_t RegSet(const unique_hkey& key, const std::string& name, uint32_t type,
                             const std::vector<uint8_t>& data);
// Deletes one value; FileNotFound when there is no such value.
[[nodiscard]] int32_t RegDeleteValue(const unique_hkey& key, const std::string& name);
// Deletes the subkey `subKey` of `root`; fails (AccessDenied) while it has subkeys of its
// own, FileNotFound when it does not exist.
[[nodiscard]] int32_t RegDeleteKey(RegRoot root, const std::string& subKey);

// Name of the subkey at `index` (NoMoreItems past the last). `nameBufferChars` counts the
// terminating zero, as the platform's call does: a longer name gives MoreData.
[[nodiscard]] int32_t RegEnumKey(const unique_hkey& key, uint32_t index, uint32_t nameBufferChars,
                                 std::string& name);
// Name, kind and data of the value at `index` (NoMoreItems past the last). A name of
// `nameBufferChars` characters or more, or data of more than `dataBufferSize` bytes,
// gives MoreData.
[[nodiscard]] int32_t RegEnumValue(const unique_hkey& key, uint32_t index, uint32_t nameBufferChars,
                                   uint32_t dataBufferSize, std::string& name, uint32_t& type,
                                   std::vector<uint8_t>& data);

// Whether the values of one key may have changed since the last look, for a reader that
// looks often (every second) and reads the values again only after a change. POSIX: one
// read of the registry folder's watch, no open of the file; Windows: the key's change
// notification. The first look says changed, and so does every look while the key or
// its file cannot be watched (a missing key, a file that cannot be read, no watch):
// the reader then reads as if there were no watch.
class RegistryChangeWatch {
 public:
  RegistryChangeWatch(RegRoot root, std::string subKey);
  ~RegistryChangeWatch();
  RegistryChangeWatch(RegistryChangeWatch&& other) noexcept;
  RegistryChangeWatch& operator=(RegistryChangeWatch&& other) noexcept;
  RegistryChangeWatch(const RegistryChangeWatch&) = delete;
  RegistryChangeWatch& operator=(const RegistryChangeWatch&) = delete;

  [[nodiscard]] bool Changed();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vlm::platform
