#pragma once
// The upgrade itself: find the installation, check its package version against the range
// this upgrade accepts, stop a running checker through the command channel, install the
// payload, start the checker again, and tell the person how it went.
//
// Every outside effect goes through UpgradeParts, so tests hand in fakes and the program
// hands in the system (SystemUpgradeParts).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vlm {

// The accepted range of installed package versions, both ends included; the upper end is
// the version this upgrade installs.
inline constexpr char kLowestUpgradable[] = "1.1.0";
inline constexpr char kUpgradeVersion[] = "1.4.4";
// The installation's package version file, read from the installation folder.
inline constexpr char kPackageVersionFile[] = "PackVer.dat";
// The longest first line of PackVer.dat taken as a version, and what a longer one says.
inline constexpr int64_t kMaxPackageVersionLine = 256;
inline constexpr char kPackageVersionTooLong[] = "La prima riga di PackVer.dat supera 256 caratteri: non \xE8 una versione";
// The logon program's name in App Paths.
inline constexpr char kLogonAppPathName[] = "Velmoran.exe";
// Time left to the checker after each channel command: two of its ticks.
inline constexpr int32_t kChannelCommandWaitMs = 2000;

// The command channel as the upgrade holds it: one handle, opened once, kept until the end.
class UpgradeChannel {
 public:
  virtual ~UpgradeChannel() = default;
  // Opens the channel; the result is not examined (reading a channel that did not open
  // raises).
  virtual void Open(const std::string& name) = 0;
  [[nodiscard]] virtual std::string Item() const = 0;
  virtual void SetItem(const std::string& value) = 0;
};

struct UpgradeParts {
  // The installation folder with its separator, or empty (GetInstallPath).
  std::function<std::string()> installFolder;
  // A program file's version as "major.minor.revision", or empty.
  std::function<std::string(const std::string& path)> fileVersion;
  // A new, unopened channel object.
  std::function<std::unique_ptr<UpgradeChannel>()> newChannel;
  // Empty when the installation folder will hold everything the new programs need after
  // the install; otherwise the refusal that says what it would lack. May raise AppError.
  std::function<std::string(const std::string& folder)> unmetNeed;
  // The install loop into the installation folder; raises AppError on failure.
  std::function<void(const std::string& folder)> installPayload;
  // Starts the checker's program file without waiting, minimised; raises AppError when it cannot.
  std::function<void(const std::string& path)> startChecker;
  std::function<void(int32_t milliseconds)> sleepMs;
  // Shows a message box with an OK button and the icon of `style`.
  std::function<void(const std::string& text, uint32_t style)> message;
};

enum class UpgradeOutcome : uint8_t { Success, Refused, Failed };

// One run of the upgrade; exactly one outcome's messages are shown. Nothing is raised.
[[nodiscard]] UpgradeOutcome DoUpgrade(const UpgradeParts& parts);

// The installed package version: the first line of PackVer.dat when the folder has one (a
// file of zero length raises 62, as reading past its end does), else the logon program's
// file version.
[[nodiscard]] std::string InstalledVersion(const std::string& folder, const UpgradeParts& parts);

// The system's parts: App Paths, the program's own payload, the real channel, checker and
// message boxes (titled with the program's name).
[[nodiscard]] UpgradeParts SystemUpgradeParts();

}  // namespace vlm
