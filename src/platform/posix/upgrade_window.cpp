#include "platform/upgrade_window.h"

#include <optional>
#include <utility>

#include "common/ansi.h"
#include "platform/console.h"

namespace vlm::platform {
namespace {

// Answers that press the button: Italian and English, any case.
bool IsYes(const std::string& answer) {
  const std::string word = ToLower(Trim(answer));
  return word == "s" || word == "si" || word == "s\xEC" || word == "y" || word == "yes";
}

// The window as a form on the terminal: texts on standard error, answers from standard input.
class TerminalUpgradeWindow final : public UpgradeWindow {
 public:
  explicit TerminalUpgradeWindow(const UpgradeWindowLayout& layout)
      : layout_(layout), buttonCaption_(layout.buttonCaption) {}

  [[nodiscard]] std::intptr_t Handle() const override { return 0; }
  [[nodiscard]] FormSize ScreenSize() const override { return {}; }
  [[nodiscard]] FormSize WindowSize() const override { return {}; }
  void MoveTo(int32_t /*left*/, int32_t /*top*/) override {}
  void PaintBackground(std::span<const FormFill> /*fills*/) override {}

  void SetTitleText(const std::string& text) override { title_ = text; }
  void SetVersionText(const std::string& text) override { version_ = text; }

  // While the form is up, a new caption is the state of the work ("[Attendere]").
  void SetButton(const std::string& caption, bool /*enabled*/) override {
    if (shown_ && !closed_ && caption != buttonCaption_) WriteError("[" + caption + "]\n");
    buttonCaption_ = caption;
  }

  void Hide() override { hidden_ = true; }
  void Close() override { closed_ = true; }

  void Run(const UpgradeWindowEvents& events) override {
    hidden_ = false;
    closed_ = false;
    if (events.load) events.load();
    if (hidden_ || closed_) return;
    shown_ = true;
    WriteError("\n" + layout_.caption + "\n" + std::string(layout_.caption.size(), '=') + "\n");
    ShowLabels();
    WriteError(layout_.confirmQuestion);
    const std::optional<std::string> answer = ReadLine();
    if (!answer || !IsYes(*answer)) {
      Close();
      return;
    }
    if (events.buttonClick) events.buttonClick();
    if (hidden_ || closed_) return;
    // The button's work left the form open: what it says now, then Return to close.
    ShowLabels();
    WriteError(layout_.closePrompt);
    (void)ReadLine();
    Close();
  }

 private:
  // A line of the input; the terminal's echo ends the prompt's line, elsewhere we do.
  static std::optional<std::string> ReadLine() {
    std::optional<std::string> line = ReadInputLine();
    if (!line || !InputIsTerminal()) WriteError("\n");
    return line;
  }

  // The label texts not yet shown as they are now.
  void ShowLabels() {
    for (auto [text, shown] : {std::pair{&title_, &shownTitle_}, std::pair{&version_, &shownVersion_}}) {
      if (*text == *shown) continue;
      *shown = *text;
      if (!text->empty()) WriteError(*text + "\n");
    }
  }

  UpgradeWindowLayout layout_;
  std::string title_;
  std::string version_;
  std::string shownTitle_;
  std::string shownVersion_;
  std::string buttonCaption_;
  bool shown_ = false;
  bool hidden_ = false;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<UpgradeWindow> OpenUpgradeWindow(const UpgradeWindowLayout& layout) {
  return std::make_unique<TerminalUpgradeWindow>(layout);
}

}  // namespace vlm::platform
