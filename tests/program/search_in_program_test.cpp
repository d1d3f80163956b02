// The search window in the whole program: Ctrl+F over the month view, the words
// typed, the list narrowed as they are typed, Enter on a line showing that month
// with the note open in the notepad, Esc back, F3 to the next note found.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program/program_notepad_fixture.h"

namespace daylo::test {
namespace {

using namespace std::chrono;

constexpr auto kMarch2001 = 2001y / March / 15d;

// In date order the passport notes are 4 July 1999 (yearly), 20 March 2001 and
// 10 January 2005.
const std::string kNotes = calDat({
    record(2001, 3, 20, '*', "Passport number 123"),
    record(2001, 3, 5, '*', "Dentist"),
    record(2005, 1, 10, ' ', "Renew the PASSPORT\r\nat the town hall"),
    record(1999, 7, 4, '@', "passport photo"),
});

constexpr std::string_view kCtrlF = "\x06";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kF3 = "\x1bOR";

// What the search window's list shows, row by row.
std::vector<std::string> rows(search::SearchWindow& w) {
  std::vector<std::string> out;
  for (int i = 0; i < w.foundList().listCount(); ++i) out.push_back(w.foundList().list(i));
  return out;
}

TEST(ProgramSearch, EnterOnTheSecondNoteShowsItsMonthAndOpensItThenF3GoesOn) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keyboard");
    ProgramNotepad f(kMarch2001, mouse, kNotes);
    f.h.backend.pushBytes(kCtrlF);
    f.h.backend.pushBytes("passport");  // typed keys come in reads of their own
    f.h.backend.pushBytes("\r");
    f.h.backend.pushBytes(kDown);
    f.h.backend.pushBytes("\r");
    f.h.run();
    search::SearchWindow& w = f.program.searchWindow();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(rows(w), (std::vector<std::string>{"1999-07-04 Sun  passport photo", "2001-03-20 Tue  Passport number 123",
                                                 "2005-01-10 Mon  Renew the PASSPORT"}));
    ASSERT_TRUE(f.notepadOnTop());
    EXPECT_EQ(f.caption(), "Tuesday March 20, 2001");
    EXPECT_EQ(f.np().noteText().text(), "Passport number 123");
    EXPECT_EQ(f.state().curMonth, 3);
    // Without a mouse the selection is on the day (under the notepad): 20 March
    // 2001 is cell 24.
    std::vector<int> white;
    for (int i = 1; i <= 35; ++i)
      if (f.month().cell(i).backColor == tk::colors::White) white.push_back(i);
    EXPECT_EQ(white, mouse ? std::vector<int>{} : std::vector<int>{24});

    // F3 on the month view: the next one, in another year, with its holidays.
    f.h.key(tk::keys::Esc);  // the notepad's Cancel
    f.h.type(kF3);
    ASSERT_TRUE(f.notepadOnTop());
    EXPECT_EQ(f.caption(), "Monday January 10, 2005");
    EXPECT_EQ(f.np().noteText().text(), "Renew the PASSPORT\r\nat the town hall");
    EXPECT_EQ(f.np().flag(), ' ');  // only marked in the grid
    EXPECT_EQ(f.state().curYear, 2005);
    EXPECT_NE(f.state().holidays.label(1, 17), "");  // Martin Luther King Day 2005
    // After the last one, the first again: the yearly note in its own first year.
    f.h.key(tk::keys::Esc);
    f.h.type(kF3);
    EXPECT_EQ(f.caption(), "Sunday July 4, 1999");
    EXPECT_EQ(f.np().noteText().text(), "passport photo");
    f.h.key(tk::keys::Esc);
    f.h.key(tk::keys::Esc);  // quit: nothing changed, nothing written
    EXPECT_EQ(f.saved(), kNotes);
  }
}

TEST(ProgramSearch, TypingNarrowsTheListAndEscGoesBack) {
  ProgramNotepad f(kMarch2001, false, kNotes);
  std::vector<std::vector<std::string>> seen;
  std::vector<std::string> statuses;
  const std::vector<std::string> typed = {"PASS", "port", " 1", "\x7f\x7f", "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f" "d\xC3\xA9ntist", "x"};
  std::size_t step = 0;
  f.h.backend.onIdle = [&] {
    search::SearchWindow& w = f.program.searchWindow();
    if (!w.isOpen()) return;
    if (step > 0) {
      seen.push_back(rows(w));
      statuses.push_back(w.status());
    }
    if (step < typed.size()) f.h.backend.pushBytes(typed[step++]);
    else f.h.backend.pushKey(tk::keys::Esc);
  };
  f.h.type(kCtrlF);
  f.h.backend.onIdle = nullptr;
  const std::vector<std::string> all = {"1999-07-04 Sun  passport photo", "2001-03-20 Tue  Passport number 123",
                                        "2005-01-10 Mon  Renew the PASSPORT"};
  ASSERT_EQ(seen.size(), typed.size());
  EXPECT_EQ(seen[0], all);                                                      // "PASS"
  EXPECT_EQ(seen[1], all);                                                      // "PASSport"
  EXPECT_EQ(seen[2], (std::vector<std::string>{"2001-03-20 Tue  Passport number 123"}));  // "PASSport 1"
  EXPECT_EQ(seen[3], all);                                                      // back to "PASSport"
  EXPECT_EQ(seen[4], (std::vector<std::string>{"2001-03-05 Mon  Dentist"}));    // "déntist"
  EXPECT_EQ(seen[5], std::vector<std::string>{});                               // "déntistx"
  EXPECT_EQ(statuses[2], "1 note found.");
  EXPECT_EQ(statuses[3], "3 notes found.");
  EXPECT_EQ(statuses[5], "No note holds all of these words.");
  // Esc: the month view as it was, no notepad.
  EXPECT_FALSE(f.program.searchWindow().isOpen());
  EXPECT_EQ(f.h.app.topForm(), &f.month().form());
  EXPECT_EQ(f.state().curMonth, 3);
  EXPECT_EQ(f.whiteCells(), std::vector<int>{19});
}

TEST(ProgramSearch, NothingFoundKeepsThePromptAndTheWordsComeBackSelected) {
  ProgramNotepad f(kMarch2001, true, kNotes);
  std::string status;
  f.h.backend.onIdle = [&] {
    search::SearchWindow& w = f.program.searchWindow();
    if (!w.isOpen() || !status.empty()) return;
    status = w.status();
    EXPECT_EQ(f.h.app.focusedControl(), &w.wordsText());
    f.h.backend.pushKey(tk::keys::Esc);
  };
  f.h.backend.pushBytes(kCtrlF);  // typed keys come in reads of their own
  f.h.backend.pushBytes("passport dentist");
  f.h.backend.pushBytes("\r");
  f.h.run();
  EXPECT_EQ(status, "No note holds all of these words.");
  // Opened again: the words are kept, selected, so that typing replaces them.
  f.h.backend.onIdle = [&] {
    search::SearchWindow& w = f.program.searchWindow();
    if (!w.isOpen()) return;
    EXPECT_EQ(w.wordsText().selText(), "passport dentist");
    f.h.backend.pushKey(tk::keys::Esc);
  };
  f.h.type(kCtrlF);
  f.h.backend.onIdle = nullptr;
  // F3 with nothing to go on opens the window: "photo" typed there and opened.
  f.h.backend.pushBytes(kF3);
  f.h.backend.pushBytes("photo");
  f.h.backend.pushBytes("\r");
  f.h.backend.pushBytes("\r");
  f.h.run();
  ASSERT_TRUE(f.notepadOnTop());
  EXPECT_EQ(f.caption(), "Sunday July 4, 1999");
}

// Days of several notes: 4 July 2001 holds a once-only note and the every-year
// note made that day (the notepad shows the day's own notes first), 9 May 2001 three
// notes. The table order differs from the notepad's on purpose.
const std::string kSharedDays = calDat({
    record(2001, 7, 4, '@', "Harbour fireworks every year"),
    record(2001, 7, 4, '*', "Boat trip with Anna"),
    record(2001, 5, 9, '*', "Plumber at eight"),
    record(2001, 5, 9, ' ', "Pay the plumber"),
    record(2001, 5, 9, '*', "Anna's birthday cake"),
});

// Ctrl+F, the words, Enter to the list and Enter on its first line.
void openFirstFound(ProgramNotepad& f, std::string_view words) {
  f.h.backend.pushBytes(kCtrlF);
  f.h.backend.pushBytes(words);  // typed keys come in reads of their own
  f.h.backend.pushBytes("\r");
  f.h.backend.pushBytes("\r");
  f.h.run();
}

TEST(ProgramSearch, EnterOpensTheNotepadOnTheNoteFoundAmongTheDaysNotes) {
  struct Case {
    std::string words;
    std::string day;  // the caption's date
    int n, m;         // the caption's "note n of m"
    std::string text;
  };
  const std::vector<Case> cases = {
      {"harbour", "Wednesday July 4, 2001", 2, 2, "Harbour fireworks every year"},
      {"boat", "Wednesday July 4, 2001", 1, 2, "Boat trip with Anna"},
      {"eight", "Wednesday May 9, 2001", 1, 3, "Plumber at eight"},
      {"pay", "Wednesday May 9, 2001", 2, 3, "Pay the plumber"},
      {"cake", "Wednesday May 9, 2001", 3, 3, "Anna's birthday cake"},
  };
  auto caption = [](const Case& c, int n) {
    return c.day + " - note " + std::to_string(n) + " of " + std::to_string(c.m);
  };
  for (bool mouse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mouse ? "mouse, " : "keyboard, ") + c.words);
      ProgramNotepad f(kMarch2001, mouse, kSharedDays);
      openFirstFound(f, c.words);
      ASSERT_TRUE(f.notepadOnTop());
      EXPECT_EQ(f.caption(), caption(c, c.n));
      EXPECT_EQ(f.np().noteText().text(), c.text);
      // F7 steps back from the note shown, among the same day's notes.
      if (c.n > 1) {
        f.h.key(tk::keys::F7);
        EXPECT_EQ(f.caption(), caption(c, c.n - 1));
      }
      f.h.key(tk::keys::Esc);
      f.h.key(tk::keys::Esc);
      EXPECT_EQ(f.saved(), kSharedDays);
    }
  }
}

TEST(ProgramSearch, F3GoesToTheNextNoteOfTheSameDay) {
  ProgramNotepad f(kMarch2001, false, kSharedDays);
  openFirstFound(f, "anna");  // the cake (9 May, note 3) and the boat (4 July, note 1)
  EXPECT_EQ(f.caption(), "Wednesday May 9, 2001 - note 3 of 3");
  f.h.key(tk::keys::Esc);
  f.h.type(kF3);
  EXPECT_EQ(f.caption(), "Wednesday July 4, 2001 - note 1 of 2");
  EXPECT_EQ(f.np().noteText().text(), "Boat trip with Anna");
  f.h.key(tk::keys::Esc);
  // "plumber": two notes of one day, one after the other.
  openFirstFound(f, "plumber");
  EXPECT_EQ(f.caption(), "Wednesday May 9, 2001 - note 1 of 3");
  f.h.key(tk::keys::Esc);
  f.h.type(kF3);
  EXPECT_EQ(f.caption(), "Wednesday May 9, 2001 - note 2 of 3");
  EXPECT_EQ(f.np().noteText().text(), "Pay the plumber");
  f.h.key(tk::keys::Esc);
  f.h.type(kF3);  // after the last, the first again
  EXPECT_EQ(f.caption(), "Wednesday May 9, 2001 - note 1 of 3");
  EXPECT_EQ(f.np().noteText().text(), "Plumber at eight");
}

}  // namespace
}  // namespace daylo::test
