#include "month/month_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "month/month_fixture.h"

namespace daylo::test {
namespace {

using namespace std::chrono;
namespace colors = tk::colors;
namespace keys = tk::keys;

// Background of a visible day cell that is not selected; it is also the background behind the
// title. White below marks the selected cell in keyboard mode, so with a mouse the visible cells
// are expected to be grey throughout.
constexpr tk::Color kGrey = colors::LightGrey;
constexpr tk::Color kWhite = colors::White;

// A day clearly outside every month the tests show, so that no cell is today.
constexpr year_month_day kElsewhere = 2040y / June / 15d;

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Line 1 of an ordinary day cell: the last digit in column 5.
std::string dayNumber(int d) { return (d < 10 ? "    " : "   ") + std::to_string(d); }

// ---------------------------------------------------------------------------
// The window: title, header, frame, cells and buttons.

TEST(MonthScreen, TitleOfEveryMonthIsCentredOverTheFrame) {
  // The expected first column is half of what the title leaves free of the 72 frame columns, with
  // halves going to the even number. A title of 13 characters leaves 59, so 29.5 becomes 30; one
  // of 11 leaves 61, so 30.5 becomes 30 as well; May with 9 leaves 63, so 31.5 becomes 32. Plain
  // rounding up would put March, April and September one column too far right.
  struct Case {
    int month;
    const char* title;
    int first, last;
  };
  const Case cases[] = {
      {1, "January  2001", 30, 42},   {2, "February  2001", 29, 42}, {3, "March  2001", 30, 40},
      {4, "April  2001", 30, 40},     {5, "May  2001", 32, 40},      {6, "June  2001", 31, 40},
      {7, "July  2001", 31, 40},      {8, "August  2001", 30, 41},   {9, "September  2001", 28, 42},
      {10, "October  2001", 30, 42},  {11, "November  2001", 29, 42}, {12, "December  2001", 29, 42},
  };
  MonthFixture f(kElsewhere);
  for (const Case& c : cases) {
    f.showMonth(2001, c.month);
    // Checks the table against itself first, so that a mistyped column in a row stops the test
    // here and is not taken for a drawing error.
    ASSERT_EQ(static_cast<int>(std::string(c.title).size()), c.last - c.first + 1) << c.title;
    EXPECT_EQ(f.title(), blanks(c.first) + c.title + blanks(79 - c.last)) << c.title;
    for (int x = c.first; x <= c.last; ++x) {
      EXPECT_EQ(f.h.cell(x, 0).bg, kGrey) << c.title << " column " << x;
      // The background must be right under blanks too, but the two blanks between month and year
      // have no visible foreground, so their colour is left open.
      if (f.h.cell(x, 0).ch != U' ') {
        EXPECT_EQ(f.h.cell(x, 0).fg, colors::Black) << c.title;
      }
    }
  }
}

TEST(MonthScreen, AShorterTitleLeavesNoTraceOfALongerOne) {
  MonthFixture f(kElsewhere);
  // September starts in column 28 and May in column 32, so the longer title has to go first:
  // drawing only the new text would leave "Sept" standing to the left of May. The trailing blanks
  // in the expected row cover the right side in the same way.
  f.showMonth(2024, 9);
  EXPECT_EQ(f.title(), blanks(28) + "September  2024" + blanks(37));
  f.showMonth(2024, 5);
  EXPECT_EQ(f.title(), blanks(32) + "May  2024" + blanks(39));
}

TEST(MonthScreen, WeekdayHeaderStandsOverTheCellColumns) {
  MonthFixture f(kElsewhere);
  const std::string header = "      Sun      Mon       Tue       Wed       Thur      Fri       Sat";
  // Guards the literal, whose runs of blanks are easy to miscount: 68 columns plus the 12 blanks
  // below make the 80 columns of the row.
  ASSERT_EQ(header.size(), 68u);
  EXPECT_EQ(f.h.row(1), header + blanks(12));
  // Each name inside the ten columns of its cell column.
  const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thur", "Fri", "Sat"};
  const int starts[] = {6, 15, 25, 35, 45, 55, 65};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(f.h.row(1).find(names[k]), static_cast<size_t>(starts[k])) << names[k];
    // Cell column k covers the screen columns 2 + 10k to 11 + 10k. For Saturday, k is 6 and the
    // range 62 to 71, so "Sat" in columns 65 to 67 lies inside.
    int first = 2 + 10 * k;
    EXPECT_GE(starts[k], first) << names[k];
    EXPECT_LE(starts[k] + static_cast<int>(std::string(names[k]).size()) - 1, first + 9) << names[k];
  }
  // The header stays as it is when months change.
  f.showMonth(1999, 12);
  EXPECT_EQ(f.h.row(1), header + blanks(12));
}

TEST(MonthScreen, FrameSurroundsTheGridAndCoversTheSeventhColumnsLastColumn) {
  // 13 July 1996 is a Saturday (cell 14): its note is wider than the cell.
  MonthFixture f(kElsewhere, false, calDat({record(1996, 7, 13, '*', std::string(60, 'w'))}));
  f.showMonth(1996, 7);
  // The line character takes several bytes in UTF-8, so the fill constructor of std::string cannot
  // repeat it and a loop does. 70 of them plus the two corners make the 72 columns of the frame.
  EXPECT_EQ(f.h.text(0, 2, 72), "┌" + [] {
    std::string s;
    for (int i = 0; i < 70; ++i) s += "─";
    return s;
  }() + "┐");
  // Rows 3 to 22 are the five cell rows of four lines each. The right side is in column 71, which
  // is also the tenth column of the Saturday cells, so both character and colour are checked there
  // to see that the frame lies on top.
  for (int y = 3; y <= 22; ++y) {
    EXPECT_EQ(f.h.text(0, y, 1), "│") << y;
    EXPECT_EQ(f.h.text(71, y, 1), "│") << y;
    EXPECT_EQ(f.h.cell(71, y).fg, colors::LightBlue) << y;
  }
  EXPECT_EQ(f.h.text(0, 23, 1), "└");
  // Cell 14 starts at column 62, and row 8 is its second line, where the note begins. Of the 60
  // letters, nine show in columns 62 to 70, and column 71 belongs to the frame.
  EXPECT_EQ(f.h.text(62, 8, 10), "wwwwwwwww│");
}

TEST(MonthScreen, ButtonsWithTheirCaptionsPlacesAndTabIndexes) {
  // The number n is part of the control's name and says nothing about its place: Command4 is the
  // topmost button. The tab indexes run in the order of the numbers instead, from 2 for Command1
  // to 8 for Command7, which is the order TheGridIsOneTabStop walks.
  struct Case {
    int n;
    const char* caption;
    const char* shown;
    int top, tabIndex;
  };
  const Case cases[] = {
      {4, "&Next", "Next", 2, 5}, {5, "&Back", "Back", 5, 6},   {3, "&Year", "Year", 8, 4},
      {2, "&Print", "Print", 12, 3}, {7, "&Shell", "Shell", 15, 8}, {6, "&Help", "Help", 18, 7},
      {1, "&Quit", "Quit", 21, 2},
  };
  MonthFixture f(kElsewhere);
  for (const Case& c : cases) {
    tk::CommandButton& b = f.view.button(c.n);
    EXPECT_EQ(b.name(), "Command" + std::to_string(c.n));
    EXPECT_EQ(b.caption(), c.caption) << c.n;
    // The ampersand stands before the first letter in each of these captions, so the access key
    // has to be the first letter of the shown text.
    EXPECT_EQ(b.accessKey(), c.shown[0]) << c.caption;
    EXPECT_EQ(b.screenRect(), (tk::Rect{72, c.top, 7, 3})) << c.caption;
    EXPECT_EQ(b.tabIndex, c.tabIndex) << c.caption;
    // A button is three rows high and its caption is in the middle one, hence top + 1. The
    // ampersand only marks the access key and must not reach the screen.
    std::string row = f.h.text(72, c.top + 1, 7);
    EXPECT_NE(row.find(c.shown), std::string::npos) << c.caption << ": [" << row << "]";
    EXPECT_EQ(row.find('&'), std::string::npos) << c.caption;
  }
}

TEST(MonthScreen, FortyTwoCellsInTheirGridOnlyThirtyFiveEverShown) {
  MonthFixture f(kElsewhere);
  for (int i = 1; i <= 42; ++i) {
    tk::PictureBox& c = f.view.cell(i);
    EXPECT_EQ(c.index(), i);
    EXPECT_EQ(c.screenRect(), (tk::Rect{cellX(i), cellY(i), 10, 4})) << i;
  }
  // Months of every length and first weekday, six-week ones among them.
  for (int y : {1996, 2025}) {
    // A day that would fall in cell 36 or later is shown seven cells earlier, in a cell shared
    // with the day a week before. March 2025 starts in cell 7, so its 30th would be in cell 36 and
    // goes to 29, and its 31st goes from 37 to 30. That is why the last seven cells stay hidden in
    // the longest months too.
    for (int m = 1; m <= 12; ++m) {
      f.showMonth(y, m);
      for (int i = 36; i <= 42; ++i) EXPECT_FALSE(f.view.cell(i).visible()) << y << "-" << m << " " << i;
    }
  }
}

// Esc on a cell or a button, or "&Quit", ends the program with CAL.DAT written
// when the notes changed (the notepad's OK, here stored headlessly).
TEST(MonthScreen, QuitAndEscEndTheProgramAndWriteTheNotes) {
  const std::string bytes = calDat({record(1996, 7, 4, '@', "Picnic"), record(2001, 3, 9, '*', "Dentist")});
  struct Case {
    const char* name;
    bool mouse;
    std::function<void(MonthFixture&)> act;
  };
  const Case cases[] = {
      {"Esc on the selected cell", false, [](MonthFixture& f) { f.h.key(keys::Esc); }},
      {"Esc on a cell, mouse", true, [](MonthFixture& f) { f.h.key(keys::Esc); }},
      {"Esc on Next", false,
       [](MonthFixture& f) {
         f.view.button(4).setFocus();
         f.h.key(keys::Esc);
       }},
      {"Esc on Shell", true,
       [](MonthFixture& f) {
         f.view.button(7).setFocus();
         f.h.key(keys::Esc);
       }},
      {"Quit clicked", true, [](MonthFixture& f) { f.h.click(74, 22); }},
      {"Enter on Quit", false,
       [](MonthFixture& f) {
         f.h.key(keys::Tab);  // Quit is the stop after the grid
         f.h.key(keys::Enter);
       }},
      {"Alt+Q", false, [](MonthFixture& f) { f.h.key('Q', tk::shift::Alt); }},
  };
  const std::string added = record(2001, 3, 10, '*', "Plumber");
  for (const Case& c : cases) {
    MonthFixture f(2001y / March / 9d, c.mouse, bytes);
    // The store makes the table differ from the bytes it was loaded from, and the removal after it
    // takes away any file on disk. What is read back at the end can therefore only have been
    // written by the action that quits. Swapping the two steps would weaken that proof.
    f.state.notes.store(*core::dateFromParts(2001, 3, 10), '*', "Plumber", f.state.notesPath);
    std::filesystem::remove(f.dir.path + "/CAL.DAT");
    c.act(f);
    EXPECT_TRUE(f.h.app.quitting()) << c.name;
    // The new record is expected after the loaded ones and closed by the record end mark, so the
    // save must keep the order of the table and the bytes of the untouched records.
    EXPECT_EQ(readFile(f.dir.path + "/CAL.DAT"), bytes + added + core::kRecordEnd) << c.name;
    EXPECT_TRUE(f.h.backend.messages().empty()) << c.name;
  }
}

// A paste is text, not keys: a TAB and a line break in it neither move the focus
// to Quit nor press it, since the grid takes no text. Typed, the same bytes do.
TEST(MonthScreen, APasteOfTabsAndLineBreaksChangesNothing) {
  const std::string bytes = calDat({record(2001, 3, 9, '*', "Dentist")});
  for (bool mouse : {false, true}) {
    MonthFixture f(2001y / March / 9d, mouse, bytes);
    std::filesystem::remove(f.dir.path + "/CAL.DAT");
    // Taken before the paste, since the later checks are about nothing having moved: neither the
    // focus, nor the month, nor a single character or colour.
    const tk::Screen before = f.h.screen();
    tk::Control* focused = f.h.app.focusedControl();
    f.h.paste("a\tb\n");
    // The escape sequence in the middle is what a terminal sends for PgDn. Read as a key it would
    // turn the page to April, and the carriage return at the end would press whatever has the
    // focus.
    f.h.paste("\t\t\r\n \x1b[6~\r");
    EXPECT_FALSE(f.h.app.quitting()) << mouse;
    EXPECT_EQ(f.h.app.focusedControl(), focused) << mouse;
    EXPECT_TRUE(f.h.screen() == before) << mouse;
    EXPECT_FALSE(std::filesystem::exists(f.dir.path + "/CAL.DAT")) << mouse;
    // Typed, the same bytes are keys: Tab goes to Quit, Enter presses it.
    f.h.type("\t\r");
    EXPECT_TRUE(f.h.app.quitting()) << mouse;
    // Nothing changed, so the quit writes nothing.
    EXPECT_FALSE(std::filesystem::exists(f.dir.path + "/CAL.DAT")) << mouse;
  }
}

// Bytes above 0x7F that are no UTF-8 are no keys: not Esc (0x9B), not Alt+Q, Alt+N or
// Alt+S (0xF1, 0xEE, 0xF3), not an arrow (0x8F, then "A").
TEST(MonthScreen, StrayHighBytesAreNoCommands) {
  for (bool mouse : {false, true}) {
    // Several of these bytes are a plain key with the top bit set: 0x71, the letter q, plus 0x80
    // is 0xF1, and Esc, 0x1B, becomes 0x9B. The literal for 0x8F is split before the A because a
    // hex escape takes as many hex digits as follow, and A is one.
    for (std::string bytes : {"\x9b", "\x8f" "A", "\xe3", "\xef", "\xec", "\xf3", "\xf1", "\xee",
                              "\xe3\xef\xec\xf3\x9b"}) {
      MonthFixture f(2001y / March / 9d, mouse, {});
      const tk::Screen before = f.h.screen();
      tk::Control* focused = f.h.app.focusedControl();
      // Bytes such as 0xE3 or 0xF3 open a UTF-8 sequence of three or four bytes. The letter cannot
      // continue one, so the input code has to settle the unfinished sequence here and cannot just
      // hold it back.
      f.h.type(bytes + "a");  // a letter after them, which does nothing here
      EXPECT_FALSE(f.h.app.quitting()) << mouse << test::hexBytes(bytes);
      EXPECT_EQ(f.h.app.focusedControl(), focused) << test::hexBytes(bytes);
      EXPECT_TRUE(f.h.screen() == before) << mouse << test::hexBytes(bytes);
    }
  }
}

// A run that changed nothing writes nothing at quit: what another program wrote
// meanwhile stays, and so do the bytes of a damaged file that the loader passed over.
TEST(MonthScreen, QuitWithoutAChangeWritesNothing) {
  // A record of key and flag alone, and a piece after the last 0xEE: both would
  // be dropped by a save.
  const std::string damaged =
      calDat({record(1996, 7, 4, '@', "Picnic"), record(2001, 3, 9, '*', "")}) + "35250 cut off";
  const std::string elsewhere = calDat({record(2001, 3, 9, '*', "Written by another program")});
  struct Case {
    const char* name;
    std::function<void(MonthFixture&)> meanwhile;
    std::optional<std::string> after;  // the file after quitting; nullopt: no file
  } cases[] = {
      {"damaged file", [](MonthFixture&) {}, damaged},
      {"deleted meanwhile", [](MonthFixture& f) { std::filesystem::remove(f.state.notesPath); }, std::nullopt},
      {"written meanwhile", [&](MonthFixture& f) { writeFile(f.state.notesPath, elsewhere); }, elsewhere},
      {"stores that change no byte",
       [](MonthFixture& f) {
         // Three stores that leave the table as it was: the same flag and text for a day that has
         // them, once with an empty text and once with a word, and an empty text for a day without
         // a note. If one of them counted as a change, the quit would rewrite the file and drop
         // its damaged parts.
         f.state.notes.store(*core::dateFromParts(2001, 3, 9), '*', "", f.state.notesPath);
         f.state.notes.store(*core::dateFromParts(1996, 7, 4), '@', "Picnic", f.state.notesPath);
         f.state.notes.store(*core::dateFromParts(1996, 7, 5), '@', "", f.state.notesPath);
       },
       damaged},
  };
  for (const Case& c : cases) {
    MonthFixture f(2001y / March / 9d, false, damaged);
    c.meanwhile(f);
    // A change of month comes first so that the run does something before it ends; moving about
    // the calendar must not count as a change of the notes.
    f.h.key(keys::PgDn);
    f.h.key(keys::Esc);
    EXPECT_TRUE(f.h.app.quitting()) << c.name;
    EXPECT_TRUE(f.h.backend.messages().empty()) << c.name;
    // Existence is compared on its own, because the next line gives an empty string on both sides
    // when no file is expected and would then pass whatever is on disk.
    EXPECT_EQ(std::filesystem::exists(f.state.notesPath), c.after.has_value()) << c.name;
    EXPECT_EQ(c.after ? readFile(f.state.notesPath) : "", c.after.value_or("")) << c.name;
  }
}

TEST(MonthScreen, QuitReportsAFailedSaveAndStillEnds) {
  MonthFixture f(2001y / March / 9d, false, std::nullopt, "/nonexistent-daylo-dir/daylo");
  // Without this store there would be nothing to save, the quit would write nothing and the bad
  // path would go unnoticed.
  f.state.notes.store(*core::dateFromParts(2001, 3, 10), '*', "Plumber", f.state.notesPath);
  std::string boxText;
  // The message box runs while the key call below is still in progress, so the test can reach it
  // only through this idle hook. As long as the month form is on top there is no box yet and the
  // hook does nothing. Otherwise it collects the 25 screen rows and pushes Enter, which answers
  // the box and lets the quit go on.
  f.h.backend.onIdle = [&] {
    if (f.h.app.topForm() == &f.view.form()) return;
    const tk::Screen& s = f.h.app.compose();
    for (int y = 0; y < 25; ++y) boxText += rowText(s, y) + "\n";
    f.h.backend.pushKey(keys::Enter, 0, "\r");
  };
  f.h.key(keys::Esc);
  EXPECT_TRUE(f.h.app.quitting());
  ASSERT_EQ(f.h.backend.messages().size(), 1u);
  EXPECT_EQ(f.h.backend.messages()[0], "Path not found");
  EXPECT_NE(boxText.find("Path not found"), std::string::npos) << boxText;
}

// ---------------------------------------------------------------------------
// Drawing a month: every visible cell's lines and colours.

using CellPicture = std::vector<CellLine>;

// Expected picture of one month. The range of visible cells follows from the weekday of the 1st
// and the length: March 2025 starts in cell 7, and 31 days would end in 37, so the range is cut at
// 35. Cells missing from the map are expected to hold a black day number and nothing else, which
// means that a shared cell must be in the map.
struct MonthCase {
  const char* name;
  int year, month;
  int firstCell, lastCell;             // the visible day cells
  std::map<int, CellPicture> special;  // cells that are not a plain black day number
};

// A cell whose lines all have one colour: its number line first.
CellPicture labelled(int day, tk::Color numberFg, std::vector<std::string> lines, tk::Color fg) {
  // With no further lines the picture is the number alone, which is how a day with a hidden note
  // is expected: its number is coloured but no words follow.
  CellPicture p{line(dayNumber(day), numberFg)};
  for (auto& l : lines) p.push_back(line(l, fg));
  return p;
}

// Expects the month to be on the screen already; it only reads. A whiteCell of 0 means that no
// cell is white, since cell numbers start at 1. Cells outside the range are covered by the
// comparison of the visible ones, and their contents are not looked at.
void expectMonth(MonthFixture& f, const MonthCase& c, int whiteCell) {
  SCOPED_TRACE(c.name);
  std::vector<int> visible;
  for (int i = c.firstCell; i <= c.lastCell; ++i) visible.push_back(i);
  EXPECT_EQ(f.visibleCells(), visible);
  for (int i = c.firstCell; i <= c.lastCell; ++i) {
    auto it = c.special.find(i);
    // A plain cell's day follows from its distance to the first cell: in March 2025, which starts
    // in cell 7, cell 18 holds day 18 - 7 + 1 = 12.
    CellPicture want = it != c.special.end() ? it->second
                                             : CellPicture{line(dayNumber(i - c.firstCell + 1), 0)};
    CellPicture got = f.cellLines(i);
    EXPECT_EQ(got, want) << "cell " << i << "\nwant:" << show(want) << "\ngot:" << show(got);
    EXPECT_EQ(f.cellBackground(i), i == whiteCell ? kWhite : kGrey) << "cell " << i;
  }
}

// Shared-cell first line " 23/30": its colours given for the earlier day, the
// slash and the later day.
CellLine shared(int earlier, int later, char earlierFg, char laterFg) {
  // One colour character stands for each column of the text, with a dot for the leading blank. For
  // 23 and 30 with '0' and 'B' the colours are ".000BB": two for 23, one for the slash, two for
  // 30. The later number thus starts at index 4, which other tests rely on when they replace or
  // compare it.
  std::string text = " " + std::to_string(earlier) + "/" + std::to_string(later);
  return {text, std::string(".") + earlierFg + earlierFg + "0" + laterFg + laterFg};
}

const std::vector<MonthCase>& edgeMonths() {
  // Built at the first call and kept for the whole run, so the returned reference stays valid.
  // Between them the rows cover the first weekday at both ends of the week, the lengths 28 to 31,
  // one or two shared cells, and labels of the later day under a shared cell.
  static const std::vector<MonthCase> cases = {
      {"February 2015: starts on Sunday, 28 days",
       2015, 2, 1, 28,
       {{2, labelled(2, 9, {"Groundhog", "Day"}, 9)},
        {12, labelled(12, 9, {"Lincoln's", "Birthday"}, 9)},
        {14, labelled(14, 9, {"St.", "Valentine", "Day"}, 9)},
        {16, labelled(16, 9, {"President'", "Day"}, 9)},  // cut by the cell's edge
        {22, labelled(22, 9, {"Washing-", "ton's", "Birthday"}, 9)}}},
      {"March 2025: starts on Saturday, two shared cells",
       2025, 3, 7, 35,
       {{15, labelled(9, 9, {"Start", "Daylight", "Savings"}, 9)},
        {23, labelled(17, 9, {"St.", "Patrick's", "Day"}, 9)},
        {29, {shared(23, 30, '0', '0')}},
        {30, {shared(24, 31, '0', '0')}}}},
      {"August 2025: starts on Friday, 24/31", 2025, 8, 6, 35, {{29, {shared(24, 31, '0', '0')}}}},
      {"June 2024: starts on Saturday, 30 days, 23/30",
       2024, 6, 7, 35,
       {{20, labelled(14, 9, {"Flag Day"}, 9)},
        {22, labelled(16, 9, {"Father's", "Day"}, 9)},
        {29, {shared(23, 30, '0', '0')}}}},
      {"November 2024: fills cells 6-35 exactly",
       2024, 11, 6, 35,
       {{6, labelled(1, 9, {"All", "Saint's", "Day"}, 9)},
        {8, labelled(3, 9, {"Begin", "Standard", "Time"}, 9)},
        {16, labelled(11, 9, {"Veterans'", "Day"}, 9)},
        {33, labelled(28, 9, {"Thanks-", "giving"}, 9)}}},
      {"October 2022: daylight saving ends in November, Halloween under 24/31",
       2022, 10, 7, 35,
       {{16, labelled(10, 9, {"Columbus", "Day"}, 9)},
        {29, {shared(23, 30, '0', '0')}},
        {30, {shared(24, 31, '0', '9'), line("Halloween", 9)}}}},
      {"October 2005: Begin Standard Time under 23/30",
       2005, 10, 7, 35,
       {{16, labelled(10, 9, {"Columbus", "Day"}, 9)},
        {29, {shared(23, 30, '0', '9'), line("Begin", 9), line("Standard", 9), line("Time", 9)}},
        {30, {shared(24, 31, '0', '9'), line("Halloween", 9)}}}},
      {"April 2000: Easter on the earlier day of 23/30, its label not printed",
       2000, 4, 7, 35,
       {{7, labelled(1, 9, {"April", "Fool's", "Day"}, 9)},
        {8, labelled(2, 9, {"Start", "Daylight", "Savings"}, 9)},
        {29, {shared(23, 30, '9', '0')}}}},
      {"February 2000: leap year, 29 days",
       2000, 2, 3, 31,
       {{4, labelled(2, 9, {"Groundhog", "Day"}, 9)},
        {14, labelled(12, 9, {"Lincoln's", "Birthday"}, 9)},
        {16, labelled(14, 9, {"St.", "Valentine", "Day"}, 9)},
        {23, labelled(21, 9, {"President'", "Day"}, 9)},
        {24, labelled(22, 9, {"Washing-", "ton's", "Birthday"}, 9)}}},
      {"February 1900: no leap day",
       1900, 2, 5, 32,
       {{6, labelled(2, 9, {"Groundhog", "Day"}, 9)},
        {16, labelled(12, 9, {"Lincoln's", "Birthday"}, 9)},
        {18, labelled(14, 9, {"St.", "Valentine", "Day"}, 9)},
        {23, labelled(19, 9, {"President'", "Day"}, 9)},
        {26, labelled(22, 9, {"Washing-", "ton's", "Birthday"}, 9)}}},
      {"January 1996: Martin Luther King Day has more lines than the cell",
       1996, 1, 2, 32,
       {{2, labelled(1, 9, {"New", "Year's", "Day"}, 9)},
        {7, labelled(6, 9, {"Epiphany"}, 9)},
        {16, labelled(15, 9, {"Martin", "Luther", "King"}, 9)}}},
  };
  return cases;
}

TEST(MonthGrid, EdgeMonthsCellByCell) {
  for (bool mouse : {false, true}) {
    // One fixture goes through the whole table, so each month is drawn over the one before it. A
    // label, colour or shared number left behind by the previous month shows up as a difference in
    // a cell that should be plain.
    MonthFixture f(kElsewhere, mouse);
    for (const MonthCase& c : edgeMonths()) {
      f.showMonth(c.year, c.month);
      // Without a mouse the selection is on cell 18 after a change of month.
      expectMonth(f, c, mouse ? 0 : 18);
      if (!mouse) {
        EXPECT_EQ(f.focusedCell(), 18) << c.name;
      }
    }
  }
}

TEST(MonthGrid, CellOfEachDay) {
  // The expected cell is 0 for a day the month does not have, such as 0, 32 or 29 February 2015.
  // For the others it is the first day's cell plus day - 1, less 7 if that is beyond 35: 31 August
  // 2025 gives 6 + 30 = 36 and so 29, while the 30th stays in 35.
  struct Case {
    int year, month, day, cell;
  };
  const Case cases[] = {
      {2025, 3, 1, 7},   {2025, 3, 29, 35}, {2025, 3, 30, 29}, {2025, 3, 31, 30}, {2025, 3, 0, 0},
      {2025, 3, 32, 0},  {2015, 2, 1, 1},   {2015, 2, 28, 28}, {2015, 2, 29, 0},  {2000, 2, 29, 31},
      {2025, 8, 31, 29}, {2025, 8, 30, 35}, {2024, 11, 30, 35}, {2024, 6, 30, 29}, {2024, 6, 31, 0},
  };
  MonthFixture f(kElsewhere);
  for (const Case& c : cases) {
    f.showMonth(c.year, c.month);
    EXPECT_EQ(f.view.cellOfDay(c.day), c.cell) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(MonthGrid, DayNineAndDayTenEndInColumnFive) {
  MonthFixture f(kElsewhere);
  f.showMonth(2025, 1);  // 9 January in cell 12, 10 January in cell 13
  EXPECT_EQ(f.h.text(cellX(12), cellY(12), 10), "    9     ");
  EXPECT_EQ(f.h.text(cellX(13), cellY(13), 10), "   10     ");
}

// The note fixture: July 1996 starts on Monday (cell 2).
const std::vector<std::string>& noteRecords() {
  // The flag sets two things at once: '*' is a shown note for one date, '@' a shown yearly one, a
  // blank a hidden one for one date and '^' a hidden yearly one. The order of records of the same
  // day matters as well. On an ordinary day the last one decides, so 15 July shows no words and 16
  // July shows "last wins".
  static const std::vector<std::string> r = {
      record(1996, 7, 4, '@', "Picnic"),                        // yearly, on a holiday
      record(1996, 7, 9, '*', "Dentist at nine sharp today"),   // once, five words
      record(1996, 7, 10, ' ', "hidden once"),                  // once, not shown
      record(1990, 7, 11, '^', "hidden yearly"),                // yearly from another year
      record(1996, 7, 15, '*', "first shown note"),             // shown, then a hidden one
      record(1996, 7, 15, ' ', "second hidden"),
      record(1996, 7, 16, ' ', "hidden first"),                 // hidden, then a shown one
      record(1996, 7, 16, '*', "last wins"),
      record(1996, 7, 18, '*', "two\r\nlines here"),            // a line break in a word
      record(1996, 7, 13, '*', std::string(60, 'x')),           // no blank: one line
      record(1996, 7, 20, '*', " lead blank"),                  // starts with a blank
      record(1995, 7, 25, '*', "Not this year"),                // once, in 1995
      record(1996, 8, 1, '*', "August"),                        // another month
      record(2025, 3, 23, '*', "Spring fair today"),            // earlier day of 23/30
      record(2025, 3, 30, '*', "Later day note"),               // later day: light cyan, no words
      record(2025, 3, 24, '^', "quiet"),                        // earlier day of 24/31, hidden
      record(2005, 10, 23, '*', "Under the label"),             // words after a 3-line label
  };
  return r;
}

TEST(MonthGrid, NotesFromTheTable) {
  const std::vector<MonthCase> cases = {
      {"July 1996", 1996, 7, 2, 32,
       {{5, {line(dayNumber(4), 11), line("Picnic", 8), line("Independ-", 8), line("ence Day", 8)}},
        {10, labelled(9, 11, {"Dentist", "at", "nine"}, 8)},
        {11, labelled(10, 11, {}, 8)},
        {12, labelled(11, 11, {}, 8)},
        {14, labelled(13, 11, {"xxxxxxxxx"}, 8)},  // Saturday: nine columns show
        {16, labelled(15, 11, {"first", "shown", "note"}, 8)},  // every shown note of the day counts
        {17, labelled(16, 11, {"last", "wins"}, 8)},
        {19, labelled(18, 11, {"two", "lines", "here"}, 8)},
        {21, labelled(20, 11, {"", "lead", "blank"}, 8)}}},
      {"July 1997: the yearly notes only", 1997, 7, 3, 33,
       {{6, {line(dayNumber(4), 11), line("Picnic", 8), line("Independ-", 8), line("ence Day", 8)}},
        {13, labelled(11, 11, {}, 8)}}},
      {"July 1995: the once-only note of 1995 and the yearly ones", 1995, 7, 7, 35,
       {{10, {line(dayNumber(4), 11), line("Picnic", 8), line("Independ-", 8), line("ence Day", 8)}},
        {17, labelled(11, 11, {}, 8)},
        {31, labelled(25, 11, {"Not", "this", "year"}, 8)},
        {29, {shared(23, 30, '0', '0')}},
        {30, {shared(24, 31, '0', '0')}}}},
      {"March 2025: notes on the days of shared cells", 2025, 3, 7, 35,
       {{15, labelled(9, 9, {"Start", "Daylight", "Savings"}, 9)},
        {23, labelled(17, 9, {"St.", "Patrick's", "Day"}, 9)},
        {29, {shared(23, 30, 'B', 'B'), line("Spring", 8), line("fair", 8), line("today", 8)}},
        {30, {shared(24, 31, 'B', '0')}}}},
      {"October 2005: the later day's label comes before the words", 2005, 10, 7, 35,
       {{16, labelled(10, 9, {"Columbus", "Day"}, 9)},
        {29, {shared(23, 30, 'B', '9'), line("Begin", 9), line("Standard", 9), line("Time", 9)}},
        {30, {shared(24, 31, '0', '9'), line("Halloween", 9)}}}},
  };
  for (bool mouse : {false, true}) {
    MonthFixture f(kElsewhere, mouse, calDat(noteRecords()));
    ASSERT_EQ(f.state.notes.count(), static_cast<int>(noteRecords().size()));
    for (const MonthCase& c : cases) {
      f.showMonth(c.year, c.month);
      expectMonth(f, c, mouse ? 0 : 18);
    }
  }
}

TEST(MonthGrid, NoteLoadedAfterStartUpShowsAtTheNextDrawing) {
  MonthFixture f(kElsewhere);
  f.showMonth(1996, 7);
  EXPECT_EQ(f.cellLines(10), (CellPicture{line(dayNumber(9), 0)}));
  f.state.notes.parse(calDat({record(1996, 7, 9, '@', "Dentist at nine")}));
  // The parse changes the table behind the view's back, and this call is what brings the new note
  // to the screen.
  f.view.drawMonth();
  f.h.app.compose();
  EXPECT_EQ(f.cellLines(10), labelled(9, 11, {"Dentist", "at", "nine"}, 8));
}

// The word rule on its own: the cut after the 49th character is out of sight in
// a ten-column cell.
TEST(MonthGrid, WordRule) {
  const std::string sixty(60, 'a');
  // At most three words come back, split at single blanks, so a leading, doubled or trailing blank
  // gives an empty word that keeps its place. A line break does not split a word here; the drawing
  // breaks the line there later, which turns "two\r\nlines here" into three cell lines.
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  // The limit counts from the start of the text, not of the word. After "ab " the long word starts
  // at position 4 and is cut after 49, which leaves 46 letters. Positions 51 and beyond yield an
  // empty word, while the "b" at position 50 is still delivered.
  const Case cases[] = {
      {"one", {"one"}},
      {"one two three four five", {"one", "two", "three"}},
      {" lead", {"", "lead"}},
      {"a  b", {"a", "", "b"}},
      {"end ", {"end", ""}},
      {"", {""}},
      {sixty, {std::string(49, 'a')}},
      {"ab " + sixty, {"ab", std::string(46, 'a')}},  // cut after the text's 49th character
      {std::string(48, 'a') + " b c", {std::string(48, 'a'), "b", ""}},  // "c" starts at 52
      {std::string(49, 'a') + " " + sixty, {std::string(49, 'a'), ""}},  // starts at 51
      {"line\r\nbreak kept", {"line\r\nbreak", "kept"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (std::string_view w : month::noteWords(c.text)) got.emplace_back(w);
    EXPECT_EQ(got, c.words) << "[" << c.text << "]";
  }
  // A character of several bytes is never cut in two.
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "\xC3\xA9";
  auto words = month::noteWords(accents);
  ASSERT_EQ(words.size(), 1u);
  // Each character of this text is two bytes long, so an odd size would mean a cut through the
  // middle of one. The exact length is left open; the next lines only ask for a non-empty
  // beginning of the text.
  EXPECT_EQ(words[0].size() % 2, 0u);
  EXPECT_EQ(accents.compare(0, words[0].size(), words[0]), 0);
  EXPECT_GT(words[0].size(), 0u);
}

// ---------------------------------------------------------------------------
// Today.

TEST(MonthGrid, TodayInOrdinaryAndSharedCells) {
  struct Case {
    const char* name;
    year_month_day today;
    int cell;
    CellPicture want;
  };
  // Today follows rules of its own. On an ordinary cell everything is in colour 12, the holiday
  // label comes before the note's words, the reverse of other days, and the words are those of the
  // last shown note even if a hidden one follows, as on 15 July. In a shared cell only today's
  // number changes colour, and the lines under it stay as on any other day.
  const Case cases[] = {
      {"4 July 1996: number, label, then the note's words", 1996y / July / 4d, 5,
       {line(dayNumber(4), 12), line("Independ-", 12), line("ence Day", 12), line("Picnic", 12)}},
      {"9 July 1996: a shown note", 1996y / July / 9d, 10, labelled(9, 12, {"Dentist", "at", "nine"}, 12)},
      {"10 July 1996: a hidden note", 1996y / July / 10d, 11, labelled(10, 12, {}, 12)},
      {"12 July 1996: no note, no holiday", 1996y / July / 12d, 13, labelled(12, 12, {}, 12)},
      {"15 July 1996: the words of the last shown note", 1996y / July / 15d, 16,
       labelled(15, 12, {"first", "shown", "note"}, 12)},
      {"16 July 1996: hidden, then shown", 1996y / July / 16d, 17, labelled(16, 12, {"last", "wins"}, 12)},
      {"20 July 1996: an empty first word prints no words", 1996y / July / 20d, 21, labelled(20, 12, {}, 12)},
      {"23 March 2025: the earlier day of a shared cell", 2025y / March / 23d, 29,
       {shared(23, 30, 'C', 'B'), line("Spring", 8), line("fair", 8), line("today", 8)}},
      {"30 March 2025: the later day of a shared cell", 2025y / March / 30d, 29,
       {shared(23, 30, 'B', 'C'), line("Spring", 8), line("fair", 8), line("today", 8)}},
      {"31 October 2022: the later day, Halloween kept", 2022y / October / 31d, 30,
       {shared(24, 31, '0', 'C'), line("Halloween", 9)}},
      {"30 October 2005: Begin Standard Time kept", 2005y / October / 30d, 29,
       {shared(23, 30, 'B', 'C'), line("Begin", 9), line("Standard", 9), line("Time", 9)}},
      {"1 March 2025: day 1 in the Saturday column", 2025y / March / 1d, 7, labelled(1, 12, {}, 12)},
  };
  for (bool mouse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", mouse" : ", keyboard"));
      MonthFixture f(c.today, mouse, calDat(noteRecords()));
      CellPicture got = f.cellLines(c.cell);
      // Without a mouse, today as the later day of a shared cell is the selection's
      // chosen day there: its number white on black.
      CellPicture want = c.want;
      // The slash is looked for first, as only the six-column line of a shared cell has the later
      // number at index 4. For 30 March 2025 the colours are ".BB0CC", whose tail is "CC", and in
      // keyboard mode they become ".BB0FF". The 23rd as today gives ".CC0BB" and is left alone.
      bool later = want.front().text.find('/') != std::string::npos &&
                   want.front().fg.substr(4) == "CC";
      if (later && !mouse) want.front().fg.replace(4, 2, "FF");
      EXPECT_EQ(f.reversedColumns(c.cell), later && !mouse ? "    xx" : "");
      EXPECT_EQ(got, want) << "want:" << show(want) << "\ngot:" << show(got);
      EXPECT_EQ(f.focusedCell(), c.cell);
      EXPECT_EQ(f.cellBackground(c.cell), mouse ? kGrey : kWhite);
      EXPECT_EQ(f.whiteCells(), mouse ? std::vector<int>{} : std::vector<int>{c.cell});
      // No other cell is light red.
      for (int i : f.visibleCells()) {
        // The cell of today is skipped because it is the one place where the today colour belongs.
        if (i == c.cell) continue;
        for (const CellLine& l : f.cellLines(i)) EXPECT_EQ(l.fg.find('C'), std::string::npos) << "cell " << i;
      }
    }
  }
}

TEST(MonthGrid, TodayMarkedOnlyInTodaysMonth) {
  MonthFixture f(1996y / July / 12d, false);
  // Moves from July to August, where cell 13 holds another day; a mark tied to the cell number and
  // not to the date would still be there.
  f.h.key(keys::PgDn);
  for (int i : f.visibleCells())
    for (const CellLine& l : f.cellLines(i)) EXPECT_EQ(l.fg.find('C'), std::string::npos) << i;
  f.showMonth(1997, 7);  // the same month of another year
  for (int i : f.visibleCells())
    for (const CellLine& l : f.cellLines(i)) EXPECT_EQ(l.fg.find('C'), std::string::npos) << i;
}

TEST(MonthGrid, RedrawThatKeepsTheSelectionLeavesTheWhiteCell) {
  MonthFixture f(1996y / July / 12d, false);  // today in cell 13
  ASSERT_EQ(f.whiteCells(), std::vector<int>{13});
  // Moves the selection from today to the cell a week below, since the two redraws that follow can
  // be told apart only when the selection is not on today.
  f.h.key(keys::Down);
  EXPECT_EQ(f.whiteCells(), std::vector<int>{20});
  EXPECT_EQ(f.focusedCell(), 20);
  EXPECT_EQ(f.cellLines(13), labelled(12, 12, {}, 12));  // still today, no longer selected
  // Redraws the same month without choosing a new selection, whereas drawMonth further down puts
  // it back on today's cell. A caller that only refreshes notes needs the first kind, or the
  // user's place would be lost.
  f.view.redrawKeepingSelection();
  f.h.app.compose();
  EXPECT_EQ(f.whiteCells(), std::vector<int>{20});
  EXPECT_EQ(f.focusedCell(), 20);
  // An ordinary redraw makes today the selection again.
  f.view.drawMonth();
  f.h.app.compose();
  EXPECT_EQ(f.whiteCells(), std::vector<int>{13});
  EXPECT_EQ(f.focusedCell(), 13);
}

TEST(MonthGrid, MidnightMarksTheNewDayAndKeepsTheSelection) {
  MonthFixture f(at(1996y / July / 12d, 23, 59, 30), false);
  // Puts the selection on the cell that becomes today after midnight. Afterwards cell 14 must have
  // both the today colour and the white background, and cell 13 must have lost its mark without
  // taking the selection back.
  f.h.key(keys::Right);  // selection on 13 July, cell 14
  ASSERT_EQ(f.whiteCells(), std::vector<int>{14});
  f.clock.set(at(1996y / July / 13d, 0, 0, 1));
  // Setting the clock changes the date the program sees, and letting time pass gives its timers a
  // chance to notice. Both are needed, and in this order.
  f.h.elapse(milliseconds{61'000});
  EXPECT_EQ(f.cellLines(14), labelled(13, 12, {}, 12));
  EXPECT_EQ(f.cellLines(13), (CellPicture{line(dayNumber(12), 0)}));
  EXPECT_EQ(f.whiteCells(), std::vector<int>{14});
  EXPECT_EQ(f.focusedCell(), 14);
  EXPECT_EQ(f.state.todayDay, 13);
  // And the next night too.
  f.h.key(keys::Left);
  f.clock.set(at(1996y / July / 14d, 0, 0, 1));
  f.h.elapse(milliseconds{61'000});
  EXPECT_EQ(f.cellLines(15), labelled(14, 12, {}, 12));
  EXPECT_EQ(f.whiteCells(), std::vector<int>{13});
}

TEST(MonthGrid, MidnightWaitsWhileAnotherWindowIsOnTop) {
  MonthFixture f(at(1996y / July / 12d, 23, 59, 0), true);
  // The second window is small and sits in the top right corner, from column 74 on. It leaves the
  // frame uncovered, so the cells can be read while it is on top.
  tk::Form other(f.h.app, "Other");
  other.borderStyle = tk::BorderStyle::twin;
  other.left = 74;
  other.top = 0;
  other.width = 6;
  other.height = 2;
  other.show();
  f.h.app.compose();
  f.clock.set(at(1996y / July / 13d, 0, 0, 1));
  // Time passes twice with the other window on top and the old mark must survive both. Once it is
  // hidden, the next stretch of time has to catch up with the date that changed earlier.
  f.h.elapse(milliseconds{61'000});
  f.h.elapse(milliseconds{61'000});
  EXPECT_EQ(f.cellLines(13), labelled(12, 12, {}, 12));
  EXPECT_EQ(f.cellLines(14), (CellPicture{line(dayNumber(13), 0)}));
  other.hide();
  f.h.elapse(milliseconds{61'000});
  EXPECT_EQ(f.cellLines(14), labelled(13, 12, {}, 12));
  EXPECT_EQ(f.cellLines(13), (CellPicture{line(dayNumber(12), 0)}));
  EXPECT_EQ(f.whiteCells(), std::vector<int>{});
}

TEST(MonthGrid, MidnightIntoAnotherMonthLeavesNoToday) {
  MonthFixture f(at(2025y / March / 31d, 23, 59, 59), false);  // 31 March: 24/31 in cell 30
  ASSERT_EQ(f.reversedColumns(30), "    xx");  // today, the later day, is chosen
  f.clock.set(at(2025y / April / 1d, 0, 0, 1));
  f.h.elapse(milliseconds{61'000});
  EXPECT_EQ(f.whiteCells(), std::vector<int>{30});
  EXPECT_EQ(f.reversedColumns(30), "    xx");  // the selection stays on the 31st
  // While the 31st is the chosen day, its reversed number hides the colour it would have
  // otherwise. Up moves the choice to the earlier day of the same cell, which uncovers it: plain
  // black, as no day of March is today any more.
  f.h.key(keys::Up);
  EXPECT_EQ(f.cellLines(30), (CellPicture{shared(24, 31, '0', '0')}));  // not light red
  EXPECT_EQ(f.title(), blanks(30) + "March  2025" + blanks(39));
}

// ---------------------------------------------------------------------------
// Commands and keys.

// Walks the selection to `cell` with Left and Right (cells of one month are
// consecutive).
void selectCell(MonthFixture& f, int cell) {
  // The guard ends the walk if the selection gets stuck. The longest way between two of the 35
  // cells is 34 steps, so 40 is enough. The assertion after it returns from this helper alone, and
  // the calling test goes on with whatever cell has the focus.
  for (int guard = 0; guard < 40 && f.focusedCell() != cell; ++guard)
    f.h.key(f.focusedCell() < cell ? keys::Right : keys::Left);
  ASSERT_EQ(f.focusedCell(), cell);
}

TEST(MonthKeys, MoveSelectionAtTheEdges) {
  // A move whose target is a hidden cell is no move at all: January 2025 fills cells 4 to 34, so
  // Up from 10 would reach 3 and Down from 28 would reach 35, and both stay. Left and Right cross
  // the end of a row, as from 8 to 7. Up from the shared cell 29 goes to 22 because a cell reached
  // by walking starts with its earlier day chosen.
  struct Case {
    int year, month;  // January 2025 starts on Wednesday, March 2025 on Saturday
    int from, key, to;
  };
  const Case cases[] = {
      {2025, 1, 4, keys::Left, 4},    {2025, 1, 10, keys::Up, 10},   {2025, 1, 11, keys::Up, 4},
      {2025, 1, 4, keys::Up, 4},      {2025, 1, 4, keys::Right, 5},  {2025, 1, 4, keys::Down, 11},
      {2025, 1, 8, keys::Left, 7},    {2025, 1, 7, keys::Right, 8},  {2025, 1, 34, keys::Right, 34},
      {2025, 1, 27, keys::Down, 34},  {2025, 1, 28, keys::Down, 28}, {2025, 1, 34, keys::Left, 33},
      {2025, 3, 35, keys::Right, 35}, {2025, 3, 28, keys::Down, 35}, {2025, 3, 31, keys::Down, 31},
      {2025, 3, 29, keys::Up, 22},    {2025, 3, 7, keys::Left, 7},   {2025, 3, 13, keys::Up, 13},
      {2025, 3, 14, keys::Up, 7},     {2025, 3, 35, keys::Down, 35}, {2025, 3, 30, keys::Right, 31},
  };
  // The key codes themselves are the index, so the four used here must be below 41. The other
  // entries stay null and must not be printed.
  const char* names[41] = {};
  names[keys::Left] = "Left";
  names[keys::Up] = "Up";
  names[keys::Right] = "Right";
  names[keys::Down] = "Down";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + " " + names[c.key] +
                 " on cell " + std::to_string(c.from));
    MonthFixture f(kElsewhere, false);
    f.showMonth(c.year, c.month);
    selectCell(f, c.from);
    f.h.key(c.key);
    EXPECT_EQ(f.focusedCell(), c.to);
    EXPECT_EQ(f.whiteCells(), std::vector<int>{c.to});
    EXPECT_EQ(f.state.curMonth, c.month);
  }
}

// Without a mouse exactly one day cell is white after every command, and it has
// the focus: today in today's month, else cell 18 after a change of month.
TEST(MonthKeys, OneWhiteCellAfterEveryCommand) {
  MonthFixture f(2001y / March / 15d, false);  // 15 March 2001 in cell 19
  struct Step {
    const char* name;
    std::function<void()> act;
    int month, year, white;
  };
  auto focusButton = [&](int n) { f.view.button(n).setFocus(); };
  // The steps run on one fixture, so each starts where the one before ended, and inserting or
  // moving one changes what follows. The last goes from cell 19 to 26 and 33, and its third Down
  // has no effect because cell 40 is hidden. Steps that start on a button also end with the focus
  // on the white cell.
  const Step steps[] = {
      {"start", [] {}, 3, 2001, 19},
      {"Right", [&] { f.h.key(keys::Right); }, 3, 2001, 20},
      {"Up", [&] { f.h.key(keys::Up); }, 3, 2001, 13},
      {"PgDn on a cell", [&] { f.h.key(keys::PgDn); }, 4, 2001, 18},
      {"Left", [&] { f.h.key(keys::Left); }, 4, 2001, 17},
      {"PgUp into today's month", [&] { f.h.key(keys::PgUp); }, 3, 2001, 19},
      {"PgUp on Back", [&] { focusButton(5); f.h.key(keys::PgUp); }, 2, 2001, 18},
      {"Enter on Next", [&] { focusButton(4); f.h.key(keys::Enter); }, 3, 2001, 19},
      {"Alt+N", [&] { f.h.key('N', tk::shift::Alt); }, 4, 2001, 18},
      {"Alt+B", [&] { f.h.key('B', tk::shift::Alt); }, 3, 2001, 19},
      {"Space on Back", [&] { focusButton(5); f.h.type(" "); }, 2, 2001, 18},
      {"Down", [&] { f.h.key(keys::Down); }, 2, 2001, 25},
      {"PgDn on Help", [&] { focusButton(6); f.h.key(keys::PgDn); }, 3, 2001, 19},
      {"Down at the bottom", [&] { for (int i = 0; i < 3; ++i) f.h.key(keys::Down); }, 3, 2001, 33},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(f.state.curMonth, s.month) << s.name;
    EXPECT_EQ(f.state.curYear, s.year) << s.name;
    EXPECT_EQ(f.whiteCells(), std::vector<int>{s.white}) << s.name;
    EXPECT_EQ(f.focusedCell(), s.white) << s.name;
  }
}

// With a mouse the keys work as they do without one: nothing is white until the
// first arrow or Enter, which shows the selection where the keyboard has it (today)
// and acts on it; from then on every step leaves the screen, the white cell, the
// focus and the days opened as keyboard mode does.
TEST(MonthKeys, WithAMouseTheKeysShowTheSelectionAndWorkAsWithout) {
  struct Case {
    const char* what;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"Right, Down, Enter", {keys::Right, keys::Down, keys::Enter}},
      {"Enter first", {keys::Enter, keys::Left, keys::Enter}},
      {"Up at the top edge, then on", {keys::Up, keys::Up, keys::Up, keys::Left, keys::Enter}},
      {"into the later day of a shared cell", {keys::Down, keys::Down, keys::Right, keys::Right, keys::Down,
                                               keys::Enter}},
      {"then to another month and back", {keys::Left, keys::PgDn, keys::Right, keys::PgUp, keys::Enter}},
  };
  for (const Case& c : cases) {
    MonthFixture mouse(2001y / March / 15d, true), keyboard(2001y / March / 15d, false);
    std::vector<int> openedMouse, openedKeyboard;
    mouse.view.hooks.openNotepad = [&](int cell) { openedMouse.push_back(cell); };
    keyboard.view.hooks.openNotepad = [&](int cell) { openedKeyboard.push_back(cell); };
    EXPECT_TRUE(mouse.whiteCells().empty()) << c.what;
    // Both drawn once more as a redraw draws them (the fixture's first drawing comes
    // before its holidays).
    mouse.view.redrawKeepingSelection();
    keyboard.view.redrawKeepingSelection();
    for (size_t i = 0; i < c.keys.size(); ++i) {
      mouse.h.key(c.keys[i]);
      keyboard.h.key(c.keys[i]);
      SCOPED_TRACE(std::string(c.what) + ", key " + std::to_string(i));
      EXPECT_EQ(mouse.whiteCells(), keyboard.whiteCells());
      EXPECT_EQ(mouse.whiteCells().size(), 1u);
      EXPECT_EQ(mouse.focusedCell(), keyboard.focusedCell());
      EXPECT_TRUE(mouse.h.screen() == keyboard.h.screen());
    }
    EXPECT_EQ(openedMouse, openedKeyboard) << c.what;
    EXPECT_FALSE(openedMouse.empty()) << c.what;
  }
}

// A click still opens the day clicked, and the selection the keys showed goes there.
TEST(MonthKeys, WithAMouseAClickPutsTheShownSelectionWhereItClicked) {
  MonthFixture f(2025y / March / 10d, true);
  std::vector<int> opened;
  f.view.hooks.openNotepad = [&](int cell) { opened.push_back(cell); };
  f.h.key(keys::Right);  // 11 March, cell 17
  EXPECT_EQ(f.whiteCells(), std::vector<int>{17});
  f.h.click(cellX(24) + 4, cellY(24) + 2);  // 18 March
  EXPECT_EQ(f.whiteCells(), std::vector<int>{24});
  EXPECT_EQ(f.focusedCell(), 24);
  f.h.key(keys::Down);
  f.h.key(keys::Enter);
  EXPECT_EQ(opened, (std::vector<int>{24, 31}));
  f.h.click(cellX(29) + 4, cellY(29));  // the later number of 23/30
  EXPECT_EQ(opened.back(), 36);
  EXPECT_EQ(f.whiteCells(), std::vector<int>{29});
  f.h.key(keys::Up);  // back to 23 in the same cell
  f.h.key(keys::Enter);
  EXPECT_EQ(opened.back(), 29);
}

TEST(MonthKeys, EnterOpensTheNotepadForTheSelectedCellWithoutAMouse) {
  MonthFixture f(2001y / March / 15d, false);
  std::vector<int> opened;
  f.view.hooks.openNotepad = [&](int cell) { opened.push_back(cell); };
  f.h.key(keys::Enter);
  f.h.key(keys::Left);
  f.h.key(keys::Enter);
  // The number handed over is that of the cell selected at the moment of Enter: 15 March is in
  // cell 19, and Left moves to 18 before the second Enter.
  EXPECT_EQ(opened, (std::vector<int>{19, 18}));
  EXPECT_FALSE(f.h.app.quitting());
}

TEST(MonthKeys, FunctionKeysOnACellAndOnEveryButton) {
  struct Outcome {
    int monthDelta;
    int helps;
    bool quits;
  };
  // The last two keys are the counter-check: X is no button's access key and Home has no task
  // here, so month, help count and program state must all stay as they are.
  const std::pair<int, Outcome> keyCases[] = {
      {keys::PgDn, {+1, 0, false}}, {keys::PgUp, {-1, 0, false}},
      {keys::F1, {0, 1, false}},    {keys::Esc, {0, 0, true}},
      {'X', {0, 0, false}},         {keys::Home, {0, 0, false}},
  };
  for (bool mouse : {false, true}) {
    for (int target = 0; target <= 7; ++target) {  // 0: the day cell, else Command<n>
      for (const auto& [key, want] : keyCases) {
        SCOPED_TRACE("key " + std::to_string(key) + " on " +
                     (target ? "Command" + std::to_string(target) : std::string("a cell")) +
                     (mouse ? ", mouse" : ", keyboard"));
        // A fresh fixture for each combination, because Esc ends the program and the page keys
        // change the month; a shared one would let one key spoil the next.
        MonthFixture f(2001y / June / 15d, mouse);
        int helps = 0;
        f.view.hooks.showMonthHelp = [&] { ++helps; };
        if (target) f.view.button(target).setFocus();
        f.h.key(key);
        EXPECT_EQ(f.state.curMonth, 6 + want.monthDelta);
        EXPECT_EQ(helps, want.helps);
        EXPECT_EQ(f.h.app.quitting(), want.quits);
      }
    }
  }
}

TEST(MonthKeys, TheShiftStateIsNotLookedAt) {
  struct Case {
    bool mouse;
    int key, shift;
    int month, focused;
  };
  const Case cases[] = {
      {false, keys::Right, tk::shift::Shift, 3, 20},
      {false, keys::Up, tk::shift::Ctrl, 3, 12},
      {false, keys::PgDn, tk::shift::Shift | tk::shift::Ctrl, 4, 18},
      {true, keys::PgUp, tk::shift::Shift, 2, 0},
      {true, keys::Right, tk::shift::Shift, 3, 20},
  };
  for (const Case& c : cases) {
    MonthFixture f(2001y / March / 15d, c.mouse);
    f.h.key(c.key, c.shift);
    EXPECT_EQ(f.state.curMonth, c.month) << c.key << " " << c.shift;
    if (c.focused) {
      EXPECT_EQ(f.focusedCell(), c.focused) << c.key << " " << c.shift;
    }
  }
}

// With a mouse the focus stays where it was; a cell that a change of month hid
// hands the keys on to the grid.
TEST(MonthKeys, KeysStillWorkWhenTheFocusedCellWasHidden) {
  MonthFixture f(2001y / March / 31d, true);  // 31 March 2001 in cell 35
  ASSERT_EQ(f.focusedCell(), 35);
  f.h.key(keys::PgDn);  // April 2001 ends in cell 30
  EXPECT_FALSE(f.view.cell(35).visible());
  // This is the press that matters: cell 35 has the focus but is no longer visible. It stays
  // hidden in May 2001 too, which ends in cell 33, so the two PgUp presses also start from a
  // hidden cell. March then shows it again with the focus still on it.
  f.h.key(keys::PgDn);
  EXPECT_EQ(f.state.curMonth, 5);
  f.h.key(keys::PgUp);
  f.h.key(keys::PgUp);
  EXPECT_EQ(f.state.curMonth, 3);
  EXPECT_EQ(f.focusedCell(), 35);
}

TEST(MonthKeys, ButtonsHandOverToTheirWindows) {
  std::vector<std::string> calls;
  // A printer that notes the end of a document, a shell that notes its run.
  struct Devices final : core::Printer, core::CommandRunner {
    // Keeps a reference to the list, which is declared before this object and so outlives it.
    explicit Devices(std::vector<std::string>& c) : calls(c) {}
    core::Status print(std::string_view, bool) override { return {}; }
    core::Status newPage() override { return {}; }
    // Only the end of the document is recorded, so printing counts as one call however many lines
    // and pages are sent before it.
    core::Status endDoc() override {
      calls.push_back("print");
      return {};
    }
    core::Status runInteractiveShell(const std::function<void()>&) override {
      calls.push_back("shell");
      return {};
    }
    std::vector<std::string>& calls;
  } devices(calls);
  MonthFixture f(2001y / June / 15d, true, {}, {}, {&devices, &devices});
  f.view.hooks.openYearView = [&] { calls.push_back("year"); };
  f.view.hooks.showMonthHelp = [&] { calls.push_back("help"); };
  // A button covers columns 72 to 78 and three rows, so column 74 and the row below its top hit
  // the caption line: Year has its top in row 8 and is clicked in row 9.
  f.h.click(74, 9);   // Year
  f.h.click(74, 13);  // Print
  f.h.click(74, 16);  // Shell
  f.h.click(74, 19);  // Help
  EXPECT_EQ(calls, (std::vector<std::string>{"year", "print", "shell", "help"}));
  EXPECT_EQ(f.state.curMonth, 6);
  EXPECT_FALSE(f.h.app.quitting());
}

TEST(MonthKeys, NextAndBackAcrossTheYearWithThatYearsHolidays) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keyboard");
    MonthFixture f(1996y / December / 10d, mouse);
    // The same walk is done with the means of each mode, a click on the button or a page key, and
    // has to lead to the same months.
    auto next = [&] { mouse ? f.h.click(74, 3) : f.h.key(keys::PgDn); };
    auto back = [&] { mouse ? f.h.click(74, 6) : f.h.key(keys::PgUp); };
    next();
    EXPECT_EQ(f.title(), blanks(30) + "January  1997" + blanks(37));
    // 1 January 1997 is a Wednesday; Martin Luther King Day on 20 January.
    EXPECT_EQ(f.cellLines(23), labelled(20, 9, {"Martin", "Luther", "King"}, 9));
    // The Monday a week before the holiday must be plain. Together with the line above this shows
    // that the holiday was worked out for 1997 and not carried over from the year the fixture
    // started in.
    EXPECT_EQ(f.cellLines(16), (CellPicture{line(dayNumber(13), 0)}));
    back();
    EXPECT_EQ(f.title(), blanks(29) + "December  1996" + blanks(37));
    back();
    EXPECT_EQ(f.title(), blanks(29) + "November  1996" + blanks(37));
    // 1 November 1996 is a Friday: Thanksgiving on the 28th (cell 33), not the 27th.
    EXPECT_EQ(f.cellLines(33), labelled(28, 9, {"Thanks-", "giving"}, 9));
    EXPECT_EQ(f.cellLines(32), (CellPicture{line(dayNumber(27), 0)}));
    EXPECT_EQ(f.cellLines(6), labelled(1, 9, {"All", "Saint's", "Day"}, 9));
    // Begin Standard Time was on 27 October 1996, not in November.
    EXPECT_EQ(f.cellLines(8), (CellPicture{line(dayNumber(3), 0)}));
  }
}

TEST(MonthKeys, TheEndsOfTheRangeAreNotLeft) {
  struct Case {
    year_month_day today;
    int key;
    const char* title;
  };
  const Case cases[] = {
      {2078y / December / 31d, keys::PgDn, "December  2078"},
      {1753y / January / 1d, keys::PgUp, "January  1753"},
  };
  for (bool mouse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      MonthFixture f(c.today, mouse);
      // Leaves out the button columns from 72 on, because the click further down may change how a
      // button looks. What is compared is the characters; the white cell is compared separately.
      auto grid = [&] {  // the title, the header and the frame with the cells
        const tk::Screen& s = f.h.screen();
        std::u32string out;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 72; ++x) out += s.at(x, y).ch;
        return out;
      };
      const std::u32string before = grid();
      const std::vector<int> white = f.whiteCells();
      f.h.key(c.key);
      // With a mouse the limit is tried a second time through the button, so key and click both
      // have to stop at the end of the range.
      if (mouse) f.h.click(74, c.key == keys::PgDn ? 3 : 6);
      EXPECT_EQ(grid(), before);
      EXPECT_EQ(f.whiteCells(), white);
      EXPECT_NE(f.title().find(c.title), std::string::npos);
      EXPECT_TRUE(f.h.backend.messages().empty());
      // The other direction still works.
      f.h.key(c.key == keys::PgDn ? keys::PgUp : keys::PgDn);
      EXPECT_EQ(f.title().find(c.title), std::string::npos);
    }
  }
}

TEST(MonthKeys, TheGridIsOneTabStop) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keyboard");
    MonthFixture f(2001y / March / 15d, mouse);
    if (!mouse) {
      f.h.key(keys::Right);
      f.h.key(keys::Down);
    }
    const int stop = mouse ? 19 : 27;
    ASSERT_EQ(f.focusedCell(), stop);
    // The day cells share the name Picture1, so the name proves only that the focus is back in the
    // grid. Which cell it is gets checked separately after the loop: the stop is the cell that had
    // the focus before, not the first of the month.
    const std::vector<std::string> forward = {"Command1", "Command2", "Command3", "Command4",
                                              "Command5", "Command6", "Command7", "Picture1"};
    for (const auto& name : forward) {
      f.h.key(keys::Tab);
      ASSERT_NE(f.h.app.focusedControl(), nullptr);
      EXPECT_EQ(f.h.app.focusedControl()->name(), name);
    }
    EXPECT_EQ(f.focusedCell(), stop);
    // The walk back skips the last name, as the focus is already there, and ends on Command1. One
    // more step backwards then has to enter the grid at the same cell as the step forwards did.
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
      f.h.key(keys::Tab, tk::shift::Shift);
      EXPECT_EQ(f.h.app.focusedControl()->name(), *it);
    }
    f.h.key(keys::Tab, tk::shift::Shift);
    EXPECT_EQ(f.focusedCell(), stop);
    EXPECT_EQ(f.whiteCells(), mouse ? std::vector<int>{} : std::vector<int>{stop});
  }
}

TEST(MonthKeys, ClickingADayCellOpensItsNotepad) {
  MonthFixture f(2025y / March / 10d, true);
  std::vector<int> opened;
  f.view.hooks.openNotepad = [&](int cell) { opened.push_back(cell); };
  // March 2025 starts in cell 7, so cell 18 is day 12. The clicks try the inside of a cell, its
  // top left corner and its last visible column, which in the Saturday column is offset 8 because
  // the frame covers offset 9. The last two clicks hit no day and must change neither the list nor
  // the focus.
  f.h.click(cellX(18) + 4, cellY(18) + 2);  // 12 March
  f.h.click(cellX(29), cellY(29));          // 23/30
  f.h.click(cellX(7) + 8, cellY(7) + 3);    // 1 March, its last shown column
  f.h.click(cellX(3) + 1, cellY(3) + 1);    // a hidden cell before day 1
  f.h.click(71, cellY(14));                 // the frame over the seventh column's edge
  EXPECT_EQ(opened, (std::vector<int>{18, 29, 7}));
  EXPECT_EQ(f.focusedCell(), 7);
  EXPECT_TRUE(f.whiteCells().empty());
}

// The later day of a shared cell: light cyan with a note, reached with Down and left
// with Up in keyboard mode, with a click on its number with a mouse.
TEST(MonthSharedCell, TheLaterDaysNumberIsLightCyanWithANote) {
  const std::string notes = calDat({record(2025, 3, 31, '*', "once"), record(2024, 3, 30, '^', "yearly")});
  MonthFixture f(kElsewhere, true, notes);
  f.showMonth(2025, 3);
  EXPECT_EQ(f.cellLines(29), (CellPicture{shared(23, 30, '0', 'B')}));  // the yearly note
  EXPECT_EQ(f.cellLines(30), (CellPicture{shared(24, 31, '0', 'B')}));  // this year's
  // Here the 31st is in cell 29 and the 30th has cell 35 to itself. The yearly note of the 30th
  // colours it as an ordinary day, and the note for 31 March 2025 must not appear a year earlier,
  // which leaves Easter's colour on the later number.
  f.showMonth(2024, 3);  // March 2024 starts on Friday: 24/31 only, 31 without a note
  EXPECT_EQ(f.cellLines(29), (CellPicture{shared(24, 31, '0', '9'), line("Easter", 9)}));
  EXPECT_EQ(f.cellLines(35), (CellPicture{line(dayNumber(30), 11)}));
}

TEST(MonthSharedCell, DownChoosesTheLaterDayUpTheEarlierEnterOpensTheChosenOne) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // after the selection was walked to cell 29 of March 2025
    int focused;
    std::string reversed;   // the first line of cell 29: "    xx" is the 30 in reverse
    std::vector<int> opened;
  };
  // The later day of a shared cell is reported to the hook as the cell it would have had without
  // sharing, seven higher: 29 for the 23rd and 36 for the 30th.
  const int D = keys::Down, U = keys::Up, E = keys::Enter;
  const Case cases[] = {
      {"Enter on the cell opens the earlier day", {E}, 29, "", {29}},
      {"Down chooses the later day", {D}, 29, "    xx", {}},
      {"and Enter opens it", {D, E}, 29, "    xx", {36}},
      {"a second Down does nothing more", {D, D, E}, 29, "    xx", {36}},
      {"Up goes back to the earlier day", {D, U, E}, 29, "", {29}},
      {"Up from the earlier day moves up a row", {U}, 22, "", {}},
      {"Left leaves the cell as before", {D, keys::Left, E}, 28, "", {28}},
      {"Right too, and coming back is the earlier day", {D, keys::Right, keys::Left, E}, 29, "", {29}},
      {"a change of month forgets it", {D, keys::PgDn, keys::PgUp}, 18, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MonthFixture f(kElsewhere, false);
    f.showMonth(2025, 3);
    std::vector<int> opened;
    f.view.hooks.openNotepad = [&](int cell) { opened.push_back(cell); };
    selectCell(f, 29);
    for (int k : c.keys) f.h.key(k);
    EXPECT_EQ(f.focusedCell(), c.focused);
    EXPECT_EQ(f.whiteCells(), std::vector<int>{c.focused});
    EXPECT_EQ(f.reversedColumns(29), c.reversed);
    EXPECT_EQ(opened, c.opened);
    // Choosing a day changes colours and nothing else, so the text of the first line must be the
    // same whichever of the two is chosen.
    EXPECT_EQ(f.cellLines(29).front().text, " 23/30");
  }
}

TEST(MonthSharedCell, TodayAsTheLaterDayIsTheChosenDayOfTheSelection) {
  struct Case {
    const char* what;
    year_month_day today;
    int cell;  // the shared cell
    std::string reversed;
  };
  const Case cases[] = {
      {"30 March 2025 in 23/30", 2025y / March / 30d, 29, "    xx"},
      {"31 March 2024 in 24/31", 2024y / March / 31d, 29, "    xx"},
      {"31 October 2022 in 24/31", 2022y / October / 31d, 30, "    xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MonthFixture f(c.today, false);
    std::vector<int> opened;
    f.view.hooks.openNotepad = [&](int cell) { opened.push_back(cell); };
    EXPECT_EQ(f.whiteCells(), std::vector<int>{c.cell});
    EXPECT_EQ(f.reversedColumns(c.cell), c.reversed);
    f.h.key(keys::Enter);  // today's notepad
    f.h.key(keys::Up);     // the earlier day
    EXPECT_EQ(f.reversedColumns(c.cell), "");
    f.h.key(keys::Enter);
    // Enter first reports today, the later day, as the cell number plus 7. Up then stays inside
    // the cell and chooses the earlier day, which is reported under the cell's own number. Had Up
    // moved a row, the second number would be seven lower.
    EXPECT_EQ(opened, (std::vector<int>{c.cell + 7, c.cell}));
    // Coming back into today's month chooses today again.
    f.h.key(keys::PgDn);
    f.h.key(keys::PgUp);
    EXPECT_EQ(f.whiteCells(), std::vector<int>{c.cell});
    EXPECT_EQ(f.reversedColumns(c.cell), c.reversed);
  }
}

TEST(MonthSharedCell, TheChoiceOutlivesARedrawThatKeepsTheSelection) {
  MonthFixture f(kElsewhere, false);
  f.showMonth(2025, 3);
  selectCell(f, 30);
  f.h.key(keys::Down);
  ASSERT_EQ(f.reversedColumns(30), "    xx");
  // No month change lies between the choice and this redraw, so the number of the 31st has to stay
  // reversed; losing it would make the next Enter open the 24th.
  f.view.redrawKeepingSelection();  // as the notepad's OK does
  EXPECT_EQ(f.reversedColumns(30), "    xx");
  EXPECT_EQ(f.whiteCells(), std::vector<int>{30});
  f.view.drawMonth();  // a redraw that puts the selection on today
  EXPECT_EQ(f.reversedColumns(30), "");
}

TEST(MonthSharedCell, AClickOnTheLaterNumberOpensTheLaterDay) {
  MonthFixture f(kElsewhere, true);
  f.showMonth(2025, 3);
  std::vector<int> opened;
  f.view.hooks.openNotepad = [&](int cell) { opened.push_back(cell); };
  // Pairs of cell and column inside it. In " 23/30" the later number takes columns 4 and 5, so
  // only those two lead to the later day, as 29 + 7 = 36 and 30 + 7 = 37. The blank, the earlier
  // number, the slash and the column right after the text belong to the earlier day.
  const std::pair<int, int> clicks[] = {
      {29, 1}, {29, 3}, {29, 4}, {29, 5}, {29, 6}, {30, 5}, {30, 0}};
  for (auto [cell, column] : clicks) f.h.click(cellX(cell) + column, cellY(cell));
  // Same column as a hit above but one row lower: the later day can be clicked on the first line
  // alone.
  f.h.click(cellX(29) + 4, cellY(29) + 1);  // under the later number: the cell's day
  EXPECT_EQ(opened, (std::vector<int>{29, 29, 36, 36, 29, 37, 30, 29}));
  EXPECT_TRUE(f.whiteCells().empty());
  EXPECT_EQ(f.reversedColumns(29), "");
}

}  // namespace
}  // namespace daylo::test
