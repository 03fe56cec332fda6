// The lock dialog's layout: sized from its texts' measured widths, so that no label,
// button or line of the message is cut, at any font size and screen width. First with
// fonts of known widths, then with the font the backend really draws with.
#include "platform/lock_form_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lock_form_texts.h"
#include "lock_layout_checks.h"

#ifdef _WIN32
#include "platform/win32/lock_screen_fonts.h"
#else
#include "platform/posix/lock_screen_x11_fonts.h"
#endif

namespace vlm::platform {
namespace {

// A font of known widths: `advance` pixels a character, wide letters half again, the
// title's characters a quarter wider.
class FixedFont final : public TextMeasure {
 public:
  FixedFont(int advance, int line) : advance_(advance), line_(line) {}
  int Width(LockTextStyle style, const std::string& text) const override {
    int width = 0;
    for (const char c : text) width += (c == 'm' || c == 'w' || c == 'M' || c == 'W') ? advance_ * 3 / 2 : advance_;
    return style == LockTextStyle::Title ? width * 5 / 4 : width;
  }
  int LineHeight(LockTextStyle style) const override { return style == LockTextStyle::Title ? line_ * 5 / 4 : line_; }

 private:
  int advance_;
  int line_;
};

LockContent ContentOf(const LockForm& form) { return {form.title, form.message, form.messageIsError, &form}; }

TEST(LockFormLayout, EveryTextOfTheLogonFormsFitsAtEveryFontSizeAndScreen) {
  struct Case {
    int advance, line;  // the font
    int width, height;  // the screen
  };
  // From a small bitmap font to a large one at 200% DPI; from a netbook to a wide monitor.
  const std::vector<Case> cases = {
      {6, 13, 1024, 600},   {6, 13, 3840, 2160},  {9, 18, 1024, 600},   {9, 18, 1280, 1024},
      {9, 18, 3840, 2160},  {14, 28, 1024, 600},  {14, 28, 1280, 1024}, {20, 40, 1920, 1080},
      {20, 40, 3840, 2160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.advance) + " px a character on " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    const FixedFont font(c.advance, c.line);
    const LockRect area{0, 0, c.width, c.height};
    for (const LockForm& form : test::LogonProgramForms()) {
      const LockContent content = ContentOf(form);
      test::ExpectLayoutFits(LayOutLockForm(content, font, area), content, font, area);
    }
  }
}

TEST(LockFormLayout, TheLabelColumnTakesTheWiderLabelAndBothFieldsLineUp) {
  const FixedFont font(10, 20);
  const LockRect area{0, 0, 1280, 1024};
  const LockForm shortLabels = test::LogonForm(test::kLockedHint, false);
  const LockForm longLabels = test::ChangeForm(test::kExpiredText, false);
  const LockFormLayout small = LayOutLockForm(ContentOf(shortLabels), font, area);
  const LockFormLayout large = LayOutLockForm(ContentOf(longLabels), font, area);
  // "Ripetere la password:" is 20 characters and a wide one: the labels' column is that
  // wide in both rows.
  EXPECT_EQ(large.firstLabel.width, 215);
  EXPECT_EQ(large.secondLabel.width, 215);
  EXPECT_EQ(small.firstLabel.width, 95);  // "Password:"
  EXPECT_GT(large.firstField.x - large.panel.x, small.firstField.x - small.panel.x);
  for (const LockFormLayout* layout : {&small, &large}) {
    EXPECT_EQ(layout->firstField.x, layout->secondField.x);
    EXPECT_EQ(layout->firstField.width, layout->secondField.width);
    EXPECT_EQ(layout->firstField.Right(), layout->button.Right());
  }
}

TEST(LockFormLayout, TheDialogSitsInTheMiddleOfItsArea) {
  const FixedFont font(9, 18);
  const LockForm form = test::LogonForm(test::kRefusedText, true);
  // The primary monitor right of a second one: the area starts at x 1920 of the window.
  const LockRect area{1920, 100, 1280, 1024};
  const LockFormLayout layout = LayOutLockForm(ContentOf(form), font, area);
  EXPECT_EQ(layout.panel.x - area.x, area.Right() - layout.panel.Right() + (area.width - layout.panel.width) % 2);
  EXPECT_LE(std::abs((layout.panel.y - area.y) - (area.Bottom() - layout.panel.Bottom())), 1);
  test::ExpectLayoutFits(layout, ContentOf(form), font, area);
}

TEST(LockFormLayout, AMessageWithoutAFormHasNoFields) {
  const FixedFont font(9, 18);
  const LockRect area{0, 0, 800, 600};
  const LockContent content{"Velmoran - Accesso", "Troppi tentativi errati. Attendere 8 secondi...", false, nullptr};
  const LockFormLayout layout = LayOutLockForm(content, font, area);
  EXPECT_FALSE(layout.fields);
  EXPECT_EQ(layout.messageLines, std::vector<std::string>{content.message});
  test::ExpectLayoutFits(layout, content, font, area);
  const LockContent empty{"Velmoran - Accesso", "", false, nullptr};
  EXPECT_TRUE(LayOutLockForm(empty, font, area).messageLines.empty());
}

TEST(LockFormLayout, WrapBreaksAtBlanksAndSplitsOnlyAWordLongerThanALine) {
  const FixedFont font(10, 20);
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", 100, {}},
      {"one line that fits exactly", "abcde fghi", 100, {"abcde fghi"}},
      {"broken at the last blank that fits", "abc def ghi jkl", 70, {"abc def", "ghi jkl"}},
      {"a word longer than a line is split", "abcdefghijkl xy", 50, {"abcde", "fghij", "kl xy"}},
      {"wide letters count as wide", "mmmm aa", 60, {"mmmm", "aa"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapText(c.text, c.width, font, LockTextStyle::Body), c.lines);
  }
}

// The font the lock window draws with, on this system.
#ifdef _WIN32
class RealFont : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts_.Open()) << "no system message font"; }
  const TextMeasure& Measure() const { return fonts_; }
  win32::LockFonts fonts_;
};

TEST_F(RealFont, TheSystemMessageFontLaysOutEveryFormWithoutCuts) {
  const LockRect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  for (const LockForm& form : test::LogonProgramForms()) {
    const LockContent content = ContentOf(form);
    const LockFormLayout layout = LayOutLockForm(content, Measure(), area);
    test::ExpectLayoutFits(layout, content, Measure(), area);
    // The message control wraps on its own: the system's word break must need no more
    // lines than the layout gave it.
    const HGDIOBJ old = SelectObject(dc, fonts_.Font(LockTextStyle::Body));
    RECT box{0, 0, layout.message.width, 0};
    DrawTextA(dc, form.message.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, old);
    EXPECT_LE(box.bottom - box.top, layout.message.height) << "the message loses its last line: " << form.message;
    EXPECT_LE(box.right - box.left, layout.message.width);
  }
  DeleteDC(dc);
}
#else
class RealFont : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') GTEST_SKIP() << "no X display";
    display_ = XOpenDisplay(name);
    if (display_ == nullptr) GTEST_SKIP() << "the X display refused the connection";
    fonts_ = posix::LockFonts::Open(display_, DefaultScreen(display_));
    ASSERT_NE(fonts_, nullptr) << "fontconfig found no font for " << posix::kLockFontFamilies;
  }
  void TearDown() override {
    fonts_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  const TextMeasure& Measure() const { return *fonts_; }
  Display* display_ = nullptr;
  std::unique_ptr<posix::LockFonts> fonts_;
};

TEST_F(RealFont, TheScalableFontLaysOutEveryFormWithoutCuts) {
  EXPECT_FALSE(fonts_->Family().empty());
  const int screen = DefaultScreen(display_);
  const LockRect area{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
  for (const LockForm& form : test::LogonProgramForms()) {
    const LockContent content = ContentOf(form);
    test::ExpectLayoutFits(LayOutLockForm(content, Measure(), area), content, Measure(), area);
  }
  // A scalable font: the title's bold face is wider than the body's for the same text.
  EXPECT_GT(Measure().Width(LockTextStyle::Title, "Ripetere la password:"),
            Measure().Width(LockTextStyle::Body, "Ripetere la password:"));
}
#endif

}  // namespace
}  // namespace vlm::platform
