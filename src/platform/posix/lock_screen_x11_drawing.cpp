#include "platform/posix/lock_screen_x11_drawing.h"

#include <algorithm>

namespace vlm::platform::posix {
namespace {

// The first font the server has: a readable size first, the server's own "fixed" last
// (Xvfb and every X server carry it built in).
constexpr const char* kFonts[] = {"-misc-fixed-medium-r-normal--18-*-*-*-c-*-iso8859-1",
                                  "-*-*-medium-r-*-*-18-*-*-*-*-*-iso8859-1", "fixed"};

constexpr int kPanelWidth = 560;
constexpr int kPadding = 24;
constexpr int kFieldHeight = 28;
constexpr int kLabelWidth = 150;
constexpr int kButtonWidth = 140;

// The fonts are ISO 8859-1: the code page's own characters at 0x80-0x9F have no glyph there.
std::string Printable(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) c = '?';
  }
  return shown;
}

}  // namespace

LockDrawing::LockDrawing(Display* display, Window window) : display_(display), window_(window) {
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  font_ = nullptr;
  for (const char* name : kFonts) {
    if ((font_ = XLoadQueryFont(display_, name)) != nullptr) break;
  }
  if (font_ != nullptr) XSetFont(display_, gc_, font_->fid);
  lineHeight_ = font_ != nullptr ? font_->ascent + font_->descent + 4 : 17;
  const int screen = DefaultScreen(display_);
  const unsigned long black = BlackPixel(display_, screen);
  const unsigned long white = WhitePixel(display_, screen);
  background_ = Colour(0x1400, 0x1C00, 0x2600, black);
  panel_ = Colour(0xE800, 0xE800, 0xE800, white);
  text_ = Colour(0x1800, 0x1800, 0x1800, black);
  fieldBackground_ = white;
  accent_ = Colour(0x2000, 0x5800, 0xB000, black);
  XSetWindowBackground(display_, window_, background_);
}

unsigned long LockDrawing::Colour(unsigned short red, unsigned short green, unsigned short blue,
                                  unsigned long fallback) {
  XColor colour{};
  colour.red = red;
  colour.green = green;
  colour.blue = blue;
  colour.flags = DoRed | DoGreen | DoBlue;
  return XAllocColor(display_, DefaultColormap(display_, DefaultScreen(display_)), &colour) ? colour.pixel
                                                                                              : fallback;
}

void LockDrawing::Release() {
  if (font_ != nullptr) XFreeFont(display_, font_);
  font_ = nullptr;
  XFreeGC(display_, gc_);
}

int LockDrawing::TextWidth(const std::string& text) const {
  if (font_ == nullptr) return static_cast<int>(text.size()) * 8;
  return XTextWidth(font_, text.data(), static_cast<int>(text.size()));
}

void LockDrawing::Text(int x, int y, const std::string& text, unsigned long colour) {
  const std::string shown = Printable(text);
  XSetForeground(display_, gc_, colour);
  XDrawString(display_, window_, gc_, x, y + (font_ != nullptr ? font_->ascent : 13), shown.data(),
              static_cast<int>(shown.size()));
}

// Lines of at most `width` pixels, broken at blanks (a word longer than a line is cut).
std::vector<std::string> LockDrawing::Wrap(const std::string& text, int width) const {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string word = text.substr(start, end - start);
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(joined) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    while (TextWidth(line) > width && line.size() > 1) {
      std::size_t fit = line.size() - 1;
      while (fit > 1 && TextWidth(line.substr(0, fit)) > width) --fit;
      lines.push_back(line.substr(0, fit));
      line.erase(0, fit);
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void LockDrawing::Field(const Box& box, const std::string& label, const std::string& shown, bool focused) {
  const int textTop = box.y + (kFieldHeight - lineHeight_) / 2 + 2;
  // The focus marker: an arrow before the label and a coloured frame.
  if (focused) Text(box.x - kLabelWidth - 4, textTop, ">", accent_);
  Text(box.x - kLabelWidth + 12, textTop, label, text_);
  XSetForeground(display_, gc_, fieldBackground_);
  XFillRectangle(display_, window_, gc_, box.x, box.y, static_cast<unsigned>(box.width),
                 static_cast<unsigned>(box.height));
  XSetForeground(display_, gc_, focused ? accent_ : text_);
  XSetLineAttributes(display_, gc_, focused ? 2 : 1, LineSolid, CapButt, JoinMiter);
  XDrawRectangle(display_, window_, gc_, box.x, box.y, static_cast<unsigned>(box.width - 1),
                 static_cast<unsigned>(box.height - 1));
  XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);
  // The end of a long value stays in sight, as in an edit control.
  std::string visible = shown + (focused ? "_" : "");
  while (!visible.empty() && TextWidth(visible) > box.width - 12) visible.erase(0, 1);
  Text(box.x + 6, textTop, visible, text_);
}

void LockDrawing::Draw(const LockScreenContent& content) {
  XWindowAttributes window{};
  if (!XGetWindowAttributes(display_, window_, &window)) return;
  XClearWindow(display_, window_);
  const int inner = kPanelWidth - 2 * kPadding;
  const std::vector<std::string> message = Wrap(content.message, inner);
  formShown_ = content.form != nullptr && content.editor != nullptr;
  int height = 2 * kPadding + lineHeight_ + 12 + static_cast<int>(message.size()) * lineHeight_;
  if (formShown_) height += 16 + 2 * (kFieldHeight + 12) + 8 + kFieldHeight + 4;
  const int left = std::max(0, (window.width - kPanelWidth) / 2);
  int y = std::max(0, (window.height - height) / 2);
  XSetForeground(display_, gc_, panel_);
  XFillRectangle(display_, window_, gc_, left, y, kPanelWidth, static_cast<unsigned>(height));
  y += kPadding;
  Text(left + kPadding, y, content.title, accent_);
  y += lineHeight_ + 12;
  for (const std::string& line : message) {
    Text(left + kPadding, y, line, text_);
    y += lineHeight_;
  }
  if (!formShown_) return;
  y += 16;
  const int fieldLeft = left + kPadding + kLabelWidth;
  const int fieldWidth = kPanelWidth - kPadding - (fieldLeft - left);
  first_ = {fieldLeft, y, fieldWidth, kFieldHeight};
  second_ = {fieldLeft, y + kFieldHeight + 12, fieldWidth, kFieldHeight};
  button_ = {left + kPanelWidth - kPadding - kButtonWidth, second_.y + kFieldHeight + 20, kButtonWidth,
             kFieldHeight + 4};
  const LockFormEditor& editor = *content.editor;
  Field(first_, content.form->firstLabel, editor.Shown(0), editor.Focused() == 0);
  Field(second_, content.form->secondLabel, editor.Shown(1), editor.Focused() == 1);
  XSetForeground(display_, gc_, accent_);
  XFillRectangle(display_, window_, gc_, button_.x, button_.y, static_cast<unsigned>(button_.width),
                 static_cast<unsigned>(button_.height));
  const std::string label = Printable(content.form->button);
  Text(button_.x + (button_.width - TextWidth(label)) / 2, button_.y + (button_.height - lineHeight_) / 2 + 2,
       label, fieldBackground_);
}

FormPart LockDrawing::HitTest(int x, int y) const {
  if (!formShown_) return FormPart::Nothing;
  if (first_.Contains(x, y)) return FormPart::FirstField;
  if (second_.Contains(x, y)) return FormPart::SecondField;
  if (button_.Contains(x, y)) return FormPart::Button;
  return FormPart::Nothing;
}

}  // namespace vlm::platform::posix
