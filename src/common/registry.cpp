#include "common/registry.h"

#include <algorithm>
#include <limits>

#include "common/ansi.h"

namespace vlm {
namespace {

namespace rs = platform::regstatus;

constexpr uint32_t kKeyNameBufferChars = 261;
constexpr uint32_t kValueNameBufferChars = 260;
constexpr uint32_t kValueDataBufferBytes = 255;
// Any key name fits (the platform's own limit is 255 characters).
constexpr uint32_t kDeleteNameBufferChars = 32768;

std::string WithoutTrailingBackslash(const std::string& subKey) {
  if (!subKey.empty() && subKey.back() == '\\') return subKey.substr(0, subKey.size() - 1);
  return subKey;
}

int16_t Status16(int32_t status) { return static_cast<int16_t>(status); }

// Create-or-open the key and set one value; the status of the last call made.
int32_t WriteValue(platform::RegRoot key, const std::string& subKey, const std::string& name, uint32_t type,
                   const std::vector<uint8_t>& data) {
  platform::unique_hkey handle;
  const int32_t status = platform::RegCreate(key, subKey, handle);
  if (status != rs::Success) return status;
  return platform::RegSet(handle, name, type, data);
}

}  // namespace

int16_t CRegistry::EnumKey(platform::RegRoot key, const std::string& subKey) {
  platform::unique_hkey handle;
  if (platform::RegOpen(key, subKey, platform::RegAccess::EnumerateSubKeys, handle) != rs::Success) return 0;
  int32_t found = 0;
  std::string name;
  for (uint32_t index = 0;; ++index) {
    const int32_t status = platform::RegEnumKey(handle, index, kKeyNameBufferChars, name);
    if (status == rs::MoreData) continue;  // a name too long for the buffer is not reported
    if (status != rs::Success) break;
    ++found;
    if (KeyFound) KeyFound(name);
  }
  // The count is a 16-bit result; it stops at its largest value.
  return static_cast<int16_t>(std::min<int32_t>(found, std::numeric_limits<int16_t>::max()));
}

int16_t CRegistry::EnumKeyFromBase(const std::string& path) {
  return EnumKey(platform::kHkeyCurrentUser, kSettingsBase + path);
}

std::string CRegistry::ReadString(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                                  const std::string& szDefault, int32_t nBufSize) {
  platform::unique_hkey handle;
  if (platform::RegOpen(key, WithoutTrailingBackslash(subKey), platform::RegAccess::Read, handle) != rs::Success) {
    return szDefault;
  }
  uint32_t type = 0;
  std::vector<uint8_t> data;
  const int32_t status = platform::RegQuery(handle, szEntry, static_cast<uint32_t>(std::max(nBufSize, 0)), type, data);
  handle.reset();
  if (status != rs::Success) return szDefault;
  // The size reported counts the terminating zero.
  if (data.empty()) return {};
  return FromBytes(std::span<const uint8_t>(data.data(), data.size() - 1));
}

int16_t CRegistry::WriteString(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                               const std::string& text) {
  std::vector<uint8_t> data = ToBytes(text);
  data.push_back(0);
  return Status16(WriteValue(key, subKey, szEntry, platform::regtype::String, data));
}

int32_t CRegistry::ReadNumber(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                              int32_t nDefault) {
  platform::unique_hkey handle;
  if (platform::RegOpen(key, WithoutTrailingBackslash(subKey), platform::RegAccess::Read, handle) != rs::Success) {
    return nDefault;
  }
  uint32_t type = 0;
  std::vector<uint8_t> data;
  const int32_t status = platform::RegQuery(handle, szEntry, 4, type, data);
  handle.reset();
  if (status != rs::Success) return nDefault;
  // The bytes fill the number from its low end; missing high bytes stay 0.
  uint32_t number = 0;
  for (size_t i = 0; i < data.size() && i < 4; ++i) number |= static_cast<uint32_t>(data[i]) << (8 * i);
  return static_cast<int32_t>(number);
}

int16_t CRegistry::WriteNumber(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                               int32_t value) {
  const auto number = static_cast<uint32_t>(value);
  const std::vector<uint8_t> data = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                                     static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
  return Status16(WriteValue(key, subKey, szEntry, platform::regtype::Dword, data));
}

int32_t CRegistry::DeleteRegNodes(platform::RegRoot hKeyRoot, const std::string& sKey) {
  // No key names the root itself, whose whole content would go.
  if (WithoutTrailingBackslash(sKey).empty()) return rs::InvalidParameter;
  // Platforms that delete whole trees are done here.
  if (platform::RegDeleteKey(hKeyRoot, sKey) == rs::Success) return rs::Success;
  platform::unique_hkey handle;
  if (const int32_t status = platform::RegOpen(hKeyRoot, sKey, platform::RegAccess::All, handle);
      status != rs::Success) {
    return status;
  }
  const std::string parent = WithoutTrailingBackslash(sKey) + "\\";
  std::string name;
  // Index 0 each time: the subkey found there is gone after its deletion.
  while (platform::RegEnumKey(handle, 0, kDeleteNameBufferChars, name) == rs::Success) {
    // A subkey that stays would be found again for ever: give up with its status.
    if (const int32_t status = DeleteRegNodes(hKeyRoot, parent + name); status != rs::Success) return status;
  }
  handle.reset();
  return platform::RegDeleteKey(hKeyRoot, sKey);
}

int32_t CRegistry::DeleteRegValue(platform::RegRoot hKeyRoot, const std::string& sSubKey,
                                  const std::string& sValueName) {
  platform::unique_hkey handle;
  if (const int32_t status = platform::RegOpen(hKeyRoot, sSubKey, platform::RegAccess::SetValue, handle);
      status != rs::Success) {
    return status;
  }
  return platform::RegDeleteValue(handle, sValueName);
}

bool CRegistry::EnumValue(platform::RegRoot lKey, const std::string& sSubKey) {
  platform::unique_hkey handle;
  if (platform::RegOpen(lKey, sSubKey, platform::RegAccess::QueryValue, handle) != rs::Success) return true;
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  for (uint32_t index = 0;; ++index) {
    const int32_t status =
        platform::RegEnumValue(handle, index, kValueNameBufferChars, kValueDataBufferBytes, name, type, data);
    if (status == rs::MoreData) continue;  // a value too large for the buffers is not reported
    if (status != rs::Success) break;
    const bool is_string = type == platform::regtype::String;
    if (is_string && !data.empty() && data.back() == 0) data.pop_back();
    if (ValueFound) ValueFound(name, FromBytes(data), is_string ? "Str" : "Bin");
  }
  return true;
}

}  // namespace vlm
