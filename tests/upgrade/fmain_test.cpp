// The upgrade window's behaviour against a window that records what is done to it: the
// start (centring, background, labels, silent mode) and the button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/test_support.h"
#include "upgrade/fake_upgrade_parts.h"
#include "upgrade/fmain.h"
#include "upgrade/upgrade_messages.h"

namespace vlm {
namespace {

namespace texts = test::upgrade_messages;
using platform::FormFill;
using platform::FormSize;

// Records each call as one line in the shared list. The fixed screen and window sizes make
// centring checkable, and Run does nothing, so no event reaches the form.
class RecordingWindow final : public platform::UpgradeWindow {
 public:
  explicit RecordingWindow(std::vector<std::string>& calls) : calls_(calls) {}
  std::intptr_t Handle() const override { return 0; }
  // Centring gives (1025 - 408) / 2 = 308 and (769 - 316) / 2 = 226 once the halves are dropped,
  // the "move 308,226" the load test expects.
  FormSize ScreenSize() const override { return {1025, 769}; }
  FormSize WindowSize() const override { return {408, 316}; }
  void MoveTo(int32_t left, int32_t top) override {
    calls_.push_back("move " + std::to_string(left) + "," + std::to_string(top));
  }
  void PaintBackground(std::span<const FormFill> fills) override {
    // Kept so the bands handed to the window can be inspected.
    fills_.assign(fills.begin(), fills.end());
    calls_.push_back("paint");
  }
  void SetTitleText(const std::string& text) override { calls_.push_back("title " + text); }
  void SetVersionText(const std::string& text) override { calls_.push_back("version " + text); }
  void SetButton(const std::string& caption, bool enabled) override {
    calls_.push_back("button " + caption + (enabled ? "" : " disabled"));
  }
  void Hide() override { calls_.push_back("hide"); }
  void Close() override { calls_.push_back("close"); }
  void Run(const platform::UpgradeWindowEvents& /*events*/) override {}

  std::vector<FormFill> fills_;

 private:
  std::vector<std::string>& calls_;
};

class FMainTest : public ::testing::Test {
 protected:
  // The message hook is replaced so that messages land in calls_ between the window's calls, and
  // the order of the two kinds can be checked.
  FMain Form(const std::string& arguments) {
    UpgradeParts parts = fake_.Parts();
    // Every effect of the upgrade goes to the same list as the window's.
    parts.message = [this](const std::string& text, uint32_t) { calls_.push_back("message " + text); };
    return FMain(window_, parts, arguments, kDefaultSiteAddress);
  }

  std::vector<std::string> calls_;
  // Declared after calls_, so the window binds to a list that is already constructed.
  RecordingWindow window_{calls_};
  test::FakeUpgrade fake_;
};

const std::string kVersionLabel = "da vers.  1.1.0 (o superiore)   a    1.4.4";

TEST_F(FMainTest, LoadCentresPaintsAndLabelsTheWindowAndWaitsForTheButton) {
  FMain form = Form("");
  form.Load();
  EXPECT_EQ(calls_, (std::vector<std::string>{"move 308,226", "paint", "title " + texts::kTitle,
                                              "version " + kVersionLabel}));
  // Without the silent argument, loading only prepares the window; the upgrade waits for the
  // button.
  EXPECT_FALSE(form.Ran());
}

TEST_F(FMainTest, BackgroundIs255BandsFadingFromWhiteAcrossAllButTheLastTwoUnits) {
  // 255 bands two units wide cover 510 of the 512 units. The second band spans units 2 to 4, which
  // is pixels 2*402/512 = 1.57 and 4*402/512 = 3.14, so it covers columns 1 to 3; the last band
  // ends at column 400.
  const std::vector<FormFill> bands = FMain::BackgroundBands({402, 287});
  ASSERT_EQ(bands.size(), 255u);
  struct Band {
    std::size_t index;
    int32_t left, right;  // pixel columns, both covered
    uint8_t level;        // red and green
  };
  // 402 pixels count 512 units: a unit is 402/512 of a pixel.
  for (const Band& b : {Band{0, 0, 1, 255}, Band{1, 1, 3, 254}, Band{2, 3, 4, 254}, Band{253, 397, 398, 128},
                        Band{254, 398, 400, 128}}) {
    SCOPED_TRACE("band " + std::to_string(b.index + 1));
    const FormFill& fill = bands[b.index];
    EXPECT_EQ(fill.box.left, b.left);
    EXPECT_EQ(fill.box.left + fill.box.width - 1, b.right);
    EXPECT_EQ(fill.box.top, 0);
    EXPECT_EQ(fill.box.height, 287);
    EXPECT_EQ(fill.color.red, b.level);
    EXPECT_EQ(fill.color.green, b.level);
    EXPECT_EQ(fill.color.blue, 255);
  }
  // No gap between bands; the last column keeps the window's colour.
  for (std::size_t i = 1; i < bands.size(); ++i) {
    // Bands may share a column but never leave one between them.
    EXPECT_LE(bands[i].box.left, bands[i - 1].box.left + bands[i - 1].box.width) << "band " << i + 1;
  }
}

TEST_F(FMainTest, SilentArgument) {
  // Case is ignored and blanks at either end are dropped; a tab is not dropped, and the word must
  // stand alone.
  for (const char* silent : {"silent", "SILENT", "  Silent  "}) {
    EXPECT_TRUE(FMain::IsSilent(silent)) << silent;
  }
  for (const char* interactive : {"", "/silent", "silent now", "silently", "\tsilent"}) {
    EXPECT_FALSE(FMain::IsSilent(interactive)) << interactive;
  }
}

TEST_F(FMainTest, SilentLoadHidesUpgradesAndClosesWhateverTheOutcome) {
  // The fake folder is empty, so no installation is found and the upgrade refuses.
  FMain form = Form("  SILENT ");  // no installation: a refusal
  form.Load();
  // Only the last three calls are checked, since centring and painting come first.
  const std::vector<std::string> tail(calls_.end() - 3, calls_.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "hide", "message " + texts::kNoInstallation, "close"}));
  EXPECT_TRUE(form.Ran());
  // The upgrade ran but did not succeed.
  EXPECT_FALSE(form.Done());
}

TEST_F(FMainTest, ButtonClosesTheWindowOnlyAfterASuccessAndOtherwiseSaysItDidNotRun) {
  test::TempDir install;
  // A package version between the label's bounds, so the upgrade goes ahead when this folder is
  // found.
  test::WriteFileBytes(install / "PackVer.dat", "1.3.0");
  struct Case {
    std::string folder;
    bool done;
    std::string finalButton;
  };
  // The folder needs its trailing separator; the empty folder means no installation, which gives
  // the refusal.
  for (const Case& c : {Case{install.Path() + platform::kPathSeparator, true, "button Finito disabled"},
                        Case{"", false, "button Non aggiornato disabled"}}) {
    SCOPED_TRACE(c.done ? "success" : "refusal");
    calls_.clear();
    fake_.folder = c.folder;
    FMain form = Form("");
    form.CmdUpdClick();
    // The button is disabled before any upgrade step.
    EXPECT_EQ(calls_.front(), "button " + texts::kButtonBusy + " disabled");
    EXPECT_EQ(form.Done(), c.done);
    std::vector<std::string> ending = {c.finalButton};
    // Only a success closes the window after the final caption.
    if (c.done) ending.emplace_back("close");
    EXPECT_EQ(std::vector<std::string>(calls_.end() - static_cast<std::ptrdiff_t>(ending.size()), calls_.end()),
              ending);
  }
}

}  // namespace
}  // namespace vlm
