// The text layout module: UTF-8 decoding, line splitting, word wrap, and a text
// kept wrapped while it is edited.
#include "toolkit/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace daylo::tk {
namespace {

struct Utf8Case {
  std::string bytes;
  int length;
  char32_t cp;  // when valid
};

const Utf8Case kUtf8Cases[] = {
    {"a", 1, U'a'},
    {"\xC3\xA9", 2, U'\u00E9'},
    {"\xE6\x97\xA5x", 3, U'\u65E5'},
    {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
    {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
    {"\xE6\x97", 0, 0},          // cut short: may still become valid
    {"\xF0\x9F\x98", 0, 0},
    {"\x80", -1, 0},             // a continuation byte alone
    {"\xC0\xAF", -1, 0},         // overlong
    {"\xE0\x80\xAF", -1, 0},     // overlong in three bytes
    {"\xED\xA0\x80", -1, 0},     // a surrogate
    {"\xF4\x90\x80\x80", -1, 0}, // past U+10FFFF
    {"\xE6x", -1, 0},            // broken by ASCII
    {"\xFF", -1, 0},
};

TEST(TextLayout, DecodeUtf8TellsValidCutShortAndInvalid) {
  for (const auto& c : kUtf8Cases) {
    char32_t cp = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, cp), c.length) << testing::PrintToString(c.bytes);
    if (c.length > 0) {
      EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.bytes);
      EXPECT_EQ(encodeUtf8(cp), c.bytes.substr(0, static_cast<size_t>(c.length)));
    }
  }
}

struct LinesCase {
  std::string text;
  std::vector<std::string> lines;
};

const LinesCase kLinesCases[] = {
    {"", {""}},
    {"one", {"one"}},
    {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"a\r\n", {"a", ""}},
    {"\n\n", {"", "", ""}},
    {"\r\r\n\n", {"", "", "", ""}},  // CR, CR LF, LF
    {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
};

TEST(TextLayout, LinesSplitAtCrLfCrAndLf) {
  for (const auto& c : kLinesCases) {
    std::vector<std::string> got;
    for (std::string_view l : splitLines(c.text)) got.emplace_back(l);
    EXPECT_EQ(got, c.lines) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(lineBreakAt("a\r\nb", 1), 2u);
  EXPECT_EQ(lineBreakAt("a\r", 1), 1u);
  EXPECT_EQ(lineBreakAt("a\nb", 0), 0u);
  EXPECT_EQ(lineBreakAt("a", 5), 0u);
  EXPECT_EQ(lineFrom("ab\r\ncd", 0), (LineSpan{0, 2, 4}));
  EXPECT_EQ(lineFrom("ab\r\ncd", 4), (LineSpan{4, 6, 6}));
}

struct WrapCase {
  const char* what;
  std::string text;
  int columns;
  std::vector<std::string> lines;
};

const WrapCase kWrapCases[] = {
    {"short", "Disk full", 10, {"Disk full"}},
    {"at blanks", "one two three four", 10, {"one two", "three four"}},
    {"a word longer than a line", "abcdefghijklmnopqrstuvwxyz", 10, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
    {"line ends kept", "a\r\nb\nc\rd", 10, {"a", "b", "c", "d"}},
    {"exactly the width", "0123456789", 10, {"0123456789"}},
    {"wide characters never cut", "日日日日日日", 10, {"日日日日日", "日"}},
    {"a wide character at the edge moves down", "abcdefghi日", 10, {"abcdefghi", "日"}},
    {"invalid bytes count one column each", "\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82", 10,
     {"\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82", "\x82"}},
    {"blank at the break", "abcdefghij klm", 10, {"abcdefghij", "klm"}},
    {"two blanks: one goes at the break", "abc  def", 4, {"abc ", "def"}},
    {"a leading blank is no break", " abcdefghijk", 10, {" abcdefghi", "jk"}},
    {"the last word moves down whole", "a bc de", 4, {"a bc", "de"}},
    {"a multi-byte character is one column", "ééééé éé", 5, {"ééééé", "éé"}},
    {"a wide character wider than the row stands alone", "日日", 1, {"日", "日"}},
    {"no width: one column", "ab", 0, {"a", "b"}},
    {"the message of a small terminal", "DAYLO needs a terminal of at least 80 by 24 characters.", 38,
     {"DAYLO needs a terminal of at least 80", "by 24 characters."}},
};

TEST(TextLayout, WrapAtBlanksAndInsideOverlongWords) {
  for (const auto& c : kWrapCases) EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << c.what;
}

TEST(TextLayout, RowsOfALineSayWhereTheBlankAtABreakWent) {
  // "one two three" in 8 columns: the blank after "two" belongs to no row.
  EXPECT_EQ(wrapLine("one two three", 8), (std::vector<Row>{{0, 7, 8}, {8, 13, 13}}));
  EXPECT_EQ(wrapLine("", 8), (std::vector<Row>{{0, 0, 0}}));
  // A hard break: the next row starts where this one ends.
  EXPECT_EQ(wrapLine("abcdef", 4), (std::vector<Row>{{0, 4, 4}, {4, 6, 6}}));
  // A blank that overflows at the end leaves an empty last row, where a caret after
  // it stands.
  EXPECT_EQ(wrapLine("abcd ", 4), (std::vector<Row>{{0, 4, 5}, {5, 5, 5}}));
}

TEST(TextLayout, TabsReachTheNextStopWhenAskedFor) {
  EXPECT_EQ(rowWidth("a\tb"), 3);
  EXPECT_EQ(rowWidth("a\tb", 8), 9);
  EXPECT_EQ(rowWidth("abcdefgh\t", 8), 16);
  // A TAB is a place to break like a blank.
  EXPECT_EQ(wrapLine("abc\tdefgh", 10, 8), (std::vector<Row>{{0, 3, 4}, {4, 9, 9}}));
  EXPECT_EQ(wrapLine("ab\tc", 10, 8), (std::vector<Row>{{0, 4, 4}}));
}

std::vector<WrappedText::TextRow> fullLayout(const std::string& text, int columns, int tabStop = 0) {
  WrappedText w(columns, tabStop);
  w.layout(text);
  return w.rows();
}

TEST(WrappedText, RowsOfAWholeText) {
  WrappedText w(6);
  w.layout("one two\r\nx\n");
  using R = WrappedText::TextRow;
  EXPECT_EQ(w.rows(), (std::vector<R>{{0, 3, 4, true}, {4, 7, 9, false}, {9, 10, 11, true},
                                      {11, 11, 11, true}}));
  // The caret: before the break blank on the first row, after it on the second; the
  // line break belongs to its line's last row.
  EXPECT_EQ(w.rowOf(3), 0);
  EXPECT_EQ(w.rowOf(4), 1);
  EXPECT_EQ(w.rowOf(8), 1);
  EXPECT_EQ(w.rowOf(9), 2);
  EXPECT_EQ(w.rowOf(11), 3);
}

struct EditCase {
  const char* what;
  std::string before;
  size_t pos, removed;
  std::string inserted;
};

const EditCase kEditCases[] = {
    {"type at the end", "abc def", 7, 0, "g"},
    {"a LF after a CR joins the line break", "ab\rcd", 3, 0, "\n"},
    {"a CR before a LF", "ab\ncd", 2, 0, "\r"},
    {"deleting between CR and LF", "ab\rX\ncd", 3, 1, ""},
    {"deleting a line break joins two lines", "ab\ncd\nef", 2, 1, ""},
    {"a word grows over the edge", "aaa bbb ccc", 2, 0, "xx"},
    {"a word shrinks back", "aaaxx bbb ccc", 3, 2, ""},
    {"everything replaced", "one\ntwo\nthree", 0, 13, "x"},
    {"into an empty text", "", 0, 0, "a b c d e f g"},
    {"a break at the very end", "abc", 3, 0, "\r\n"},
    {"the last break removed", "abc\r\n", 3, 2, ""},
    {"a multi-byte character", "日本 語", 3, 0, "é"},
};

TEST(WrappedText, AnEditGivesTheRowsOfAFreshLayout) {
  for (const auto& c : kEditCases) {
    WrappedText w(4);
    w.layout(c.before);
    std::string after = c.before;
    after.replace(c.pos, c.removed, c.inserted);
    w.edited(after, c.pos, c.removed, c.inserted.size());
    EXPECT_EQ(w.rows(), fullLayout(after, 4)) << c.what;
  }
}

TEST(WrappedText, RandomEditsGiveTheRowsOfAFreshLayout) {
  std::mt19937 rng(19960704);
  static const std::string kPieces[] = {"a", "bb", " ", "  ", "\r", "\n", "\r\n", "日", "é", "\t",
                                        "word", "\x82", "x y"};
  auto piece = [&] { return kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(rng)]; };
  for (int round = 0; round < 300; ++round) {
    int columns = 1 + static_cast<int>(rng() % 9);
    int tabStop = round % 3 == 0 ? 4 : 0;
    std::string text;
    for (int i = static_cast<int>(rng() % 20); i > 0; --i) text += piece();
    WrappedText w(columns, tabStop);
    w.layout(text);
    for (int edit = 0; edit < 20; ++edit) {
      size_t pos = text.empty() ? 0 : rng() % (text.size() + 1);
      size_t removed = pos == text.size() ? 0 : rng() % std::min<size_t>(4, text.size() - pos + 1);
      std::string inserted;
      for (int i = static_cast<int>(rng() % 3); i > 0; --i) inserted += piece();
      text.replace(pos, removed, inserted);
      w.edited(text, pos, removed, inserted.size());
      ASSERT_EQ(w.rows(), fullLayout(text, columns, tabStop))
          << "round " << round << " edit " << edit << " text " << testing::PrintToString(text);
    }
  }
}

// Long paragraphs edited at one place after another, as typing does: the rows wrapped
// again stop where the old ones take over, and every row is still that of a fresh
// layout, so is the row a caret stands on.
TEST(WrappedText, EditsInLongParagraphsGiveTheRowsOfAFreshLayout) {
  std::mt19937 rng(20261225);
  static const std::string kPieces[] = {"a", "bb", " ", "  ", "word", "longerword", "\r\n", "\n",
                                        "\xe6\x97\xa5", "\xcc\x81", "\xf0\x9f\xab\xa9", "\x97", "\t", "x y z"};
  auto piece = [&] { return kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(rng)]; };
  for (int round = 0; round < 60; ++round) {
    int columns = 1 + static_cast<int>(rng() % 24);
    int tabStop = round % 2 == 0 ? 8 : 0;
    std::string text;
    for (int i = 0; i < 400; ++i) text += piece();
    WrappedText w(columns, tabStop);
    w.layout(text);
    size_t pos = rng() % (text.size() + 1);
    for (int edit = 0; edit < 60; ++edit) {
      // Mostly near the last edit; now and then somewhere else.
      if (rng() % 8 == 0) pos = rng() % (text.size() + 1);
      pos = std::min(pos, text.size());
      size_t removed = pos == text.size() ? 0 : rng() % std::min<size_t>(3, text.size() - pos + 1);
      std::string inserted = rng() % 3 == 0 ? "" : piece();
      text.replace(pos, removed, inserted);
      w.edited(text, pos, removed, inserted.size());
      std::vector<WrappedText::TextRow> fresh = fullLayout(text, columns, tabStop);
      ASSERT_EQ(w.rows(), fresh) << "round " << round << " edit " << edit;
      for (size_t at : {size_t{0}, pos, text.size()}) {
        auto it = std::upper_bound(fresh.begin(), fresh.end(), at,
                                   [](size_t o, const WrappedText::TextRow& r) { return o < r.begin; });
        ASSERT_EQ(w.rowOf(at), static_cast<int>(it - fresh.begin()) - 1) << at;
      }
      pos += inserted.size();
    }
  }
}

}  // namespace
}  // namespace daylo::tk
