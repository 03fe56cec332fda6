#pragma once
// FMain: the upgrade program's one window. It lays out the form, paints its background,
// runs the upgrade at once when started with "silent", and otherwise when the person
// presses the button.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/upgrade_window.h"
#include "upgrade/upgrade_flow.h"

namespace vlm {

// Where the logo's click leads when no address is set.
inline constexpr char kDefaultSiteAddress[] = "https://velmoran.example/";
// The setting that holds it: a string value of the current user.
inline constexpr char kSiteSettingKey[] = "Software\\VB and VBA Program Settings\\Velmoran\\Upgrade";
inline constexpr char kSiteSettingName[] = "SiteUrl";

class FMain {
 public:
  // `arguments`: the program's command line after its name; `siteAddress`: the logo's link.
  FMain(platform::UpgradeWindow& window, UpgradeParts parts, std::string arguments, std::string siteAddress);

  // The window's handlers. None raises.
  void Load();
  void CmdUpdClick();
  void Image1Click();

  // Set once an upgrade has been told a success.
  [[nodiscard]] bool Done() const { return outcome_ == UpgradeOutcome::Success; }
  // The outcome of the last upgrade; none before one ran.
  [[nodiscard]] bool Ran() const { return outcome_.has_value(); }
  [[nodiscard]] std::optional<UpgradeOutcome> Outcome() const { return outcome_; }

  // The form as it is drawn.
  [[nodiscard]] static platform::UpgradeWindowLayout Layout();
  // The background: 255 bands, white on the left fading to (128, 128, 255), across 510 of
  // 512 horizontal units of a client area of this size; the last two units keep the
  // window's colour.
  [[nodiscard]] static std::vector<platform::FormFill> BackgroundBands(platform::FormSize client);
  // "silent", blanks around it removed, in any letter case.
  [[nodiscard]] static bool IsSilent(const std::string& arguments);
  [[nodiscard]] static std::string VersionLabel();

 private:
  void Upgrade();

  platform::UpgradeWindow& window_;
  UpgradeParts parts_;
  std::string arguments_;
  std::string siteAddress_;
  std::optional<UpgradeOutcome> outcome_;
};

// The logo's link: the setting's web address, or the default when the setting is missing
// or is not a web address (the shell would run a program named there).
[[nodiscard]] std::string SiteAddress();

// The upgrade program: opens the window and runs it. Exit code 0 after a success or when
// no upgrade ran, 1 after a refusal, 2 after a failure, 3 when no window could be made.
[[nodiscard]] int RunUpgradeProgram();

}  // namespace vlm
