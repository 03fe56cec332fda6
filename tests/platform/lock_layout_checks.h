/*
 * Layout checks shared by the lock dialog tests, all written as gtest expectations so that a
 * single run reports every fault. Inside is the containment test that the others build on;
 * ExpectTextFits measures one text against its box and the panel; ExpectLayoutFits goes from the
 * panel to the title and message and then, only when the content has a form, to the labels, fields
 * and button.
 */
#pragma once
// What a laid-out lock dialog must hold whatever the font: every text fits its box, every
// box lies in the panel, nothing overlaps, and the message's lines keep all of its words.
#include <gtest/gtest.h>

#include <string>

#include "platform/lock_form_layout.h"

namespace vlm::test {

// Edges are inclusive: a box that touches the outer edge, or equals the outer box, still counts as
// inside.
inline bool Inside(const platform::LockRect& inner, const platform::LockRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() && inner.Bottom() <= outer.Bottom();
}

inline void ExpectTextFits(const platform::TextMeasure& measure, platform::LockTextStyle style, const std::string& text,
                           const platform::LockRect& box, const platform::LockRect& panel, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_LE(measure.Width(style, text), box.width) << "\"" << text << "\" is cut";
  EXPECT_GE(box.height, measure.LineHeight(style)) << "\"" << text << "\" loses its lower part";
  EXPECT_TRUE(Inside(box, panel)) << "\"" << text << "\" leaves the panel";
}

inline void ExpectLayoutFits(const platform::LockFormLayout& layout, const platform::LockContent& content,
                             const platform::TextMeasure& measure, const platform::LockRect& area) {
  using platform::LockTextStyle;
  SCOPED_TRACE(content.message);
  EXPECT_TRUE(Inside(layout.panel, area)) << "the panel leaves the screen";
  ExpectTextFits(measure, LockTextStyle::Title, content.title, layout.title, layout.panel, "title");
  std::string joined;
  for (const std::string& line : layout.messageLines) {
    EXPECT_LE(measure.Width(LockTextStyle::Body, line), layout.message.width) << "message line \"" << line << "\" is cut";
    // Joining the lines with single blanks gives back the message only when every break falls on a
    // single blank; a word split across two lines would be joined with a blank and fail the next
    // check.
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, content.message) << "the message lost words";
  EXPECT_GE(layout.message.height, static_cast<int>(layout.messageLines.size()) * measure.LineHeight(LockTextStyle::Body))
      << "the message loses its last line";
  EXPECT_TRUE(Inside(layout.message, layout.panel));
  // Without fields the message only has to end inside the panel; with fields it must end above the
  // first field.
  EXPECT_LE(layout.message.Bottom(), layout.fields ? layout.firstField.y : layout.panel.Bottom());
  if (content.form == nullptr) return;
  // A form given in the content must produce fields, otherwise the field checks below would read
  // boxes that were never laid out.
  ASSERT_TRUE(layout.fields);
  ExpectTextFits(measure, LockTextStyle::Body, content.form->firstLabel, layout.firstLabel, layout.panel, "first label");
  ExpectTextFits(measure, LockTextStyle::Body, content.form->secondLabel, layout.secondLabel, layout.panel,
                 "second label");
  ExpectTextFits(measure, LockTextStyle::Body, content.form->button, layout.button, layout.panel, "button");
  // Strictly less: the label must end at least a pixel before its field starts.
  EXPECT_LT(layout.firstLabel.Right(), layout.firstField.x) << "the first label runs into its field";
  EXPECT_LT(layout.secondLabel.Right(), layout.secondField.x) << "the second label runs into its field";
  EXPECT_TRUE(Inside(layout.firstField, layout.panel));
  EXPECT_TRUE(Inside(layout.secondField, layout.panel));
  // First field, second field and button are stacked top to bottom without overlapping.
  EXPECT_LE(layout.firstField.Bottom(), layout.secondField.y);
  EXPECT_LE(layout.secondField.Bottom(), layout.button.y);
  // A field holds a line of text inside its frame.
  EXPECT_GT(layout.firstField.height, measure.LineHeight(LockTextStyle::Body));
}

}  // namespace vlm::test
