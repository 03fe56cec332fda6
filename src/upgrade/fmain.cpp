#include "upgrade/fmain.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "common/ansi.h"
#include "common/kor_common.h"
#include "common/registry.h"
#include "platform/process.h"
#include "upgrade/upgrade_texts.h"

namespace vlm {

namespace {

namespace texts = upgrade_texts;
using platform::FormBox;
using platform::FormColor;
using platform::FormFill;
using platform::FormSize;

constexpr FormSize kClientSize{402, 287};
constexpr int32_t kBandCount = 255;
// The background's horizontal scale: the client width counts this many units.
constexpr int32_t kScaleUnits = 512;
constexpr int32_t kBandUnits = 2;
// A band reaches this many pixels down (the vertical unit is one pixel).
constexpr int32_t kBandHeight = 512;
constexpr int32_t kSiteAddressBytes = 2048;

// A unit position of the background as a pixel column.
int32_t UnitToPixel(int32_t units, int32_t clientWidth) { return units * clientWidth / kScaleUnits; }

bool IsWebAddress(const std::string& address) {
  const std::string lower = ToLower(address);
  return lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
}

}  // namespace

FMain::FMain(platform::UpgradeWindow& window, UpgradeParts parts, std::string arguments, std::string siteAddress)
    : window_(window), parts_(std::move(parts)), arguments_(std::move(arguments)), siteAddress_(std::move(siteAddress)) {}

platform::UpgradeWindowLayout FMain::Layout() {
  platform::UpgradeWindowLayout layout;
  layout.caption = texts::kCaption;
  layout.client = kClientSize;
  layout.background = {192, 192, 255};
  layout.logo = {8, 12, 100, 82};
  layout.banner = {114, 46, 199, 20};
  layout.icon = {186, 206, 32, 32};
  layout.title = {{8, 142, 387, 21}, {"Verdana", 11.25, true}, {0, 0, 255}};
  layout.version = {{6, 170, 387, 17}, {"Verdana", 9.75, true}, {255, 0, 0}};
  layout.button = {152, 238, 99, 27};
  layout.buttonFace = {224, 224, 224};
  layout.buttonCaption = texts::kButtonReady;
  layout.confirmQuestion = texts::kConfirmQuestion;
  layout.closePrompt = texts::kClosePrompt;
  return layout;
}

std::vector<FormFill> FMain::BackgroundBands(FormSize client) {
  std::vector<FormFill> bands;
  bands.reserve(kBandCount);
  const int32_t height = std::min(kBandHeight + 1, client.height);
  for (int32_t i = 1; i <= kBandCount; ++i) {
    const int32_t x = (i - 1) * kBandUnits;
    // Both corners belong to the box; the next band paints over the shared column.
    const int32_t left = UnitToPixel(x, client.width);
    const int32_t right = UnitToPixel(x + kBandUnits, client.width);
    const auto level = static_cast<uint8_t>(255 - i / 2);
    bands.push_back({FormBox{left, 0, right - left + 1, height}, FormColor{level, level, 255}});
  }
  return bands;
}

bool FMain::IsSilent(const std::string& arguments) { return ToLower(Trim(arguments)) == "silent"; }

std::string FMain::VersionLabel() {
  return std::string("da vers.  ") + kLowestUpgradable + " (o superiore)   a    " + kUpgradeVersion;
}

void FMain::Load() {
  const FormSize screen = window_.ScreenSize();
  const FormSize size = window_.WindowSize();
  window_.MoveTo((screen.width - size.width) / 2, (screen.height - size.height) / 2);
  const std::vector<FormFill> bands = BackgroundBands(kClientSize);
  window_.PaintBackground(bands);
  window_.SetTitleText(texts::kTitle);
  window_.SetVersionText(VersionLabel());
  if (IsSilent(arguments_)) {
    // Never shown: hidden before the first show.
    window_.Hide();
    platform::PumpEvents();
    Upgrade();
    window_.Close();
  }
}

void FMain::CmdUpdClick() {
  KorCommon::SetBusyPointer(true, window_.Handle());
  window_.SetButton(texts::kButtonBusy, false);
  Upgrade();
  KorCommon::SetBusyPointer(false, window_.Handle());
  window_.SetButton(Done() ? texts::kButtonDone : texts::kButtonNotDone, false);
  platform::PumpEvents();
  if (Done()) window_.Close();
}

void FMain::Image1Click() {
  std::intptr_t shellResult = 0;
  (void)platform::ShellOpen(window_.Handle(), "open", siteAddress_, "", "", shellResult);
}

void FMain::Upgrade() {
  outcome_ = DoUpgrade(parts_);
}

std::string SiteAddress() {
  try {
    CRegistry registry;
    const std::string address = Trim(registry.ReadString(platform::kHkeyCurrentUser, kSiteSettingKey,
                                                         kSiteSettingName, "", kSiteAddressBytes));
    if (IsWebAddress(address)) return address;
  } catch (const std::exception&) {
    // An unreadable setting is a missing one.
  }
  return kDefaultSiteAddress;
}

}  // namespace vlm
