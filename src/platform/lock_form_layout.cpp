/*
 * Computes the lock dialog's rectangles from a backend's text measurements. Spacing derives every
 * distance from the body line height. LayOutLockForm chooses an inner width that fits the widest
 * text, wraps the message with WrapText and stacks the title, message, fields and button from the
 * panel's origin, then shifts all of them to the middle of the area.
 */
#include "platform/lock_form_layout.h"

#include <algorithm>

namespace vlm::platform {
namespace {

// Every distance is a share of the body font's line height, so the dialog keeps its
// proportions at every font size and DPI.
struct Spacing {
  // With a 15-pixel line: padding 20, fields 24 high (15 + 7 + 2), fields at least 210 wide, a
  // preferred inner width of 420 and buttons at least 90 wide.
  explicit Spacing(int line)
      : padding(line * 4 / 3),
        afterTitle(line * 2 / 3),
        beforeFields(line),
        fieldHeight(line + line / 2 + 2),
        rowGap(line * 2 / 3),
        labelGap(line),
        minFieldWidth(line * 14),
        preferredInner(line * 28),
        beforeButton(line),
        buttonPadding(line * 3 / 2),
        minButtonWidth(line * 6) {}
  int padding, afterTitle, beforeFields, fieldHeight, rowGap, labelGap, minFieldWidth, preferredInner, beforeButton,
      buttonPadding, minButtonWidth;
};

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int width, const TextMeasure& measure,
                                  LockTextStyle style) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  const auto fits = [&](const std::string& line) { return measure.Width(style, line) <= width; };
  std::string line;
  std::size_t start = 0;
  // The bound includes text.size() so that the word after the last blank is handled. Each blank
  // ends a word, so doubled or trailing blanks give empty words.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string word = text.substr(start, end - start);
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && !fits(joined)) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    // Only a word standing alone can be too wide here. It is cut at its longest prefix that fits,
    // always at least one character, so the loop advances. With room for four characters,
    // "abcdefghij" gives "abcd" and "efgh", and "ij" is kept to join the next word.
    while (line.size() > 1 && !fits(line)) {
      std::size_t fit = line.size() - 1;
      while (fit > 1 && !fits(line.substr(0, fit))) --fit;
      lines.push_back(line.substr(0, fit));
      line.erase(0, fit);
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

LockFormLayout LayOutLockForm(const LockContent& content, const TextMeasure& measure, const LockRect& area) {
  LockFormLayout layout;
  // At least 1, so that no distance computed from the line height is zero.
  const int line = std::max(1, measure.LineHeight(LockTextStyle::Body));
  const Spacing space(line);
  layout.lineHeight = line;
  layout.padding = space.padding;
  const LockForm* form = content.form;

  // The labels' column is as wide as the wider label; the button as its caption.
  int labelWidth = 0;
  int buttonWidth = 0;
  if (form != nullptr) {
    labelWidth = std::max(measure.Width(LockTextStyle::Body, form->firstLabel),
                          measure.Width(LockTextStyle::Body, form->secondLabel));
    buttonWidth = std::max(space.minButtonWidth, measure.Width(LockTextStyle::Body, form->button) +
                                                     2 * space.buttonPadding);
  }
  // The inner width must hold the preferred width, a label column beside a minimum field, the
  // button, and the title on one line.
  const int wanted = std::max({space.preferredInner, labelWidth + space.labelGap + space.minFieldWidth, buttonWidth,
                               measure.Width(LockTextStyle::Title, content.title)});
  // A narrow screen narrows the fields and wraps the message; the labels keep their width.
  const int widest = area.width - 2 * space.padding - 2 * line;
  // The screen's limit keeps the padding and one line of margin on each side: an 800-wide area
  // with a 15-pixel line allows 730. The lower bound keeps the labels plus one line for the
  // fields.
  const int inner = std::max(std::min(wanted, widest), labelWidth + space.labelGap + line);

  layout.messageLines = WrapText(content.message, inner, measure, LockTextStyle::Body);
  const int titleHeight = measure.LineHeight(LockTextStyle::Title);
  int y = space.padding;
  layout.title = {space.padding, y, inner, titleHeight};
  y += titleHeight + space.afterTitle;
  layout.message = {space.padding, y, inner, static_cast<int>(layout.messageLines.size()) * line};
  y += layout.message.height;
  if (form != nullptr) {
    layout.fields = true;
    y += space.beforeFields;
    const int fieldX = space.padding + labelWidth + space.labelGap;
    const int fieldWidth = space.padding + inner - fieldX;
    // Centres each label on its field: (24 - 15) / 2 = 4 pixels down for a 15-pixel line.
    const int labelTop = (space.fieldHeight - line) / 2;
    layout.firstField = {fieldX, y, fieldWidth, space.fieldHeight};
    layout.firstLabel = {space.padding, y + labelTop, labelWidth, line};
    y += space.fieldHeight + space.rowGap;
    layout.secondField = {fieldX, y, fieldWidth, space.fieldHeight};
    layout.secondLabel = {space.padding, y + labelTop, labelWidth, line};
    y += space.fieldHeight + space.beforeButton;
    const int buttonHeight = space.fieldHeight + line / 4;
    layout.button = {space.padding + inner - buttonWidth, y, buttonWidth, buttonHeight};
    y += buttonHeight;
  }
  layout.panel = {0, 0, inner + 2 * space.padding, y + space.padding};

  // Everything moves with the panel to the middle of the area.
  const int dx = area.x + std::max(0, (area.width - layout.panel.width) / 2);
  const int dy = area.y + std::max(0, (area.height - layout.panel.height) / 2);
  for (LockRect* rect : {&layout.panel, &layout.title, &layout.message, &layout.firstLabel, &layout.firstField,
                         &layout.secondLabel, &layout.secondField, &layout.button}) {
    // Without a form, the four label and field rectangles and the button stay zero at the origin,
    // unmoved; the panel always moves.
    if (rect == &layout.panel || rect->width > 0 || rect->height > 0) {
      rect->x += dx;
      rect->y += dy;
    }
  }
  return layout;
}

}  // namespace vlm::platform
