#pragma once
// MOpt: the checker's configuration. Three settings are string values under the current
// user's "Software\VB and VBA Program Settings\Velmoran\Gen", read afresh at every call
// (nothing is cached, so a change takes effect at the next read; a missing value reads
// as "0"); the channel name and the log folder are fixed. The checker never writes the
// settings; SaveSetting is the write side for the administration program.
#include <cstdint>
#include <string>

namespace vlm::MOpt {

inline constexpr char kSettingsKey[] = "Software\\VB and VBA Program Settings\\Velmoran\\Gen";
inline constexpr char kAutolk[] = "Autolk";
inline constexpr char kWriteLog[] = "WriteLog";
inline constexpr char kMaxDaysLog[] = "MaxDaysLog";

// Raised by every read while the settings cannot be read.
inline constexpr int32_t kUnreadableSettings = 75;
inline constexpr char kUnreadableSettingsText[] =
    "Le impostazioni non sono leggibili: il registro non \xE8 leggibile o non \xE8 valido.";

// The settings of one key of the current user. MOpt's procedures read kSettingsKey;
// another key keeps a test's settings apart from the real ones.
class Settings {
 public:
  explicit Settings(std::string subKey = kSettingsKey) : sub_key_(std::move(subKey)) {}

  // The text of a setting, "0" when it is missing. Settings that cannot be read (their
  // file unreadable or malformed) are not taken as missing: the read raises
  // kUnreadableSettings with kUnreadableSettingsText.
  [[nodiscard]] std::string Read(const std::string& name) const;
  // Stores a setting as a string value; the registry status code.
  [[nodiscard]] int16_t Save(const std::string& name, const std::string& value) const;

  // Idle seconds before the lock (0 or less: no idle lock): the leading number of the
  // text, rounded. Raises 6 when it does not fit 32 bits.
  [[nodiscard]] int32_t Autolk() const;
  // Window activity logging: on when the whole text, in the user's regional format, is
  // the number 1. Raises 13 when the text is not a number (the empty text included).
  [[nodiscard]] bool WriteLog() const;
  // Days the daily logs stay on disk: as Autolk.
  [[nodiscard]] int32_t MaxDaysLog() const;

  // The key read, under the current user.
  [[nodiscard]] const std::string& SubKey() const { return sub_key_; }

 private:
  std::string sub_key_;
};

// The name of the shared command channel, "Vlmr-Com".
[[nodiscard]] std::string ChannelName();
[[nodiscard]] int32_t Autolk();
[[nodiscard]] bool WriteLog();
[[nodiscard]] int32_t MaxDaysLog();
// The folder of the daily logs: the system folder and "Vlmhist", ending in a separator.
[[nodiscard]] std::string LogFolder();
// Writes one of the product's settings (for the administration program).
[[nodiscard]] int16_t SaveSetting(const std::string& name, const std::string& value);

}  // namespace vlm::MOpt
