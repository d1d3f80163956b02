// Text boxes: typing and editing keys, selection by keys and the mouse, the
// clipboard, pastes, wrapping, the scroll bar and drawing.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>
#include <string>

#include "fixture.h"
#include "toolkit/cp437.h"
#include "toolkit/text_box.h"

namespace daylo::tk {
namespace {

using test::FormFixture;
using test::place;

// A text box with the focus at (0, 0) of the form.
struct BoxFixture : FormFixture {
  // The box gets the focus only once it is on the form, so that keys sent through the harness
  // reach it. The handler is in place from the start, so a test's own setText counts in `changes`
  // too.
  explicit BoxFixture(bool multi = true, int w = 20, int h = 5) : box("Text1", multi) {
    place(box, 0, 0, w, h);
    box.onChange = [this] { ++changes; };
    form.adopt(box);
    box.setFocus();
  }
  // Plays a key script: "{Name}" presses a key ("{S-Left}" with Shift, "{C-Home}"
  // with Ctrl, "{CS-End}" with both), anything else is typed through the decoder.
  void keys(std::string_view script) {
    // The transparent comparison lets find() take the string_view of a name straight from the
    // script, with no string built for it.
    static const std::map<std::string, int, std::less<>> kKeys = {
        {"Enter", keys::Enter}, {"BS", keys::Backspace}, {"Del", keys::Delete},
        {"Ins", keys::Insert},  {"Left", keys::Left},    {"Right", keys::Right},
        {"Up", keys::Up},       {"Down", keys::Down},    {"Home", keys::Home},
        {"End", keys::End},     {"PgUp", keys::PgUp},    {"PgDn", keys::PgDn},
        {"Tab", keys::Tab}};
    while (!script.empty()) {
      if (script[0] != '{') {
        // Everything up to the next key name is typed in one go. Without another '{' find() gives
        // npos, and min() turns that into the rest of the script.
        std::size_t n = std::min(script.find('{'), script.size());
        h.type(script.substr(0, n));
        script.remove_prefix(n);
        continue;
      }
      // A '{' in a script always opens a key name, so it can't be typed as a character, and each
      // one needs its '}'.
      std::size_t close = script.find('}');
      std::string_view name = script.substr(1, close - 1);
      script.remove_prefix(close + 1);
      int bits = 0;
      // The letters before the dash add up: "{CS-End}" gives Ctrl and Shift together and leaves
      // "End" to look up.
      if (std::size_t dash = name.find('-'); dash != std::string_view::npos) {
        for (char m : name.substr(0, dash)) bits |= m == 'S' ? shift::Shift : m == 'C' ? shift::Ctrl : 0;
        name.remove_prefix(dash + 1);
      }
      auto it = kKeys.find(name);
      // An unknown name fails the test and leaves keys() at once, but the test that called it goes
      // on to its own checks.
      ASSERT_NE(it, kKeys.end()) << name;
      h.key(it->second, bits);
    }
  }
  TextBox box;
  // Change events since the box was made; a test that wants to leave out its own setText sets it
  // back to 0.
  int changes = 0;
};

struct EditCase {
  const char* name;
  bool multi;
  int width;  // of the box (5 rows, no scroll bar)
  std::string start;  // set before the keys, caret at 0
  std::string script;
  std::string text;
  // Both count bytes, and a CR LF is two of them: after "ab", Enter and "c" the caret is at 2 + 2
  // + 1 = 5.
  std::size_t selStart, selLength;
};

// At that width the rows begin at bytes 0, 8 and 19, and the text is 27 bytes long. End in the
// second row gives 18, the blank before "five".
const std::string kWords = "one two three four five six";  // rows of 10: "one two", "three four", "five six"

// The offsets follow from the bytes. In the page case each line is a digit and CR LF, so five rows
// down is 5 * 3 = 15. In the column case the rows begin at 0, 8 and 12: the caret leaves column 6,
// can only reach column 2 in "ab", and is back in column 6 of the last row, 12 + 6 = 18. Some
// literals are split before a "b" because a hex escape would otherwise take that letter as one
// more digit.
const EditCase kEditCases[] = {
    {"typing and Enter", true, 20, "", "ab{Enter}c", "ab\r\nc", 5, 0},
    {"Backspace takes CR LF at once", true, 20, "", "ab{Enter}{BS}", "ab", 2, 0},
    {"Left steps over CR LF at once", true, 20, "ab\r\ncd", "{C-End}{Left}{Left}{Left}", "ab\r\ncd", 2, 0},
    {"Delete before CR LF joins the lines", true, 20, "ab\r\ncd", "{End}{Del}", "abcd", 2, 0},
    {"a lone LF and CR are one character each", true, 20, "a\nb\rc", "{C-End}{Left}{BS}", "a\nbc", 3, 0},
    {"typing inserts at the caret", true, 20, "held", "{Right}{Right}{Right}lo worl", "hello world", 10, 0},
    {"Delete and Backspace at the ends do nothing", true, 20, "ab", "{BS}{C-End}{Del}", "ab", 2, 0},
    {"Home and End of a wrapped row", true, 10, kWords, "{Down}{Right}{End}", kWords, 18, 0},
    {"Home of a wrapped row", true, 10, kWords, "{Down}{End}{Home}", kWords, 8, 0},
    {"Up and Down keep the column", true, 10, "abcdef\r\nab\r\nabcdef", "{End}{Down}{Down}", "abcdef\r\nab\r\nabcdef", 18, 0},
    {"Down through wrapped rows", true, 10, kWords, "{Right}{Right}{Down}{Down}", kWords, 21, 0},
    {"Down on the last row stays", true, 10, kWords, "{C-End}{Down}", kWords, 27, 0},
    {"Ctrl+Home and Ctrl+End", true, 10, kWords, "{C-End}x{C-Home}y", "yone two three four five sixx", 1, 0},
    {"PgDn moves a page of rows", true, 20, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", "{PgDn}", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", 15, 0},
    {"PgDn then PgUp comes back", true, 20, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", "{Right}{PgDn}{PgUp}", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", 1, 0},
    {"Ctrl+Right goes word by word", true, 30, "one, two  three", "{C-Right}{C-Right}{C-Right}", "one, two  three", 10, 0},
    {"Ctrl+Left goes word by word", true, 30, "one, two  three", "{C-End}{C-Left}{C-Left}", "one, two  three", 5, 0},
    // Selection with Shift.
    {"Shift+Right selects", true, 20, "hello", "{S-Right}{S-Right}", "hello", 0, 2},
    {"typing replaces the selection", true, 20, "hello", "{S-Right}{S-Right}J", "Jllo", 1, 0},
    {"Shift+Left selects backwards", true, 20, "hello", "{C-End}{S-Left}{S-Left}{S-Left}", "hello", 2, 3},
    {"Shift+Home from the middle", true, 20, "hello", "{Right}{Right}{Right}{S-Home}", "hello", 0, 3},
    {"Ctrl+Shift+End selects to the end", true, 20, "ab\r\ncd", "{Right}{CS-End}", "ab\r\ncd", 1, 5},
    {"Shift+Down selects a row", true, 10, kWords, "{S-Down}", kWords, 0, 8},
    {"Backspace deletes the selection", true, 20, "hello", "{S-Right}{S-Right}{BS}", "llo", 0, 0},
    {"Delete deletes the selection", true, 20, "hello", "{C-End}{S-Left}{S-Left}{Del}", "hel", 3, 0},
    {"Left ends a selection at its start", true, 20, "hello", "{C-End}{S-Left}{S-Left}{Left}", "hello", 3, 0},
    {"Right ends a selection at its end", true, 20, "hello", "{S-Right}{S-Right}{Right}", "hello", 2, 0},
    // The clipboard.
    {"copy and paste", true, 20, "abc", "{S-End}{C-Ins}{End}{S-Ins}", "abcabc", 6, 0},
    {"cut and paste", true, 20, "abc", "{S-Right}{S-Del}{End}{S-Ins}", "bca", 3, 0},
    {"paste over a selection", true, 20, "abc", "{S-Right}{C-Ins}{End}{S-Left}{S-Ins}", "aba", 3, 0},
    {"copy with nothing selected keeps the clipboard", true, 20, "abc", "{S-Right}{C-Ins}{Right}{C-Ins}{S-Ins}", "aabc", 2, 0},
    {"a copied line break pastes in one line up to it", false, 20, "ab\r\ncd", "{S-Right}{S-Right}{S-Right}{C-Ins}{C-End}{S-Ins}", "ab\r\ncdab", 8, 0},
    // One line.
    {"Enter is not the one-line box's", false, 20, "ab", "{End}{Enter}", "ab", 2, 0},
    {"Up and Down are not the one-line box's", false, 20, "ab", "{Right}{Down}{Up}", "ab", 1, 0},
    {"a long line scrolls, End and Home", false, 5, "abcdefghij", "{End}{BS}{Home}{Del}", "bcdefghi", 0, 0},
    // Characters of more than one byte.
    {"a multi-byte character is one", true, 20, "", "a\xc3\xa9\xe2\x82\xac" "b{Left}{Left}{BS}", "a\xe2\x82\xac" "b", 1, 0},
    {"Shift+Right selects a whole character", true, 20, "\xf0\x9f\x98\x80x", "{S-Right}", "\xf0\x9f\x98\x80x", 0, 4},
    {"invalid bytes are one character each", true, 20, "a\xff\xfe" "b", "{C-End}{Left}{Left}{BS}", "a\xfe" "b", 1, 0},
    {"a cut-short sequence is bytes", true, 20, "a\xe2\x82" "b", "{C-End}{Left}{BS}", "a\xe2" "b", 2, 0},
    {"a C1 character is one", true, 20, "\xc2\x85", "{C-End}{BS}", "", 0, 0},
    {"TAB is one character", true, 20, "a\tb", "{Right}{Right}{BS}", "ab", 1, 0},
};

TEST(TextBox, KeysEditAndSelect) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    // A new box for each case, so the text, caret and scroll position left by one can't carry over
    // into the next.
    BoxFixture f(c.multi, c.width);
    f.box.setText(c.start);
    f.keys(c.script);
    EXPECT_EQ(f.box.text(), c.text);
    EXPECT_EQ(f.box.selStart(), c.selStart);
    EXPECT_EQ(f.box.selLength(), c.selLength);
  }
}

// Characters that the width table does not know or shows as nothing are still one
// character each, as are a wide one and a byte that is not UTF-8: every editing step
// takes the whole of it and leaves the rest of the text as it was.
TEST(TextBox, EveryStepGoesByWholeCharactersWhateverTheirWidth) {
  struct Char {
    const char* name;
    std::string bytes;
  };
  // Lengths from one to four bytes and widths from nothing to two columns, so a step that went by
  // bytes or by columns would leave part of a character behind or take a neighbour.
  const Char chars[] = {
      {"unassigned U+0378", "\xcd\xb8"},
      {"unassigned U+07BF", "\xde\xbf"},
      {"tag character U+E0041", "\xf3\xa0\x81\x81"},
      {"newer emoji U+1FAE9", "\xf0\x9f\xab\xa9"},
      {"combining acute U+0301", "\xcc\x81"},
      {"wide U+65E5", "\xe6\x97\xa5"},
      {"C1 control U+0085", "\xc2\x85"},
      {"invalid byte", "\xff"},
  };
  struct Step {
    const char* name;
    std::string script;  // on "a" X "b", the caret at 0
    std::string text;    // X stands for the character
    std::string clipboard;
  };
  // The word step shows that the character belongs to the word around it: from between X and "b",
  // Ctrl+Shift+Left selects "aX" as a whole and only "b" is left.
  const Step steps[] = {
      {"Backspace after it", "{Right}{Right}{BS}", "ab", ""},
      {"Delete before it", "{Right}{Del}", "ab", ""},
      {"Shift+Right then Delete", "{Right}{S-Right}{Del}", "ab", ""},
      {"Shift+Left then Backspace", "{C-End}{Left}{S-Left}{BS}", "ab", ""},
      {"Ctrl+Shift+Left then Delete", "{C-End}{Left}{CS-Left}{Del}", "b", ""},
      {"cut and paste at the end", "{Right}{S-Right}{S-Del}{C-End}{S-Ins}", "abX", "X"},
      {"copy and paste over the b", "{Right}{S-Right}{C-Ins}{Right}{S-Right}{S-Ins}", "aXX", "X"},
  };
  // Puts the real bytes in place of every X. The loop ends because none of the characters tested
  // has an 'X' among its bytes.
  auto withX = [](std::string t, const std::string& x) {
    for (std::size_t at; (at = t.find('X')) != std::string::npos;) t.replace(at, 1, x);
    return t;
  };
  for (const Char& c : chars) {
    for (const Step& st : steps) {
      SCOPED_TRACE(std::string(c.name) + ", " + st.name);
      BoxFixture f(true, 20);
      f.box.setText("a" + c.bytes + "b");
      // Steps that neither cut nor copy expect an empty clipboard, which shows that plain deleting
      // does not fill it.
      f.h.app.clipboard.clear();
      f.keys(st.script);
      // Compared as hex, because several of these characters show as nothing or are not valid
      // UTF-8, and a failure message with the raw text would be unreadable.
      EXPECT_EQ(test::hexBytes(f.box.text()), test::hexBytes(withX(st.text, c.bytes)));
      EXPECT_EQ(test::hexBytes(f.h.app.clipboard), test::hexBytes(withX(st.clipboard, c.bytes)));
    }
    // Right steps over it in one go, and the wrapping never splits it.
    SCOPED_TRACE(c.name);
    // With three columns a two-column character no longer fits after "ab", so wrapping has to deal
    // with it as well. Three steps to the right still end just behind it, at 2 + 3 = 5 for the
    // three-byte one.
    BoxFixture f(true, 3);
    f.box.setText("ab" + c.bytes + "cd");
    f.keys("{Right}{Right}{Right}");
    EXPECT_EQ(f.box.selStart(), 2 + c.bytes.size());
    // One column makes the text break as often as it can, even for a character that is wider than
    // the row.
    WrappedText narrow(1, 8);
    narrow.layout(f.box.text());
    for (const WrappedText::TextRow& r : narrow.rows()) {
      // An offset that is its own character start lies on a boundary, so no row begins or ends
      // among the bytes of one character.
      EXPECT_EQ(characterStart(f.box.text(), r.begin), r.begin);
      EXPECT_EQ(characterStart(f.box.text(), r.end), r.end);
    }
  }
}

TEST(TextBox, ChangeIsRaisedForEachEditAndSetTextOnlyWhenItDiffers) {
  BoxFixture f;
  // Five edits: "a", "b", Enter, "c" and Backspace. The two moves to the left add nothing, and the
  // text is now "ab" and a CR LF.
  f.keys("ab{Enter}c{BS}{Left}{Left}");
  EXPECT_EQ(f.changes, 5);
  f.keys("{S-Right}{C-Ins}");  // moving and copying change nothing
  EXPECT_EQ(f.changes, 5);
  f.box.setText("ab\r\n");
  EXPECT_EQ(f.changes, 5);
  f.box.setText("new");
  EXPECT_EQ(f.changes, 6);
  // The setText before it dropped the selection, so this replaces nothing with nothing and the
  // text stays equal.
  f.box.setSelText("");  // nothing selected, nothing inserted
  EXPECT_EQ(f.changes, 6);
}

TEST(TextBox, SetTextPutsTheCaretAtTheStartScrolledToTheTop) {
  BoxFixture f;
  // More lines than the five rows shown, so Ctrl+End has to scroll. With Shift+Up after it, the
  // caret, the selection and the top row are all away from their start when the text is replaced.
  f.box.setText(std::string(40, 'x') + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  f.keys("{C-End}{S-Up}");
  EXPECT_GT(f.box.topRow(), 0);
  f.box.setText("fresh");
  EXPECT_EQ(f.box.selStart(), 0u);
  EXPECT_EQ(f.box.selLength(), 0u);
  EXPECT_EQ(f.box.topRow(), 0);
  EXPECT_EQ(f.h.row(0).substr(0, 5), "fresh");
}

TEST(TextBox, SelectionPropertiesSnapToCharacters) {
  BoxFixture f;
  // The bytes are "a" at 0, é at 1 and 2, CR at 3, LF at 4 and "b" at 5. Start 2 moves back to 1;
  // length 3 would then end at 4, between CR and LF, and moves back to 3, which leaves a length of
  // 2.
  f.box.setText("a\xc3\xa9\r\nb");  // a, é, CR LF, b
  f.box.setSelStart(2);               // inside é
  EXPECT_EQ(f.box.selStart(), 1u);
  f.box.setSelLength(3);              // to inside CR LF
  EXPECT_EQ(f.box.selLength(), 2u);
  EXPECT_EQ(f.box.selText(), "\xc3\xa9");
  // A length past the end is cut to the text, here to the 5 bytes from offset 1.
  f.box.setSelLength(100);
  EXPECT_EQ(f.box.selText(), "\xc3\xa9\r\nb");
  f.box.setSelText("Z");
  EXPECT_EQ(f.box.text(), "aZ");
  EXPECT_EQ(f.box.selStart(), 2u);
  f.box.setSelStart(99);
  EXPECT_EQ(f.box.selStart(), 2u);
}

TEST(TextBox, ALockedBoxMovesSelectsAndCopiesButKeepsItsText) {
  BoxFixture f;
  f.box.setText("keep");
  f.box.locked = true;
  // The setText above raised a Change of its own, which is not what is counted here.
  f.changes = 0;
  // The first three keys change neither text nor caret, so the two Shift+Right start at 0 and
  // select "ke". The cut, Backspace and paste after the copy must leave that selection standing.
  f.keys("x{Enter}{Del}{S-Right}{S-Right}{C-Ins}{S-Del}{BS}{S-Ins}");
  f.h.paste("pasted");
  EXPECT_EQ(f.box.text(), "keep");
  EXPECT_EQ(f.h.app.clipboard, "ke");
  EXPECT_EQ(f.box.selLength(), 2u);
  EXPECT_EQ(f.changes, 0);
}

TEST(TextBox, AllTextBoxesShareOneClipboard) {
  BoxFixture f;
  TextBox other("Text2");
  place(other, 0, 10, 20, 1);
  f.form.adopt(other);
  f.box.setText("shared");
  f.keys("{S-End}{C-Ins}");
  other.setFocus();
  // The script goes to the control with the focus, not to f.box, so this pastes into the other
  // box.
  f.keys("{S-Ins}");
  EXPECT_EQ(other.text(), "shared");
}

TEST(TextBox, TabMovesTheFocusOnAndTypesNothing) {
  BoxFixture f;
  TextBox other("Text2");
  place(other, 0, 10, 20, 1);
  f.form.adopt(other);
  // Puts the second box after the first in the tab order, so that Tab has somewhere to go.
  other.tabIndex = 1;
  f.keys("a{Tab}");
  EXPECT_EQ(f.box.text(), "a");
  EXPECT_TRUE(other.hasFocus());
}

TEST(TextBox, KeyDownSeesEnterOfAOneLineBoxAndKeysTheBoxDoesNotTake) {
  BoxFixture f(false);
  std::string seen;
  f.box.onKeyDown = [&](int& code, int) { seen += std::to_string(code) + " "; };
  f.keys("a{Enter}");
  f.h.key(keys::Esc);
  f.h.key(keys::F1);
  // The handler gets key codes, not characters: a typed "a" comes as 65, the code of the letter
  // key. Then follow Enter, Esc and F1.
  EXPECT_EQ(seen, "65 13 27 112 ");
  EXPECT_EQ(f.box.text(), "a");
}

// --- pastes --------------------------------------------------------------------

struct PasteCase {
  bool multi;
  std::string pasted;
  std::string text;
};

// LF, CR and CR LF each become one CR LF: the second case has five breaks, so its 10 bytes become
// 14. A one-line box takes what stands before the first break, which is nothing when the paste
// begins with one.
const PasteCase kPasteCases[] = {
    {true, "a\tb\r\nc", "a\tb\r\nc"},
    {true, "1\n2\r3\r\n4\n\n", "1\r\n2\r\n3\r\n4\r\n\r\n"},
    {true, "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    {false, "a\tb\r\nc", "a\tb"},
    {false, "name\nrest", "name"},
    {false, "\r\nafter", ""},
};

TEST(TextBox, APasteLandsWholeWithItsLineBreaksAsCrLf) {
  for (const PasteCase& c : kPasteCases) {
    SCOPED_TRACE(c.pasted);
    BoxFixture f(c.multi);
    // A second box in the tab order would get the focus if the pasted TAB were played as a key.
    TextBox other("Text2");
    place(other, 0, 10, 20, 1);
    other.tabIndex = 1;
    f.form.adopt(other);
    f.h.paste(c.pasted);
    EXPECT_EQ(f.box.text(), c.text);
    EXPECT_EQ(f.box.selStart(), c.text.size());
    EXPECT_TRUE(f.box.hasFocus());  // the TAB moved no focus
    // A paste is one edit however many lines it has, and one that leaves nothing to insert raises
    // no Change.
    EXPECT_EQ(f.changes, c.text.empty() ? 0 : 1);
  }
}

TEST(TextBox, MaxLengthRefusesAWholePasteOrKeyThatWouldPassIt) {
  BoxFixture f;
  // The limit counts bytes, and an edit that would pass it is refused whole, not shortened.
  f.box.maxLength = 5;
  int refused = 0;
  f.box.onTooLong = [&] { ++refused; };
  f.box.setText("abcd");
  f.keys("{C-End}");
  f.h.paste("xyz");  // 7 bytes: nothing of it
  EXPECT_EQ(f.box.text(), "abcd");
  EXPECT_EQ(refused, 1);
  f.h.app.clipboard = "xyz";
  // Three refusals on top of the first: the clipboard would make 4 + 3 = 7 bytes, Enter 4 + 2 = 6
  // and the euro sign 4 + 3 = 7.
  f.keys("{S-Ins}{Enter}\xe2\x82\xac");
  EXPECT_EQ(f.box.text(), "abcd");
  EXPECT_EQ(refused, 4);
  // What the selection frees is counted first: 4 - 2 + 3 = 5 just fits.
  f.keys("{S-Left}{S-Left}{S-Ins}");  // over a selection: 5 bytes
  EXPECT_EQ(f.box.text(), "abxyz");
  // At the limit both "!" and Enter are refused, while Backspace still works.
  f.keys("!{Enter}{BS}");
  EXPECT_EQ(f.box.text(), "abxy");
  EXPECT_EQ(refused, 6);
  // setText, the paste over the selection and the Backspace; a refused edit raises no Change.
  EXPECT_EQ(f.changes, 3);
}

TEST(TextBox, APasteReplacesTheSelection) {
  BoxFixture f;
  f.box.setText("one two");
  // The step goes to the start of the next word, so the blank after "one" is selected and replaced
  // too.
  f.keys("{CS-Right}");
  f.h.paste("1\t");
  EXPECT_EQ(f.box.text(), "1\ttwo");
}

// --- wrapping and drawing ------------------------------------------------------------

TEST(TextBox, WrapsAtWordsAndDrawsLineBreaksTabsAndBytesAsGlyphs) {
  BoxFixture f(true, 10, 6);
  f.box.setText("one two three four\r\na\tb\r\n\x01\xff" "x");
  EXPECT_EQ(f.h.text(0, 0, 10), "one two   ");
  // This row fills all ten columns, and the CR LF after it does not add an empty row.
  EXPECT_EQ(f.h.text(0, 1, 10), "three four");
  // The TAB runs from column 1 to the stop at column 8, so "b" stands in column 8 and one blank is
  // left.
  EXPECT_EQ(f.h.text(0, 2, 10), "a       b ");
  EXPECT_EQ(f.h.text(0, 3, 10), encodeUtf8(cp437Glyph(0x01)) + encodeUtf8(cp437Glyph(0xFF)) + "x       ");
  EXPECT_EQ(f.h.text(0, 4, 10), "          ");
  EXPECT_EQ(f.box.rowCount(), 4);
}

TEST(TextBox, AWordLongerThanTheRowBreaksInsideAndEndKeepsToItsRow) {
  BoxFixture f(true, 4);
  f.box.setText("abcdefgh");
  EXPECT_EQ(f.h.text(0, 0, 4), "abcd");
  EXPECT_EQ(f.h.text(0, 1, 4), "efgh");
  // At a break inside a word no byte lies between the rows, unlike the blank at 18 in kWords, so
  // End has to stop one character short to stay in the row.
  f.keys("{End}");
  EXPECT_EQ(f.box.selStart(), 3u);  // before "d": offset 4 would be the next row
  EXPECT_EQ(f.box.cursor(), (Point{3, 0}));
}

TEST(TextBox, TheCaretIsTheTerminalCursorAndFollowsWideCharactersAndTabs) {
  BoxFixture f(true, 20);
  // The TAB goes from column 1 to 8, and the wide character typed next takes two columns, up to
  // 10.
  f.box.setText("a\t");
  f.keys("{C-End}");
  EXPECT_EQ(f.box.cursor(), (Point{8, 0}));
  f.h.type("\xe6\x97\xa5");  // a wide character
  EXPECT_EQ(f.box.cursor(), (Point{10, 0}));
  f.keys("{Enter}");
  EXPECT_EQ(f.box.cursor(), (Point{0, 1}));
  // The cursor is given in screen cells: the form's border moves everything in it by one each way,
  // so (0, 1) becomes (1, 2).
  f.form.borderStyle = BorderStyle::single;
  f.h.run();
  EXPECT_EQ(f.box.cursor(), (Point{1, 2}));
}

TEST(TextBox, TheSelectionShowsInverted) {
  BoxFixture f;
  f.box.setText("abc");
  // Selects only the "b", so that the cells on both sides can show that the swapped colours stop
  // at the selection's ends.
  f.keys("{Right}{S-Right}");
  EXPECT_EQ(f.h.cell(0, 0).bg, f.box.backColor);
  EXPECT_EQ(f.h.cell(1, 0).bg, f.box.foreColor);
  EXPECT_EQ(f.h.cell(1, 0).fg, f.box.backColor);
  EXPECT_EQ(f.h.cell(2, 0).bg, f.box.backColor);
}

TEST(TextBox, AOneLineBoxScrollsSidewaysToTheCaret) {
  BoxFixture f(false, 5, 1);
  // The caret needs a cell of its own behind the "h", so four characters scroll out: column 8 less
  // 4 is cell 4, the last one.
  f.keys("abcdefgh");
  EXPECT_EQ(f.h.text(0, 0, 5), "efgh ");
  EXPECT_EQ(f.box.cursor(), (Point{4, 0}));
  f.keys("{Home}");
  EXPECT_EQ(f.h.text(0, 0, 5), "abcde");
  EXPECT_EQ(f.box.cursor(), (Point{0, 0}));
}

// A long line with TABs and a character of two bytes, edited at its end, in its
// middle and back and forth: after each step what the box shows and where its
// caret is are the line's cells (counted here from its start) from the first one
// shown. The box counts columns from a place it keeps near what it shows.
TEST(TextBox, AOneLineBoxShowsALongLineAsItsCellsFromTheStart) {
  BoxFixture f(false, 12, 1);
  std::string line;
  // Bytes, characters and columns all differ here: a TAB is one byte and up to eight columns, the
  // accented letter two bytes and one column. A count that mixed them up would soon drift from the
  // expected cells.
  for (int i = 0; i < 400; ++i) line += i % 7 == 3 ? "\t" : i % 5 == 1 ? "\xC3\xA9" : "w" + std::to_string(i % 10);
  f.box.setText(line);
  // The cells of the whole text, a TAB to the next stop of 8, the two-byte
  // character as "e"; and the column of the byte `upTo`.
  auto cellsOf = [](const std::string& t, std::size_t upTo, int& caretCol) {
    std::string cells;
    int col = 0;
    caretCol = -1;
    for (std::size_t i = 0; i < t.size();) {
      if (i == upTo) caretCol = col;
      // Enough for this line, where the accented letter is the only character beyond ASCII; a
      // longer sequence would be counted wrongly.
      std::size_t n = static_cast<unsigned char>(t[i]) >= 0xC0 ? 2 : 1;
      if (t[i] == '\t') {
        // The body runs before the test, so a TAB at a stop still moves on: from column 8 to 16,
        // not nowhere.
        do cells += ' ';
        while (++col % 8 != 0);
      } else {
        cells += n == 2 ? "e" : t.substr(i, 1);
        ++col;
      }
      i += n;
    }
    // The loop never meets an offset equal to the text's length, so a caret at the end gets the
    // column after the last cell.
    if (caretCol < 0) caretCol = col;
    // The blanks stand for the empty cells behind the text, so that twelve cells can be cut out
    // even when the box shows the line's end.
    return cells + std::string(12, ' ');
  };
  auto times = [](const char* key, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += key;
    return out;
  };
  // Each key of these, checked after it: typed and taken back at the end, a jump
  // home and back, a selection from left of what is shown replaced by a key and by
  // a long paste, and back from the end by many columns, one at a time.
  const std::string script = "{End}abc" + times("{BS}", 10) + "{Home}{End}" + times("{Left}", 14) + "xy" +
                             "{Home}" + times("{Right}", 300) + times("{S-Right}", 100) + "Q" + "{Home}" + times("{Right}", 300) +
                             times("{S-Right}", 100) + "{Paste}" + times("{Right}", 40) + "{End}" +
                             times("{BS}", 90) + "{Home}{Del}{Del}{End}z";
  std::size_t at = 0;
  while (at < script.size()) {
    // One key at a time: a name with its braces, or a single byte. The script types only ASCII, so
    // no character is split.
    std::size_t n = script[at] == '{' ? script.find('}', at) + 1 - at : 1;
    const std::string key = script.substr(at, n);
    at += n;
    // Not a name that keys() knows, so it is handled here. The 62 columns pasted are far more than
    // the box shows.
    if (key == "{Paste}") f.h.paste(std::string(61, 'p') + "\xC3\xA9");
    else f.keys(key);
    std::optional<Point> cursor = f.box.cursor();
    // After every key the caret has to be in view; scrolled away, it would have no position to
    // count from.
    ASSERT_TRUE(cursor) << key << " at " << at;
    int caretCol = 0;
    // The end of the selection is the caret here, because the script extends selections only to
    // the right.
    std::string cells = cellsOf(f.box.text(), f.box.selStart() + f.box.selLength(), caretCol);
    // The box is at column 0 and has no border, so the cursor's x is a column of the box. With the
    // caret in column 20 of the line and the cursor at 11, the first column shown is 9.
    int left = caretCol - cursor->x;
    ASSERT_GE(left, 0) << key << " at " << at;
    const std::string shown = f.h.text(0, 0, 12);
    std::string shownCells;
    for (std::size_t i = 0; i < shown.size();) {
      auto b = static_cast<unsigned char>(shown[i]);
      shownCells += b >= 0x80 ? "e" : std::string(1, static_cast<char>(b));
      i += b >= 0xC0 ? 2 : 1;
    }
    ASSERT_EQ(shownCells, cells.substr(static_cast<std::size_t>(left), 12)) << key << " at " << at;
  }
}

TEST(TextBox, ABorderFramesTheText) {
  BoxFixture f(false, 10, 3);
  // The border takes a cell on every side, which leaves 8 by 1 for the text and puts its first
  // cell, where setText leaves the caret, at (1, 1).
  f.box.borderStyle = BorderStyle::single;
  f.box.setText("name");
  EXPECT_EQ(f.h.text(0, 0, 3), "\u250C\u2500\u2500");
  EXPECT_EQ(f.h.text(0, 1, 6), "\u2502name ");
  EXPECT_EQ(f.box.cursor(), (Point{1, 1}));
}

TEST(TextBox, ANewWidthWrapsTheTextAgain) {
  BoxFixture f(true, 20);
  f.box.setText(kWords);
  // "one two three four" fits in 20 columns and "five six" goes below it.
  EXPECT_EQ(f.box.rowCount(), 2);
  f.box.width = 10;
  EXPECT_EQ(f.box.rowCount(), 3);
  EXPECT_EQ(f.h.text(0, 1, 10), "three four");
  // Scrolled to the end of a narrow box, then widened: the last page, not past it.
  f.box.width = 3;
  // Far past the end on purpose: the top row is held to the last one that still fills the box's
  // five rows.
  f.box.setTopRow(100);
  EXPECT_EQ(f.box.topRow(), f.box.rowCount() - 5);
  // The 27 columns now fit in one row, so the old top row would be past the text and has to come
  // back to 0.
  f.box.width = 40;
  EXPECT_EQ(f.box.topRow(), 0);
  EXPECT_EQ(f.h.text(0, 0, 9), "one two t");
}

// --- a long text -----------------------------------------------------------------

// Lines of words, 100,000 bytes.
std::string longNote() {
  std::string s;
  // Eight words of 6 bytes and a closing one of 11 with its CR LF make lines of 59 bytes, which
  // wrap in a box 40 wide.
  for (int i = 0; s.size() < 100000; ++i) s += (i % 9 == 8) ? "paragraph\r\n" : "word" + std::to_string(i % 7) + " ";
  // Cuts the text to the exact size, in the middle of its last word.
  s.resize(100000);
  return s;
}

TEST(TextBox, ALongTextEditedAtBothEndsStaysLaidOutAsAFreshOne) {
  BoxFixture f(true, 40, 16);
  f.box.setText(longNote());
  // Edits at the end, then at the start, where every later row moves: text typed in, one character
  // deleted, and a selection reaching into the next row cut out. If the layout kept any row from
  // before, it would differ from that of the fresh box.
  f.keys("{C-End}end{Enter}x{BS}{C-Home}start {Del}{Down}{S-Down}{S-Del}");
  EXPECT_EQ(f.box.text().substr(0, 6), "start ");
  EXPECT_EQ(f.box.text().substr(f.box.text().size() - 5), "end\r\n");
  // The same text set afresh, beside it.
  TextBox fresh("fresh", true);
  // The two boxes fill the left and the right 40 columns, so the same screen row can be compared
  // cell by cell.
  place(fresh, 40, 0, 40, 16);
  f.form.adopt(fresh);
  fresh.setText(f.box.text());
  ASSERT_EQ(f.box.rowCount(), fresh.rowCount());
  // Looks at pages spread over the whole text; near the end both boxes are given the same top row
  // to hold to.
  for (int top = 0; top < fresh.rowCount(); top += 97) {
    fresh.setTopRow(top);
    f.box.setTopRow(top);
    const Screen& screen = f.h.screen();
    auto cells = [&](int x0, int y) {
      std::u32string out;
      for (int x = x0; x < x0 + 40; ++x) out += screen.at(x, y).ch;
      return out;
    };
    for (int y = 0; y < 16; ++y) ASSERT_TRUE(cells(0, y) == cells(40, y)) << top << " " << y;
  }
  // The caret's row comes on screen at Ctrl+End.
  f.keys("{C-End}");
  // The text ends with a CR LF, so the last row is empty and the caret stands at its start, in the
  // lowest of the 16 rows.
  EXPECT_EQ(f.box.topRow(), f.box.rowCount() - 16);
  EXPECT_EQ(f.box.cursor(), (Point{0, 15}));
}

// --- the mouse -----------------------------------------------------------------

TEST(TextBox, APressPlacesTheCaretAndADragSelects) {
  BoxFixture f(true, 20);
  // The rows begin at bytes 0, 12 and 25, and the text ends at 30.
  f.box.setText("first line\r\nsecond line\r\nthird");
  test::press(f.h, 3, 0);
  EXPECT_EQ(f.box.selStart(), 3u);
  // The press sets the anchor at 12 + 2 = 14. The drag ends in column 6 of "third", which has
  // five, so the caret stops at the end of the text.
  f.h.drag({2, 1}, {{4, 1}, {6, 2}});
  EXPECT_EQ(f.box.anchor(), 14u);  // "se|cond"
  EXPECT_EQ(f.box.caret(), 30u);   // "third|": past the row's end
  EXPECT_EQ(f.box.selText(), "cond line\r\nthird");
  // Shift+press extends from the anchor.
  f.h.backend.pushMouse(MouseEvent::Action::Press, 1, 0, 1, shift::Shift);
  f.h.backend.pushMouse(MouseEvent::Action::Release, 1, 0, 1, shift::Shift);
  f.h.run();
  EXPECT_EQ(f.box.selText(), "irst line\r\nse");
}

TEST(TextBox, APressGivesTheFocusAndMouseEventsStillReachTheHandlers) {
  BoxFixture f;
  TextBox other("Text2");
  place(other, 0, 10, 20, 1);
  f.form.adopt(other);
  other.setText("abc");
  std::string seen;
  // The handler gets positions within the control: screen row 10 is the box's row 0.
  other.onMouseDown = [&](int, int, int x, int y) { seen += "down" + std::to_string(x) + "," + std::to_string(y) + " "; };
  other.onClick = [&] { seen += "click "; };
  f.h.click(2, 10);
  EXPECT_TRUE(other.hasFocus());
  EXPECT_EQ(other.selStart(), 2u);
  EXPECT_EQ(seen, "down2,0 click ");
}

TEST(TextBox, ADoubleClickSelectsAWord) {
  struct Case {
    int x;
    std::string word;
  };
  // The text ends in column 11 of its row, so clicks at 12 and 15 fall past it and take the last
  // word, without the line break. A blank is selected by itself, and the comma is not part of
  // "two".
  const Case cases[] = {{5, "two"}, {4, "two"}, {3, " "}, {0, "one"}, {12, "x\xc3\xa9"}, {15, "x\xc3\xa9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    BoxFixture f(true, 20);
    f.box.setText("one two, x\xc3\xa9\r\nz");
    f.h.click(c.x, 0);
    f.h.click(c.x, 0);
    EXPECT_EQ(f.box.selText(), c.word);
  }
}

TEST(TextBox, DraggingBelowTheBoxScrollsAndSelects) {
  BoxFixture f(true, 20, 3);
  f.box.setText("0\r\n1\r\n2\r\n3\r\n4\r\n5");
  f.h.drag({0, 0}, {{5, 5}, {5, 5}, {5, 5}});
  // Six rows with three shown put row 3 on top at the end, and the selection runs from the press
  // to the end of the text.
  EXPECT_EQ(f.box.topRow(), 3);
  EXPECT_EQ(f.box.selText(), "0\r\n1\r\n2\r\n3\r\n4\r\n5");
}

// A 10 x 5 box with a scroll bar in column 9 (arrows at rows 0 and 4, the track
// rows 1-3) and 20 rows of text: rows 0-15 may be the top.
struct ScrollFixture : BoxFixture {
  ScrollFixture() : BoxFixture(true, 10, 5) {
    box.scrollBar = true;
    std::string t;
    // The last line gets no line break, which would add an empty 21st row and move the end of the
    // scroll range.
    for (int i = 0; i < 20; ++i) t += std::to_string(i) + (i < 19 ? "\r\n" : "");
    box.setText(t);
  }
};

TEST(TextBox, TheScrollBarShowsThePosition) {
  ScrollFixture f;
  EXPECT_EQ(f.h.text(9, 0, 1), "\u25B2");
  EXPECT_EQ(f.h.text(9, 4, 1), "\u25BC");
  // The thumb is one cell: at the top of the track for the first page, and at its bottom after
  // Ctrl+End.
  EXPECT_EQ(f.h.text(9, 1, 1), "\u2588");
  EXPECT_EQ(f.h.text(9, 2, 1), "\u2591");
  f.keys("{C-End}");
  EXPECT_EQ(f.h.text(9, 3, 1), "\u2588");
  EXPECT_EQ(f.h.text(9, 1, 1), "\u2591");
  // Only nine columns are left for text, as the bar takes the tenth.
  EXPECT_EQ(f.h.text(0, 4, 9), "19       ");
}

TEST(TextBox, ScrollBarClicksScrollAndLeaveTheCaret) {
  struct Case {
    const char* name;
    int startTop;
    int y;
    int top;
  };
  // An arrow moves one row and a click on the track a page of five, from 0 to 5 or from 15 to 10.
  // At either end the top row stays where it is.
  const Case cases[] = {
      {"down arrow", 0, 4, 1},  {"up arrow", 5, 0, 4},   {"up arrow at the top", 0, 0, 0},
      {"track below the thumb", 0, 3, 5}, {"track above the thumb", 15, 1, 10},
      {"down arrow at the bottom", 15, 4, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollFixture f;
    f.box.setTopRow(c.startTop);
    f.h.click(9, c.y);
    EXPECT_EQ(f.box.topRow(), c.top);
    EXPECT_EQ(f.box.selStart(), 0u);
    EXPECT_TRUE(f.box.hasFocus());
  }
}

TEST(TextBox, DraggingTheThumbScrolls) {
  ScrollFixture f;
  // The thumb has two steps of track for the 15 rows the top can move, so one step is 7.5 rows,
  // rounded to 8.
  f.h.drag({9, 1}, {{9, 2}});
  EXPECT_EQ(f.box.topRow(), 8);
  // Going on far below the bar keeps the last top row, and the drag far above it after this one
  // stops at 0.
  f.h.drag({9, 2}, {{9, 3}, {9, 20}});
  EXPECT_EQ(f.box.topRow(), 15);
  f.h.drag({9, 3}, {{9, -3}});
  EXPECT_EQ(f.box.topRow(), 0);
}

TEST(TextBox, TheWheelScrollsAndTheCaretHidesWhenItIsScrolledAway) {
  ScrollFixture f;
  // One notch is three rows. The caret stays at the start of the text, now above the rows shown,
  // so there is no cursor to place.
  f.h.backend.pushMouse(MouseEvent::Action::WheelDown, 3, 2);
  f.h.run();
  EXPECT_EQ(f.box.topRow(), 3);
  EXPECT_EQ(f.h.text(0, 0, 2), "3 ");
  EXPECT_EQ(f.box.cursor(), std::nullopt);
  f.h.type("x");  // typing brings the caret back into view
  EXPECT_EQ(f.box.topRow(), 0);
  EXPECT_EQ(f.box.cursor(), (Point{1, 0}));
  f.h.backend.pushMouse(MouseEvent::Action::WheelUp, 3, 2);
  f.h.run();
  EXPECT_EQ(f.box.topRow(), 0);
}

}  // namespace
}  // namespace daylo::tk
