#include "checker/mopt.h"

#include "common/app_error.h"
#include "common/channel.h"
#include "common/kor_common.h"
#include "common/numbers.h"
#include "common/registry.h"
#include "platform/file_system.h"
#include "platform/registry.h"

namespace vlm::MOpt {
namespace {

constexpr char kDefault[] = "0";
// Any setting text fits; a longer value would read as the default.
constexpr int32_t kReadBufferBytes = 65536;

}  // namespace

std::string Settings::Read(const std::string& name) const {
  platform::unique_hkey key;
  if (platform::RegOpen(platform::kHkeyCurrentUser, sub_key_, platform::RegAccess::Read, key) ==
      platform::regstatus::CantRead) {
    throw AppError(kUnreadableSettings, "MOpt", kUnreadableSettingsText);
  }
  return CRegistry().ReadString(platform::kHkeyCurrentUser, sub_key_, name, kDefault, kReadBufferBytes);
}

int16_t Settings::Save(const std::string& name, const std::string& value) const {
  return CRegistry().WriteString(platform::kHkeyCurrentUser, sub_key_, name, value);
}

int32_t Settings::Autolk() const { return RoundToInt32(LeadingNumber(Read(kAutolk))); }

bool Settings::WriteLog() const { return RegionalNumber(Read(kWriteLog)) == 1.0; }

int32_t Settings::MaxDaysLog() const { return RoundToInt32(LeadingNumber(Read(kMaxDaysLog))); }

std::string ChannelName() { return channel::kName; }

int32_t Autolk() { return Settings().Autolk(); }

bool WriteLog() { return Settings().WriteLog(); }

int32_t MaxDaysLog() { return Settings().MaxDaysLog(); }

std::string LogFolder() { return KorCommon::SystemDir() + "Vlmhist" + platform::kPathSeparator; }

int16_t SaveSetting(const std::string& name, const std::string& value) { return Settings().Save(name, value); }

}  // namespace vlm::MOpt
