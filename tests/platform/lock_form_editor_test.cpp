// The keyboard rules of the X server's lock form, without a display: which keys edit,
// move and submit, and how the key symbols become Windows-1252 characters.
#ifndef _WIN32
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/lock_form_editor.h"
#include "platform/posix/lock_screen_x11.h"

// Last: its macros (None...) must not meet the headers above.
#include <X11/X.h>

namespace vlm::platform::posix {
namespace {

// Keys written as text: a character types itself, "<" erases, "~" empties the field,
// "\t" moves on, "^" moves back, "\n" enters.
std::vector<FormKeyPress> Keys(const std::string& script) {
  // Each character of the script becomes one key press, so a key's effect can be checked by its
  // place in the string; "~" therefore cannot be typed as a character in these scripts.
  std::vector<FormKeyPress> keys;
  for (const char c : script) {
    switch (c) {
      case '<': keys.push_back({FormKey::Erase}); break;
      case '\t': keys.push_back({FormKey::NextField}); break;
      case '^': keys.push_back({FormKey::PreviousField}); break;
      case '\n': keys.push_back({FormKey::Enter}); break;
      case '~': keys.push_back({FormKey::ClearField}); break;
      // Every other byte, control bytes and Windows-1252 bytes above 0x7F included, becomes a
      // Character press carrying that byte, so the editor alone decides what gets typed.
      default: keys.push_back({FormKey::Character, c}); break;
    }
  }
  return keys;
}

// One scripted session on a fresh form, with what the editor must hold afterwards; second is the
// second field's text, which Shown(1) must render as one star a character.
struct EditCase {
  const char* name;
  bool firstIsSecret;
  std::string firstValue;
  std::string script;
  bool submitted;  // by the script's last key
  std::string first;
  std::string second;
  // What Shown(0) returns before the answer is taken: the name itself, or stars when the first
  // field is secret.
  std::string shownFirst;
  std::size_t focus;  // after the script
};

// Traced on the erase case "<mari<io\tpw<<x\n": the first "<" meets an empty field and does
// nothing, "mari<" leaves "mar", "io" makes "mario", tab moves to the password, "pw<<" empties it,
// "x" is typed and the final Enter on the second field submits. With a filled-in name the focus
// starts on the password, so "pw\n" submits at once; in the secret case the given first value is
// not used.
TEST(LockFormEditor, KeysEditMoveAndSubmit) {
  const std::vector<EditCase> cases = {
      {"enter moves from the name to the password, then submits", false, "", "mario\nsegreta\n", true, "mario",
       "segreta", "mario", 1},
      {"erase takes the last character, and nothing on an empty field", false, "", "<mari<io\tpw<<x\n", true,
       "mario", "x", "mario", 1},
      {"tab and back move between the fields without submitting", false, "", "a\tb^c\t", false, "ac", "b", "ac",
       1},
      {"a filled-in name puts the focus on the password", false, "mario", "pw\n", true, "mario", "pw", "mario",
       1},
      {"a secret first field is shown as stars and never filled in", true, "ignored", "nuova\nnuova\n", true,
       "nuova", "nuova", "*****", 1},
      {"clearing empties only the field with the focus", false, "", "mario\tpw~ok\n", true, "mario", "ok", "mario",
       1},
      {"clearing a filled-in name lets another be typed", false, "mario", "^~luigi\n", false, "luigi", "", "luigi",
       1},
      {"control characters are not typed", false, "", std::string("a\x01\x7F", 3) + "b", false, "ab", "", "ab", 0},
      {"Windows-1252 letters are typed as they are", false, "", "Nicol\xF2\n\x80", false, "Nicol\xF2", "\x80",
       "Nicol\xF2", 1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    LockFormEditor editor;
    LockForm form;
    form.firstIsSecret = c.firstIsSecret;
    form.firstValue = c.firstValue;
    editor.Start(form);
    bool submitted = false;
    for (const FormKeyPress& key : Keys(c.script)) {
      // Each submitting script submits on its last key, so any key left after a submission means
      // Enter submitted too early.
      ASSERT_FALSE(submitted) << "a key after the submission";
      submitted = editor.Key(key.key, key.character);
    }
    EXPECT_EQ(submitted, c.submitted);
    EXPECT_EQ(editor.Shown(0), c.shownFirst);
    // The second field is always shown masked, whichever kind the first field is.
    EXPECT_EQ(editor.Shown(1), std::string(c.second.size(), '*'));
    EXPECT_EQ(editor.Focused(), c.focus);
    LockAnswer answer;
    // Take hands over both fields and must also empty them, as the next two checks confirm.
    editor.Take(answer);
    EXPECT_EQ(answer.first, c.first);
    EXPECT_EQ(answer.second, c.second);
    // Taking the answer wipes the fields.
    EXPECT_EQ(editor.Shown(0), "");
    EXPECT_EQ(editor.Shown(1), "");
  }
}

// With two fields, NextField from the second wraps back to the first.
TEST(LockFormEditor, FocusFollowsTheKeysAndFieldsStopAtTheirLimit) {
  LockFormEditor editor;
  editor.Start(LockForm{});
  EXPECT_EQ(editor.Focused(), 0u);
  (void)editor.Key(FormKey::NextField);
  EXPECT_EQ(editor.Focused(), 1u);
  (void)editor.Key(FormKey::NextField);
  EXPECT_EQ(editor.Focused(), 0u);
  editor.Focus(1);
  EXPECT_EQ(editor.Focused(), 1u);
  // A focus index with no field is ignored rather than clamped.
  editor.Focus(7);  // no such field: the focus stays
  EXPECT_EQ(editor.Focused(), 1u);

  // The focus is on the second field here, so its star count equals the number of characters it
  // kept.
  for (std::size_t i = 0; i < LockFormEditor::kMaxLength + 5; ++i) (void)editor.Key(FormKey::Character, 'x');
  EXPECT_EQ(editor.Shown(1).size(), LockFormEditor::kMaxLength);

  // A new form starts clean, whatever the last one left behind.
  editor.Start(LockForm{});
  EXPECT_EQ(editor.Shown(1), "");
  EXPECT_EQ(editor.Focused(), 0u);
}

// Latin-1 key symbols map to the byte of the same value; Unicode key symbols (0x01000000 plus the
// code point) map through Windows-1252, so the euro 0x20AC becomes 0x80 and the oe ligature 0x0153
// becomes 0x9C. A symbol with no Windows-1252 character, and keys such as Escape, F4, Shift or
// Delete, give no press at all.
TEST(LockFormKeys, SymbolsBecomeFormKeys) {
  struct Case {
    unsigned long keysym;
    bool known;
    FormKey key;
    char character;
  };
  const std::vector<Case> cases = {
      {XK_a, true, FormKey::Character, 'a'},
      {XK_space, true, FormKey::Character, ' '},
      {XK_asciitilde, true, FormKey::Character, '~'},
      {XK_agrave, true, FormKey::Character, '\xE0'},
      {XK_Egrave, true, FormKey::Character, '\xC8'},
      {XK_nobreakspace, true, FormKey::Character, '\xA0'},
      {XK_ydiaeresis, true, FormKey::Character, '\xFF'},
      {XK_EuroSign, true, FormKey::Character, '\x80'},
      {0x01000000 | 0x20AC, true, FormKey::Character, '\x80'},  // the euro as a Unicode symbol
      {0x01000000 | 0x0153, true, FormKey::Character, '\x9C'},  // oe ligature
      {0x01000000 | 0x00F2, true, FormKey::Character, '\xF2'},
      {0x01000000 | 0x0416, false, FormKey::Character, 0},      // Cyrillic: not in the code page
      {XK_Tab, true, FormKey::NextField, 0},
      {XK_Down, true, FormKey::NextField, 0},
      {XK_ISO_Left_Tab, true, FormKey::PreviousField, 0},
      {XK_Up, true, FormKey::PreviousField, 0},
      {XK_BackSpace, true, FormKey::Erase, 0},
      {XK_Return, true, FormKey::Enter, 0},
      {XK_KP_Enter, true, FormKey::Enter, 0},
      {XK_Escape, false, FormKey::Character, 0},
      {XK_F4, false, FormKey::Character, 0},
      {XK_Shift_L, false, FormKey::Character, 0},
      {XK_Delete, false, FormKey::Character, 0},
      {0x9F, false, FormKey::Character, 0},  // no Latin-1 symbol
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "keysym 0x" << std::hex << c.keysym);
    const std::optional<FormKeyPress> press = FormKeyOfSymbol(c.keysym);
    ASSERT_EQ(press.has_value(), c.known);
    // The key and character columns are checked only for symbols that give a press.
    if (!press) continue;
    EXPECT_EQ(press->key, c.key);
    EXPECT_EQ(press->character, c.character);
  }
}

// The modifier state decides before the symbol does: Control or Mod1 (Alt) blocks every key except
// Ctrl+U, which clears even with Caps Lock on, while Mod5 (AltGr) and Mod2 (Num Lock) leave typing
// alone. Ctrl+Alt+U is blocked as well.
TEST(LockFormKeys, ChordsWithCtrlOrAltTypeNothingButCtrlUClears) {
  struct Case {
    const char* name;
    unsigned long keysym;
    unsigned int state;
    std::optional<FormKey> key;
    char character;
  };
  const std::vector<Case> cases = {
      {"a plain letter types", XK_c, 0, FormKey::Character, 'c'},
      {"Shift types the capital", XK_C, ShiftMask, FormKey::Character, 'C'},
      {"Ctrl+U clears", XK_u, ControlMask, FormKey::ClearField, 0},
      {"Ctrl+U with Caps Lock clears", XK_U, ControlMask | LockMask, FormKey::ClearField, 0},
      {"Ctrl+C types nothing", XK_c, ControlMask, std::nullopt, 0},
      {"Ctrl+V types nothing", XK_v, ControlMask, std::nullopt, 0},
      {"Ctrl+Return does not submit", XK_Return, ControlMask, std::nullopt, 0},
      {"Alt+X types nothing", XK_x, Mod1Mask, std::nullopt, 0},
      {"Ctrl+Alt+U types nothing", XK_u, ControlMask | Mod1Mask, std::nullopt, 0},
      {"AltGr types its character", XK_bracketleft, Mod5Mask, FormKey::Character, '['},
      {"Num Lock does not stop typing", XK_a, Mod2Mask, FormKey::Character, 'a'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FormKeyPress> press = FormKeyOfEvent(c.keysym, c.state);
    // An empty expected key means the event must give no press.
    ASSERT_EQ(press.has_value(), c.key.has_value());
    if (!press) continue;
    EXPECT_EQ(press->key, *c.key);
    EXPECT_EQ(press->character, c.character);
  }
}

}  // namespace
}  // namespace vlm::platform::posix
#endif
