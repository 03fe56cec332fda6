/*
 * Draws the lock window's dialog, with Xlib for fills and frames and Xft for text. The constructor
 * makes the GC, the fonts, the Xft draw and the inks, and picks pixel colours that fall back to
 * black or white; Release frees these while the connection still works, and the destructor lets go
 * of the fonts without closing them. Draw clears the window, lays out the dialog from the window's
 * size and the fonts' measures, and keeps that layout and whether a form was shown. It then paints
 * the panel, the title, the message lines and, with a form, the two fields and the button. HitTest
 * answers from the kept layout, so it follows the last Draw.
 */
#include "platform/posix/lock_screen_x11_drawing.h"

#include <algorithm>

#include "common/ansi.h"

namespace vlm::platform::posix {
namespace {

// The inks of the texts, as Xft's 16-bit colour values.
constexpr XRenderColor kInks[] = {
    {0x1800, 0x1800, 0x1800, 0xFFFF},  // text
    {0x2000, 0x5800, 0xB000, 0xFFFF},  // title
    {0xC000, 0x1000, 0x1000, 0xFFFF},  // a refusal
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},  // the button's caption
};

// Before the label of the field with the focus.
constexpr char kFocusMarker[] = ">";

// Control characters have no glyph: they show as '?'.
std::string Printable(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    // Bytes below 0x20 and DEL become '?', so "a\tb" shows as "a?b"; bytes from 0x80 up are left
    // for AnsiToUtf8 to convert.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return AnsiToUtf8(shown);
}

}  // namespace

LockDrawing::LockDrawing(Display* display, Window window) : display_(display), window_(window) {
  const int screen = DefaultScreen(display_);
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  fonts_ = LockFonts::Open(display_, screen);
  Visual* visual = DefaultVisual(display_, screen);
  const Colormap colormap = DefaultColormap(display_, screen);
  draw_ = XftDrawCreate(display_, window_, visual, colormap);
  // inksMade_ records which allocations succeeded: Text skips an ink that failed, and Release
  // frees only the inks that were made.
  for (int i = 0; i < InkCount; ++i) inksMade_[i] = XftColorAllocValue(display_, visual, colormap, &kInks[i], &inks_[i]);
  const unsigned long black = BlackPixel(display_, screen);
  const unsigned long white = WhitePixel(display_, screen);
  // Each shade falls back to the screen's black or white pixel when the default colormap cannot
  // give it.
  background_ = Colour(0x1400, 0x1C00, 0x2600, black);
  panel_ = Colour(0xE800, 0xE800, 0xE800, white);
  text_ = Colour(0x1800, 0x1800, 0x1800, black);
  fieldBackground_ = white;
  accent_ = Colour(0x2000, 0x5800, 0xB000, black);
  XSetWindowBackground(display_, window_, background_);
}

// Without Release the connection is gone: the fonts are not handed back to it.
LockDrawing::~LockDrawing() { (void)fonts_.release(); }

unsigned long LockDrawing::Colour(unsigned short red, unsigned short green, unsigned short blue,
                                  unsigned long fallback) {
  XColor colour{};
  colour.red = red;
  colour.green = green;
  colour.blue = blue;
  colour.flags = DoRed | DoGreen | DoBlue;
  // The fallback is returned only when XAllocColor fails.
  return XAllocColor(display_, DefaultColormap(display_, DefaultScreen(display_)), &colour) ? colour.pixel
                                                                                              : fallback;
}

void LockDrawing::Release() {
  const int screen = DefaultScreen(display_);
  for (int i = 0; i < InkCount; ++i) {
    // Frees against the default visual and colormap, the same pair the constructor allocated with.
    if (inksMade_[i]) XftColorFree(display_, DefaultVisual(display_, screen), DefaultColormap(display_, screen), &inks_[i]);
    inksMade_[i] = false;
  }
  if (draw_ != nullptr) XftDrawDestroy(draw_);
  // With draw_ null and fonts_ empty, a later Text returns at once.
  draw_ = nullptr;
  fonts_.reset();
  XFreeGC(display_, gc_);
}

void LockDrawing::Fill(const LockRect& box, unsigned long colour) {
  XSetForeground(display_, gc_, colour);
  // Negative sizes clamp to zero before the unsigned cast, so a box squeezed by a small window
  // fills nothing.
  XFillRectangle(display_, window_, gc_, box.x, box.y, static_cast<unsigned>(std::max(0, box.width)),
                 static_cast<unsigned>(std::max(0, box.height)));
}

// A line of text in a box: at its left, on the box's first line.
void LockDrawing::Text(const LockRect& box, LockTextStyle style, const std::string& text, Ink ink) {
  if (fonts_ == nullptr || draw_ == nullptr || !inksMade_[ink]) return;
  const std::string shown = Printable(text);
  XftFont* font = fonts_->Font(style);
  // Centres the font's ink height in the style's line height: with line height 20, ascent 15 and
  // descent 4, top is box.y + 0 and the baseline is box.y + 15.
  const int top = box.y + (fonts_->LineHeight(style) - (font->ascent + font->descent)) / 2;
  XftDrawStringUtf8(draw_, &inks_[ink], font, box.x, top + font->ascent, reinterpret_cast<const FcChar8*>(shown.data()),
                    static_cast<int>(shown.size()));
}

void LockDrawing::Field(const LockRect& label, const LockRect& box, const std::string& labelText,
                        const std::string& shown, bool focused) {
  // The focus marker: an arrow before the label, in the panel's margin, and a coloured frame.
  if (focused && fonts_ != nullptr) {
    const int markerWidth = fonts_->Width(LockTextStyle::Body, kFocusMarker);
    // The marker ends a quarter of the padding left of the label: with label.x 100, a marker 8
    // wide and padding 16, it starts at x 88.
    Text({label.x - markerWidth - layout_.padding / 4, label.y, markerWidth, label.height}, LockTextStyle::Body,
         kFocusMarker, TitleInk);
  }
  Text(label, LockTextStyle::Body, labelText, TextInk);
  Fill(box, fieldBackground_);
  XSetForeground(display_, gc_, focused ? accent_ : text_);
  XSetLineAttributes(display_, gc_, focused ? 2 : 1, LineSolid, CapButt, JoinMiter);
  // Width and height minus one make the outline cover exactly the box's pixels.
  XDrawRectangle(display_, window_, gc_, box.x, box.y, static_cast<unsigned>(box.width - 1),
                 static_cast<unsigned>(box.height - 1));
  // Puts the shared GC back to a 1-pixel line, so the focused frame's width does not carry into
  // later drawing.
  XSetLineAttributes(display_, gc_, 1, LineSolid, CapButt, JoinMiter);
  if (fonts_ == nullptr) return;
  // The end of a long value stays in sight, as in an edit control.
  const int inset = layout_.lineHeight / 3;
  // The trailing underscore serves as the caret of the focused field.
  std::string visible = shown + (focused ? "_" : "");
  while (!visible.empty() && fonts_->Width(LockTextStyle::Body, visible) > box.width - 2 * inset) visible.erase(0, 1);
  Text({box.x + inset, box.y + (box.height - label.height) / 2, box.width - 2 * inset, label.height},
       LockTextStyle::Body, visible, TextInk);
}

void LockDrawing::Draw(const LockScreenContent& content) {
  XWindowAttributes window{};
  // When nothing is drawn, layout_ and formShown_ keep their last values, and HitTest keeps
  // answering from the previous Draw.
  if (!XGetWindowAttributes(display_, window_, &window) || fonts_ == nullptr) return;
  XClearWindow(display_, window_);
  // A form is drawn only with both its labels and the editor; otherwise the copy loses its form,
  // so the layout reserves no room for fields.
  formShown_ = content.dialog.form != nullptr && content.editor != nullptr;
  LockContent dialog = content.dialog;
  if (!formShown_) dialog.form = nullptr;
  layout_ = LayOutLockForm(dialog, *fonts_, {0, 0, window.width, window.height});
  Fill(layout_.panel, panel_);
  Text(layout_.title, LockTextStyle::Title, dialog.title, TitleInk);
  LockRect line = layout_.message;
  line.height = layout_.lineHeight;
  // Each message line sits one line height below the previous one, all red when the message is a
  // refusal.
  for (const std::string& text : layout_.messageLines) {
    Text(line, LockTextStyle::Body, text, dialog.messageIsError ? ErrorInk : TextInk);
    line.y += layout_.lineHeight;
  }
  if (!formShown_) {
    // Sends the queued requests to the server before returning.
    XFlush(display_);
    return;
  }
  const LockFormEditor& editor = *content.editor;
  Field(layout_.firstLabel, layout_.firstField, dialog.form->firstLabel, editor.Shown(0), editor.Focused() == 0);
  Field(layout_.secondLabel, layout_.secondField, dialog.form->secondLabel, editor.Shown(1), editor.Focused() == 1);
  Fill(layout_.button, accent_);
  const int captionWidth = fonts_->Width(LockTextStyle::Body, dialog.form->button);
  // Centres the caption: a button 120 wide with a caption 40 wide puts the text 40 pixels in from
  // its left edge.
  Text({layout_.button.x + (layout_.button.width - captionWidth) / 2,
        layout_.button.y + (layout_.button.height - layout_.lineHeight) / 2, captionWidth, layout_.lineHeight},
       LockTextStyle::Body, dialog.form->button, ButtonInk);
}

FormPart LockDrawing::HitTest(int x, int y) const {
  // With no form on screen, every point is Nothing; otherwise the fields are tried before the
  // button.
  if (!formShown_) return FormPart::Nothing;
  if (layout_.firstField.Contains(x, y)) return FormPart::FirstField;
  if (layout_.secondField.Contains(x, y)) return FormPart::SecondField;
  if (layout_.button.Contains(x, y)) return FormPart::Button;
  return FormPart::Nothing;
}

}  // namespace vlm::platform::posix
