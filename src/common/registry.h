#pragma once
// CRegistry: the product's small registry wrapper. Each operation opens the key it needs,
// does one thing and closes the key again. Results are plain values or the platform's
// registry status codes; nothing is raised.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/registry.h"

namespace vlm {

class CRegistry {
 public:
  // Raised by EnumKey once per subkey name.
  std::function<void(const std::string& szKey)> KeyFound;
  // Raised by EnumValue once per value: its name, its data as text and its kind ("Str"
  // for a string value, "Bin" for any other kind, whose bytes are the text).
  std::function<void(const std::string& sValueName, const std::string& sValue, const std::string& sKind)> ValueFound;

  // The number of subkeys of `subKey` (0 when it cannot be opened).
  [[nodiscard]] int16_t EnumKey(platform::RegRoot key, const std::string& subKey);
  // EnumKey of the current user's "Software\VB and VBA Program Settings\" + path.
  [[nodiscard]] int16_t EnumKeyFromBase(const std::string& path);

  // The string value `szEntry`, or `szDefault` when the key or value is missing or the
  // value does not fit `nBufSize` bytes.
  [[nodiscard]] std::string ReadString(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                                       const std::string& szDefault, int32_t nBufSize);
  [[nodiscard]] int16_t WriteString(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                                    const std::string& text);
  [[nodiscard]] int32_t ReadNumber(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                                   int32_t nDefault);
  [[nodiscard]] int16_t WriteNumber(platform::RegRoot key, const std::string& subKey, const std::string& szEntry,
                                    int32_t value);

  // Deletes a key with all its subkeys.
  [[nodiscard]] int32_t DeleteRegNodes(platform::RegRoot hKeyRoot, const std::string& sKey);
  [[nodiscard]] int32_t DeleteRegValue(platform::RegRoot hKeyRoot, const std::string& sSubKey,
                                       const std::string& sValueName);
  // Raises ValueFound for each value of the key; always true.
  [[nodiscard]] bool EnumValue(platform::RegRoot lKey, const std::string& sSubKey);

  // The settings folder of the product's programs under the current user.
  static constexpr const char* kSettingsBase = "Software\\VB and VBA Program Settings\\";
};

}  // namespace vlm
