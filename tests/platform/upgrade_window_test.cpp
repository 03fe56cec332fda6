// The upgrade program's window. POSIX: the terminal form, run in a helper process with its
// answers piped in and its standard error read back. Windows: the real window, opened in
// this process; its load handler looks at it by class and control IDs and posts the
// clicks a user would make; the program's pictures are checked in a helper that carries
// the program's resources.
#include "platform/upgrade_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "upgrade_window_layout.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/cursor.h"
#include "process_test_support.h"
#else
#include <sys/wait.h>

#include <cstdlib>
#endif

namespace vlm::test {
namespace {

#ifndef _WIN32

struct FormRun {
  int exitCode = -1;
  std::string events;  // what the helper noted
  std::string shown;   // its standard error: the form
  std::string rest;    // the input the form left unread
};

// Runs the helper with `input` on standard input; what it leaves of the input is read by
// `cat` from the same open file afterwards (the form reads byte by byte, never ahead).
FormRun RunForm(const std::string& mode, const std::string& input) {
  const TempDir dir;
  WriteFileBytes(dir / "input", input);
  const std::string command = "{ '" + HelperPath("vlm_upgrade_form") + "' '" + (dir / "events") + "' " + mode +
                              " 2> '" + (dir / "shown") + "'; status=$?; cat > '" + (dir / "rest") +
                              "'; exit $status; } < '" + (dir / "input") + "' > /dev/null";
  FormRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.events = ReadFileBytes(dir / "events");
  run.shown = ReadFileBytes(dir / "shown");
  run.rest = ReadFileBytes(dir / "rest");
  return run;
}

bool Shows(const FormRun& run, const std::string& text) { return run.shown.find(text) != std::string::npos; }

TEST(UpgradeWindowTerminal, TheAnswerPressesTheButtonOrClosesTheForm) {
  struct Case {
    std::string input;
    bool pressed;
  };
  const std::vector<Case> cases = {
      {"s\n", true},   {"S\n", true},    {" si \n", true},   {"s\xC3\xAC\n", true}, {"Y\r\n", true},
      {"yes\n", true}, {"YES", true},    {"n\n", false},     {"no\n", false},       {"\n", false},
      {"", false},     {"sss\n", false}, {"forse\n", false}, {"ss\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    const FormRun run = RunForm("click-close", c.input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.events, c.pressed ? "load\nclick\nend\n" : "load\nend\n");
    // The form, whatever the answer: caption, the label texts, the question.
    EXPECT_TRUE(Shows(run, "Velmoran - Aggiornamento\n"));
    EXPECT_TRUE(Shows(run, "Aggiornamento Velmoran\n"));
    EXPECT_TRUE(Shows(run, "Procedere? (s/n) "));
    // Closed by the button or by the answer: nothing to confirm.
    EXPECT_FALSE(Shows(run, "Invio per chiudere"));
  }
}

TEST(UpgradeWindowTerminal, AnOpenFormAfterTheButtonShowsItsStateAndWaitsForOneLine) {
  const FormRun run = RunForm("form", "s\n\nnext\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.events, "load\nclick\nend\n");
  // The button's new captions as they come, the changed label, then the prompt.
  const std::vector<std::string> order = {"Procedere? (s/n) ", "[Attendere]\n", "[Finito]\n",
                                          "Aggiornamento concluso: ", "Invio per chiudere."};
  size_t at = 0;
  for (const std::string& text : order) {
    const size_t found = run.shown.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << " in\n" << run.shown;
    at = found + text.size();
  }
  // The title did not change: it is not said twice.
  EXPECT_EQ(run.shown.find("Aggiornamento Velmoran"), run.shown.rfind("Aggiornamento Velmoran"));
  // One line for the question, one for the prompt, nothing more.
  EXPECT_EQ(run.rest, "next\n");

  // The end of input closes the form as well.
  const FormRun ended = RunForm("form", "s\n");
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_EQ(ended.events, "load\nclick\nend\n");
  EXPECT_TRUE(Shows(ended, "Invio per chiudere."));
}

TEST(UpgradeWindowTerminal, ALoadThatHidesOrClosesSkipsTheForm) {
  for (const char* mode : {"hide", "close"}) {
    SCOPED_TRACE(mode);
    const FormRun run = RunForm(mode, "s\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.events, "load\nend\n");
    EXPECT_EQ(run.shown, "");
    EXPECT_EQ(run.rest, "s\n");
  }
}

TEST(UpgradeWindowTerminal, TextsReachTheTerminalAsUtf8) {
  const FormRun run = RunForm("form", "s\n\n");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Shows(run, "(pi\xC3\xB9 recente: 1.4.4)"));
  EXPECT_TRUE(Shows(run, "concluso: \xC3\xA8 tutto a posto"));
  // No Windows-1252 byte of its own: every byte above 0x7F belongs to a UTF-8 sequence.
  EXPECT_EQ(run.shown.find('\xF9'), std::string::npos);
  EXPECT_EQ(run.shown.find('\xE8'), std::string::npos);
}

TEST(UpgradeWindowTerminal, HasNoSizeNorHandle) {
  const auto window = platform::OpenUpgradeWindow(UpgradeTestLayout());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Handle(), 0);
  EXPECT_EQ(window->ScreenSize().width, 0);
  EXPECT_EQ(window->WindowSize().height, 0);
}

#else  // _WIN32

HWND Control(HWND window, int id) { return GetDlgItem(window, id); }

std::string TextOf(HWND window) {
  char text[256] = {};
  const int count = GetWindowTextA(window, text, sizeof text);
  return std::string(text, count > 0 ? static_cast<std::size_t>(count) : 0);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  const int count = GetClassNameA(window, name, sizeof name);
  return std::string(name, count > 0 ? static_cast<std::size_t>(count) : 0);
}

COLORREF ColorOf(const platform::FormColor& color) { return RGB(color.red, color.green, color.blue); }

// Posts what a click on the logo sends its window, for a handler that runs inside Run.
void PostLogoClick(HWND window) {
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(platform::kUpgradeLogoId, STN_CLICKED),
               reinterpret_cast<LPARAM>(Control(window, platform::kUpgradeLogoId)));
}

class UpgradeWindowWin : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = platform::OpenUpgradeWindow(layout_);
    ASSERT_NE(window_, nullptr);
  }

  [[nodiscard]] HWND Window() const { return reinterpret_cast<HWND>(window_->Handle()); }

  platform::UpgradeWindowLayout layout_ = UpgradeTestLayout();
  std::unique_ptr<platform::UpgradeWindow> window_;
};

TEST_F(UpgradeWindowWin, HasTheLayoutsWindowAndControls) {
  HWND seen = nullptr;
  platform::UpgradeWindowEvents events;
  events.load = [&] {
    const HWND window = Window();
    seen = window;
    EXPECT_EQ(ClassOf(window), platform::kUpgradeWindowClass);
    EXPECT_EQ(FindWindowA(platform::kUpgradeWindowClass, "Velmoran - Aggiornamento"), window);
    EXPECT_FALSE(IsWindowVisible(window));  // not before the load is done

    // A fixed window: caption, system menu and minimise, no sizing border, no maximise.
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, layout_.client.width);
    EXPECT_EQ(client.bottom, layout_.client.height);

    // The outer size and the screen's, and the move to a place of the program's choice.
    const platform::FormSize outer = window_->WindowSize();
    EXPECT_GT(outer.width, layout_.client.width);
    EXPECT_GT(outer.height, layout_.client.height);
    EXPECT_EQ(window_->ScreenSize().width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(window_->ScreenSize().height, GetSystemMetrics(SM_CYSCREEN));
    window_->MoveTo(40, 30);
    RECT placed{};
    ASSERT_TRUE(GetWindowRect(window, &placed));
    EXPECT_EQ(placed.left, 40);
    EXPECT_EQ(placed.top, 30);
    EXPECT_EQ(placed.right - placed.left, outer.width);

    // Every control by its ID, of its kind, in its box.
    struct Expected {
      int id;
      const char* kind;
      platform::FormBox box;
    };
    for (const Expected& c : {Expected{platform::kUpgradeTitleId, "Static", layout_.title.box},
                              Expected{platform::kUpgradeVersionId, "Static", layout_.version.box},
                              Expected{platform::kUpgradeButtonId, "Button", layout_.button},
                              Expected{platform::kUpgradeLogoId, "Static", layout_.logo},
                              Expected{platform::kUpgradeBannerId, "Static", layout_.banner},
                              Expected{platform::kUpgradeIconId, "Static", layout_.icon}}) {
      SCOPED_TRACE(c.id);
      const HWND control = Control(window, c.id);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(_stricmp(ClassOf(control).c_str(), c.kind), 0);
      RECT box{};
      GetWindowRect(control, &box);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
      EXPECT_EQ(box.left, c.box.left);
      EXPECT_EQ(box.top, c.box.top);
    }

    // Texts in Windows-1252, as they were given.
    window_->SetTitleText("Aggiornamento Velmoran");
    window_->SetVersionText("Versione installata: 1.2.0 (pi\xF9 recente)");
    EXPECT_EQ(TextOf(Control(window, platform::kUpgradeTitleId)), "Aggiornamento Velmoran");
    EXPECT_EQ(TextOf(Control(window, platform::kUpgradeVersionId)), "Versione installata: 1.2.0 (pi\xF9 recente)");
    const HWND button = Control(window, platform::kUpgradeButtonId);
    EXPECT_EQ(TextOf(button), "Aggiorna");
    window_->SetButton("Attendere", false);
    EXPECT_EQ(TextOf(button), "Attendere");
    EXPECT_FALSE(IsWindowEnabled(button));
    window_->SetButton("Perch\xE9 no", true);
    EXPECT_EQ(TextOf(button), "Perch\xE9 no");
    EXPECT_TRUE(IsWindowEnabled(button));

    // The labels' fonts: the face and weight of the layout, points at the screen's resolution.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    struct Font {
      int id;
      int hundredths;  // of a point
      LONG weight;
    };
    for (const Font& f :
         {Font{platform::kUpgradeTitleId, 1125, FW_BOLD}, Font{platform::kUpgradeVersionId, 975, FW_NORMAL}}) {
      SCOPED_TRACE(f.id);
      const auto font = reinterpret_cast<HFONT>(SendMessageA(Control(window, f.id), WM_GETFONT, 0, 0));
      LOGFONTA info{};
      ASSERT_NE(GetObjectA(font, sizeof info, &info), 0);
      EXPECT_EQ(info.lfHeight, -MulDiv(f.hundredths, dpi, 7200));
      EXPECT_EQ(info.lfWeight, f.weight);
      EXPECT_STREQ(info.lfFaceName, "Verdana");
      EXPECT_EQ(info.lfCharSet, ANSI_CHARSET);
    }

    // The test executable carries no pictures: the window is made all the same, pictures empty.
    EXPECT_EQ(SendMessageA(Control(window, platform::kUpgradeLogoId), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    PostMessageA(button, BM_CLICK, 0, 0);
  };
  int clicks = 0;
  events.buttonClick = [&] {
    ++clicks;
    EXPECT_TRUE(IsWindowVisible(Window()));
    window_->Close();  // from inside the handler: Run ends once it returned
  };
  window_->Run(events);
  EXPECT_EQ(clicks, 1);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(window_->Handle(), 0);
}

TEST_F(UpgradeWindowWin, TheLoadDecidesWhetherTheWindowShows) {
  struct Case {
    const char* name;
    bool hide;
    bool close;
  };
  for (const Case& c : {Case{"as it is", false, false}, Case{"hidden", true, false}, Case{"closed", false, true}}) {
    SCOPED_TRACE(c.name);
    window_ = platform::OpenUpgradeWindow(layout_);
    ASSERT_NE(window_, nullptr);
    int logoClicks = 0;
    bool visible = false;
    platform::UpgradeWindowEvents events;
    events.load = [&] {
      PostLogoClick(Window());
      if (c.hide) window_->Hide();
      if (c.close) window_->Close();
    };
    events.logoClick = [&] {
      ++logoClicks;
      visible = IsWindowVisible(Window()) != FALSE;
      window_->Close();
    };
    window_->Run(events);
    EXPECT_EQ(logoClicks, c.close ? 0 : 1);
    EXPECT_EQ(visible, !c.hide && !c.close);
    EXPECT_EQ(window_->Handle(), 0);
  }
}

TEST_F(UpgradeWindowWin, TheUsersCloseEndsRunAndLeavesNoQuitBehind) {
  platform::UpgradeWindowEvents events;
  events.load = [&] { PostMessageA(Window(), WM_CLOSE, 0, 0); };
  int clicks = 0;
  events.buttonClick = [&] { ++clicks; };
  window_->Run(events);
  EXPECT_EQ(window_->Handle(), 0);
  EXPECT_EQ(clicks, 0);
  // A message box or another window after this one must not meet a quit of ours.
  MSG message{};
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(UpgradeWindowWin, TheLogoAndBannerShowAHandAndTheBusyPointerWins) {
  HCURSOR hand = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND));
  HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
  platform::UpgradeWindowEvents events;
  events.load = [&] { PostLogoClick(Window()); };
  events.logoClick = [&] {
    const HWND window = Window();
    auto pointerOver = [&](int id) {
      SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(Control(window, id)),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      return GetCursor();
    };
    EXPECT_EQ(pointerOver(platform::kUpgradeLogoId), hand);
    EXPECT_EQ(pointerOver(platform::kUpgradeBannerId), hand);
    EXPECT_NE(pointerOver(platform::kUpgradeTitleId), hand);
    platform::SetBusyCursor(true, window_->Handle());
    EXPECT_EQ(pointerOver(platform::kUpgradeLogoId), wait);
    platform::SetBusyCursor(false, window_->Handle());
    EXPECT_EQ(pointerOver(platform::kUpgradeLogoId), hand);
    window_->Close();
  };
  window_->Run(events);
}

TEST_F(UpgradeWindowWin, PaintsTheBackgroundFillsInOrder) {
  const platform::FormColor band{200, 40, 40};
  const platform::FormColor spot{20, 160, 60};
  const platform::FormColor underTitle{250, 240, 120};
  bool checked = false;
  platform::UpgradeWindowEvents events;
  events.load = [&] {
    // A band across the free space between the pictures and the labels, a spot over it,
    // and a colour under the title.
    const std::vector<platform::FormFill> fills = {
        {{0, 100, 420, 30}, band}, {{190, 105, 20, 10}, spot}, {layout_.title.box, underTitle}};
    window_->PaintBackground(fills);
    PostLogoClick(Window());
  };
  events.logoClick = [&] {
    const HWND window = Window();
    HDC dc = GetDC(window);
    if (GetDeviceCaps(dc, BITSPIXEL) < 24) {
      ReleaseDC(window, dc);
      window_->Close();
      return;  // a screen of few colours gives no exact colour back
    }
    UpdateWindow(window);
    checked = true;
    EXPECT_EQ(GetPixel(dc, 20, 110), ColorOf(band));
    EXPECT_EQ(GetPixel(dc, 200, 110), ColorOf(spot));
    EXPECT_EQ(GetPixel(dc, 400, 20), ColorOf(layout_.background));
    // The label is transparent: its corner shows the background painted under it.
    EXPECT_EQ(GetPixel(dc, layout_.title.box.left + 1, layout_.title.box.top + 1), ColorOf(underTitle));
    // A changed text leaves nothing of the old one behind.
    const HWND title = Control(window, platform::kUpgradeTitleId);
    auto inkedPixels = [&] {
      const platform::FormBox& box = layout_.title.box;
      int inked = 0;
      for (int y = box.top; y < box.top + box.height; ++y) {
        for (int x = box.left; x < box.left + box.width; ++x) inked += GetPixel(dc, x, y) != ColorOf(underTitle);
      }
      return inked;
    };
    window_->SetTitleText("MMMMMMMMMMMMMMMMMMMM");
    UpdateWindow(title);
    EXPECT_GT(inkedPixels(), 0);
    window_->SetTitleText("");
    UpdateWindow(title);
    EXPECT_EQ(inkedPixels(), 0);
    ReleaseDC(window, dc);
    window_->Close();
  };
  window_->Run(events);
  if (!checked) GTEST_SKIP() << "the screen has fewer than 24 bits per pixel";
}

TEST(UpgradeWindowPictures, TheProgramsResourcesGiveTheIconAndPictures) {
  const TempDir dir;
  ASSERT_EQ(RunHelper("vlm_upgrade_form", {dir / "events", "pictures"}), 0);
  EXPECT_EQ(ReadFileBytes(dir / "events"), "load\nlogo 100x82\nbanner 199x20\nicon yes\nclass icon program\nend\n");
}

#endif  // _WIN32

}  // namespace
}  // namespace vlm::test
