// The day notepad: opening a day (its own note, the yearly ones, the options),
// Clear, Undo, Cancel, OK with every outcome of the store, Print, the keys, and
// the notepad over the real month view: re-targeting, the selection after OK, the
// later day of a shared cell, help, and the end of the program while it is open.
#include "notepad/notepad.h"

#include <gtest/gtest.h>

#include "core/notes_fixture.h"
#include "core/notes_mirror.h"
#include "notepad_fixture.h"

namespace daylo::test {
namespace {

using tk::keys::Esc;
using tk::keys::F1;

// July 1996 starts on Monday.
const std::string kLunch = record(1996, 7, 4, '*', "Lunch");

TEST(NotepadLayout, TheWindowAsDesignedWithItsLowerBorderBelowTheScreen) {
  NotepadFixture f;
  f.open(4);
  const char* rows[] = {
      "┌──────────────── Thursday July 4, 1996 ────────────────┐",
      "│                                                      ▲│",
  };
  EXPECT_EQ(f.h.text(13, 2, 57), rows[0]);
  EXPECT_EQ(f.h.text(13, 3, 57), rows[1]);
  EXPECT_EQ(f.h.text(13, 19, 57), "│┌ Only for current year? ─┐ ┌───── Display Note? ─────┐│");
  EXPECT_EQ(f.h.text(13, 20, 57), "││ (•) Yes    ( ) No       │ │(•) Yes    ( ) No        ││");
  EXPECT_EQ(f.h.text(13, 23, 57), "│ │CLear││Undo ││Print│ │  File  │ │Help ││Cancel││ OK ││");
  EXPECT_EQ(f.h.text(13, 24, 57), "│ └─────┘└─────┘└─────┘ └────────┘ └─────┘└──────┘└────┘│");
  EXPECT_EQ(f.h.cell(14, 3).bg, tk::colors::LightGrey);
  EXPECT_EQ(f.h.cell(14, 19).fg, tk::colors::Black);
  EXPECT_EQ(f.h.app.focusedControl(), &f.np().noteText());
}

// --- opening a day ------------------------------------------------------------

TEST(NotepadOpen, TheFirstOpeningIsEmptyWithYesAndYes) {
  NotepadFixture f;
  f.open(12);
  EXPECT_TRUE(f.shown());
  EXPECT_EQ(f.text(), "");
  EXPECT_EQ(f.caption(), "Friday July 12, 1996");
  EXPECT_EQ(f.options(), "YY");
  EXPECT_EQ(f.np().notepadDay(), 12);
  EXPECT_EQ(f.np().notepadDate(), *core::dateFromParts(1996, 7, 12));
}

TEST(NotepadOpen, AnExactNoteAndItsFlagSetTheOptions) {
  struct Case {
    char flag;
    std::string options;  // after a notepad left at "NN"
  };
  const Case cases[] = {{'*', "YY"}, {'@', "NY"}, {' ', "YN"}, {'^', "NN"}, {'x', "NN"}};
  for (const Case& c : cases) {
    NotepadFixture f(calDat({record(1996, 7, 4, c.flag, "Lunch")}));
    f.open(5);  // a day without a note, its options set to No and No
    f.np().option(6).setValue(true);
    f.np().option(8).setValue(true);
    f.np().cancel();
    f.open(4);
    EXPECT_EQ(f.text(), "Lunch") << c.flag;
    EXPECT_EQ(f.options(), c.options) << c.flag;
    EXPECT_EQ(f.caption(), "Thursday July 4, 1996");
  }
}

// A yearly note opened in another year is that note: OK changes it and it keeps
// the year it was made; Clear and OK delete it.
TEST(NotepadOpen, AYearlyNoteInAnotherYearIsThatNote) {
  NotepadFixture f(calDat({record(1996, 7, 4, '@', "Picnic")}));
  f.showMonth(2001, 7);
  f.open(4);
  EXPECT_EQ(f.text(), "Picnic");
  EXPECT_EQ(f.options(), "NY");
  EXPECT_EQ(f.caption(), "Wednesday July 4, 2001");
  f.np().noteText().setSelStart(6);
  f.typeText("!");
  f.np().ok();
  EXPECT_EQ(f.records(), (std::vector<std::string>{record(1996, 7, 4, '@', "Picnic!")}));
  EXPECT_EQ(f.month.redraws(), 1);
  // Made a note of that date only, it is the open day's.
  f.open(4);
  f.np().option(5).setValue(true);
  f.np().ok();
  EXPECT_EQ(f.records(), (std::vector<std::string>{record(2001, 7, 4, '*', "Picnic!")}));

  NotepadFixture g(calDat({record(1996, 7, 4, '@', "Picnic")}));
  g.showMonth(2001, 7);
  g.open(4);
  g.np().clear();
  g.np().ok();
  EXPECT_EQ(g.records(), std::vector<std::string>{});
  EXPECT_FALSE(g.shown());
  EXPECT_EQ(g.month.redraws(), 1);
}

// The day's own notes come first, then the yearly ones of its month and day, each
// in the order they were made; stepping shows each with its flag.
TEST(NotepadOpen, TheDaysOwnNotesComeFirstThenTheYearlyOnes) {
  const std::string notes = calDat({record(1990, 7, 4, '^', "first yearly"), record(1996, 7, 4, ' ', "own note"),
                                    record(1980, 7, 4, '@', "last yearly"), record(1996, 7, 5, '@', "next day")});
  NotepadFixture f(notes);
  f.open(4);
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(f.caption() + ": " + f.text() + " " + f.options());
    f.h.key(tk::keys::F8);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Thursday July 4, 1996 - note 1 of 3: own note YN",
                                            "Thursday July 4, 1996 - note 2 of 3: first yearly NN",
                                            "Thursday July 4, 1996 - note 3 of 3: last yearly NY",
                                            "Thursday July 4, 1996 - new note:  YY"}));  // as a new note starts
  f.h.key(tk::keys::F7);
  EXPECT_EQ(f.text(), "last yearly");
  f.np().ok();  // unchanged: nothing else changes
  EXPECT_EQ(f.records(), (std::vector<std::string>{record(1990, 7, 4, '^', "first yearly"), record(1996, 7, 4, ' ', "own note"),
                                                   record(1980, 7, 4, '@', "last yearly"), record(1996, 7, 5, '@', "next day")}));
}

// A day with 0, 1, 2 or 3 notes of both kinds: each note stepped to and edited,
// or cleared, and a new one added; the records after each, byte for byte. Only
// the note shown changes, in its place; a new one goes after the last.
TEST(NotepadSteps, OkAndClearChangeOnlyTheNoteShown) {
  const std::string other = record(1996, 7, 5, '*', "next day");
  const std::vector<std::vector<std::string>> days = {
      {other},
      {record(1996, 7, 4, '*', "Lunch"), other},
      {record(1996, 7, 4, '*', "Lunch"), other, record(1990, 7, 4, '@', "Anna")},
      {record(1985, 7, 4, '^', "Ben"), record(1996, 7, 4, ' ', "Lunch"), other, record(1996, 7, 4, '*', "Tea")},
  };
  for (const std::vector<std::string>& day : days) {
    // The order the notepad shows them in: the date's own, then the yearly ones.
    std::vector<std::size_t> order;
    for (int yearly = 0; yearly < 2; ++yearly)
      for (std::size_t i = 0; i < day.size(); ++i)
        if (day[i] != other && ((day[i][5] == '@' || day[i][5] == '^') == (yearly == 1))) order.push_back(i);
    for (std::size_t k = 0; k <= order.size(); ++k) {
      for (const std::string action : {"edit", "clear"}) {
        NotepadFixture f(calDat(day));
        f.open(4);
        for (std::size_t n = 0; n < k; ++n) f.h.key(tk::keys::F8);
        EXPECT_EQ(f.np().shownNote(), k);
        std::vector<std::string> want = day;
        if (k == order.size()) {  // the new note
          if (action == "clear") continue;
          f.typeText("Party");
          f.np().option(5).setValue(true);
          f.np().option(7).setValue(true);
          want.push_back(record(1996, 7, 4, '*', "Party"));
        } else if (action == "edit") {
          EXPECT_EQ(f.text(), day[order[k]].substr(6)) << k;
          f.np().noteText().setSelStart(f.text().size());
          f.typeText("!");
          want[order[k]] += "!";
        } else {
          f.np().clear();
          want.erase(want.begin() + static_cast<std::ptrdiff_t>(order[k]));
        }
        f.np().ok();
        EXPECT_EQ(f.records(), want) << day.size() << " notes, " << action << " at " << k;
        EXPECT_EQ(readFile(f.state.notesPath), calDat(want)) << "saved at OK";
      }
    }
  }
}

// Stepping away from a note with changes not stored is refused with a message,
// and the text stays.
TEST(NotepadSteps, UnstoredChangesAreNotSteppedAway) {
  NotepadFixture f(calDat({record(1996, 7, 4, '*', "Lunch"), record(1996, 7, 4, '*', "Tea")}));
  f.open(4);
  f.typeText("x");
  f.h.backend.pushKey(tk::keys::F8);
  f.h.key(tk::keys::Enter);  // the message box's OK
  EXPECT_EQ(f.np().shownNote(), 0u);
  EXPECT_NE(f.text().find("x"), std::string::npos);
  EXPECT_EQ(f.h.backend.messages(), std::vector<std::string>{std::string(notepad::kStepRefused)});
}

// A mirror that holds one record of another program that it never writes back.
struct ReadOnlyMirror final : core::NotesMirror {
  explicit ReadOnlyMirror(std::string r) : record(std::move(r)) {}
  void takeIn(core::NoteStore&) override {}
  void beforeSave(core::NoteStore&) override {}
  void afterSave(const core::NoteStore&, bool) override {}
  bool readOnly(const core::NoteStore& notes, int entry) const override { return notes.note(entry).record == record; }
  std::string record;
};

// Such a note says so on the caption; OK and Clear on it are refused with a
// message and change nothing; unchanged, OK closes; the day's other note is
// written as ever.
TEST(NotepadSteps, AnotherProgramsReadOnlyNoteIsNeverChanged) {
  const std::string standup = record(1996, 7, 4, '*', "9:30 Standup"), lunch = record(1996, 7, 4, '*', "Lunch");
  NotepadFixture f(calDat({standup, lunch}));
  ReadOnlyMirror mirror(standup);
  f.state.notes.mirrorTo(&mirror);
  f.open(4);
  EXPECT_EQ(f.caption(), "Thursday July 4, 1996 - note 1 of 2, read-only");
  for (bool clear : {false, true}) {
    if (clear) f.np().clear();
    else f.typeText("!");
    f.h.backend.pushKey(tk::keys::Enter);  // the message box's OK
    f.np().ok();
    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.records(), (std::vector<std::string>{standup, lunch}));
  }
  EXPECT_EQ(f.h.backend.messages(), (std::vector<std::string>(2, std::string(notepad::kReadOnlyRefused))));
  f.np().cancel();
  f.open(4);
  f.np().ok();  // unchanged
  EXPECT_FALSE(f.shown());
  f.open(4);
  f.h.key(tk::keys::F8);
  EXPECT_EQ(f.caption(), "Thursday July 4, 1996 - note 2 of 2");
  f.np().noteText().setSelStart(f.text().size());
  f.typeText("!");
  f.np().ok();
  EXPECT_EQ(f.records(), (std::vector<std::string>{standup, lunch + "!"}));
}

// Another day while open: the text stays, the options are those of a new note.
TEST(NotepadOpen, ADayWithoutANoteKeepsTheTextLeftInItAndStartsWithYesAndYes) {
  NotepadFixture f(calDat({kLunch}));
  f.open(4);
  f.np().option(6).setValue(true);
  f.open(9);
  EXPECT_EQ(f.text(), "Lunch");
  EXPECT_EQ(f.options(), "YY");
  EXPECT_EQ(f.caption(), "Tuesday July 9, 1996");
}

// Whatever the last note stored or shown had, a day without a note opens with
// "Only for current year?" Yes and "Display Note?" Yes; a day with one, with its own.
TEST(NotepadOpen, ANewNoteStartsWithYesAndYesWhateverTheLastOneHad) {
  struct Case {
    const char* what;
    int yesNo5, yesNo7;  // the options chosen for the stored note: 5 or 6, 7 or 8
    char flag;
  };
  const Case cases[] = {
      {"a yearly note stored", 6, 7, '@'},
      {"a marked-only note stored", 5, 8, ' '},
      {"a yearly marked-only note stored", 6, 8, '^'},
      {"a plain note stored", 5, 7, '*'},
  };
  for (const Case& c : cases) {
    NotepadFixture f;
    f.open(4);
    f.np().option(c.yesNo5).setValue(true);
    f.np().option(c.yesNo7).setValue(true);
    f.np().noteText().setText("Dentist");
    f.np().ok();
    EXPECT_EQ(f.records(), std::vector<std::string>{record(1996, 7, 4, c.flag, "Dentist")}) << c.what;
    f.open(10);
    EXPECT_EQ(f.options(), "YY") << c.what << ", then a new day";
    EXPECT_EQ(f.text(), "") << c.what;
    f.np().cancel();
    f.open(4);  // the stored note again, with its options
    std::string own = {c.yesNo5 == 5 ? 'Y' : 'N', c.yesNo7 == 7 ? 'Y' : 'N'};
    EXPECT_EQ(f.options(), own) << c.what;
    f.np().cancel();
    f.open(11);  // and a new day after it, also after a Cancel
    EXPECT_EQ(f.options(), "YY") << c.what << ", after the note was shown";
  }
}

// --- Clear, Undo, Cancel ------------------------------------------------------

TEST(NotepadButtons, ClearUndoAndCancel) {
  struct Case {
    const char* what;
    std::function<void(NotepadFixture&)> steps;
    std::string text;
    std::string undo;
  };
  const Case cases[] = {
      {"Undo before any Clear empties the notepad", [](NotepadFixture& f) { f.np().undo(); }, "", ""},
      {"Clear then Undo restores the text",
       [](NotepadFixture& f) { f.np().clear(); f.np().undo(); }, "Lunch", "Lunch"},
      {"a second Undo restores it again",
       [](NotepadFixture& f) { f.np().clear(); f.np().undo(); f.np().undo(); }, "Lunch", "Lunch"},
      {"Clear, Cancel, another day, Undo: the first day's text",
       [](NotepadFixture& f) {
         f.np().clear();
         f.np().cancel();
         f.open(10);
         f.np().undo();
       },
       "Lunch", "Lunch"},
      {"Cancel drops the text and keeps UndoText",
       [](NotepadFixture& f) { f.np().clear(); f.np().undo(); f.np().cancel(); }, "", "Lunch"},
      {"OK empties UndoText", [](NotepadFixture& f) { f.np().clear(); f.np().undo(); f.np().ok(); f.open(4); },
       "Lunch", ""},
  };
  for (const Case& c : cases) {
    NotepadFixture f(calDat({kLunch}));
    f.open(4);
    c.steps(f);
    EXPECT_EQ(f.text(), c.text) << c.what;
    EXPECT_EQ(f.np().undoText(), c.undo) << c.what;
    EXPECT_EQ(f.records(), std::vector<std::string>{kLunch}) << c.what;
  }
}

TEST(NotepadButtons, ClearAndUndoGiveTheTextBoxTheFocus) {
  NotepadFixture f(calDat({kLunch}));
  f.open(4);
  f.click(f.np().button(2));  // "C&Lear"
  EXPECT_EQ(f.h.app.focusedControl(), &f.np().noteText());
  f.click(f.np().button(3));  // "&Undo"
  EXPECT_EQ(f.h.app.focusedControl(), &f.np().noteText());
  EXPECT_EQ(f.text(), "Lunch");
}

TEST(NotepadButtons, UndoPutsTheCaretAtTheEndOfTheText) {
  NotepadFixture f(calDat({kLunch}));
  f.open(4);
  f.np().clear();
  f.click(f.np().button(3));  // "&Undo"
  EXPECT_EQ(f.np().noteText().selStart(), 5u);
  f.typeText("!");
  EXPECT_EQ(f.text(), "Lunch!");
}

// --- OK -----------------------------------------------------------------------

// The record end 0xEE cannot be in a note: a lone byte 0xEE is stored as the glyph it
// shows as, a character U+E000-U+EFFF as U+FFFD, and a message names those.
TEST(NotepadOk, CharactersTheStoreCannotKeepAreNamed) {
  NotepadFixture f;
  f.open(4);
  f.np().noteText().setText("Git \xEE\x82\xA0 main \xEE\x82\xB0 \xEE\x82\xB0 and \xEE");
  f.h.backend.pushKey(tk::keys::Enter);  // the message box's OK
  f.np().ok();
  EXPECT_EQ(f.h.backend.messages(),
            std::vector<std::string>{"CAL.DAT cannot keep the characters U+E000 to U+EFFF: U+E0A0, "
                                     "U+E0B0 were replaced by U+FFFD."});
  EXPECT_EQ(f.records(), std::vector<std::string>{record(
                             1996, 7, 4, '*', "Git \xEF\xBF\xBD main \xEF\xBF\xBD \xEF\xBF\xBD and \xCE\xB5")});
  EXPECT_FALSE(f.shown());
}

// Notes that would make CAL.DAT too large to load at the next start: OK says so and
// keeps the notepad open with its text; a paste that no note could hold is refused
// before it is inserted.
TEST(NotepadOk, NotesTooLargeToLoadAreNeverStored) {
  NotepadFixture f;
  core::test::writeLargeCalDat(f.state.notesPath, core::kMaxNotesFileSize - 10);
  f.state.notes.load(f.state.notesPath);
  f.open(4);
  f.typeText("one more");
  f.h.backend.pushKey(tk::keys::Enter);  // the message box's OK
  f.np().ok();
  EXPECT_EQ(f.h.backend.messages(), std::vector<std::string>{"With this note CAL.DAT would be larger "
                                                          "than 256 MiB, more than can be loaded at "
                                                          "the next start. The note is not being stored."});
  EXPECT_TRUE(f.shown());
  EXPECT_EQ(f.text(), "one more");
  EXPECT_EQ(f.state.notes.count(), 1);
  EXPECT_EQ(f.month.redraws(), 0);

  EXPECT_EQ(f.np().noteText().maxLength, core::kMaxNoteText);
  f.np().noteText().maxLength = 10;  // the same refusal, without a paste of 256 MiB
  f.h.backend.pushPaste(" and more");
  f.h.backend.pushKey(tk::keys::Enter);  // the message box's OK
  f.h.run();
  EXPECT_EQ(f.h.backend.messages().back(),
            "The note would be larger than 256 MiB, more than CAL.DAT can hold. The text is not "
            "being inserted.");
  EXPECT_EQ(f.text(), "one more");
}

TEST(NotepadOk, EveryOutcomeOfTheStore) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::string typed;  // replaces the text of 4 July
    char flagFrom;      // options set as for this flag before OK
    std::vector<std::string> after;
    int redraws;
  };
  const Case cases[] = {
      {"a note replaced", {kLunch}, "Dinner", '^', {record(1996, 7, 4, '^', "Dinner")}, 1},
      {"a note deleted", {kLunch, record(1996, 7, 5, '*', "x")}, "", '*', {record(1996, 7, 5, '*', "x")}, 1},
      {"no note, empty text: only hidden", {}, "", '*', {}, 0},
      {"a note appended", {record(1996, 7, 5, '*', "x")}, "Two\r\nlines", ' ',
       {record(1996, 7, 5, '*', "x"), record(1996, 7, 4, ' ', "Two\r\nlines")}, 1},
  };
  for (const Case& c : cases) {
    NotepadFixture f(calDat(c.before));
    f.open(4);
    f.np().noteText().setText(c.typed);
    f.np().option(c.flagFrom == '*' || c.flagFrom == ' ' ? 5 : 6).setValue(true);
    f.np().option(c.flagFrom == '*' || c.flagFrom == '@' ? 7 : 8).setValue(true);
    EXPECT_EQ(f.np().flag(), c.flagFrom);
    f.click(f.np().button(5));  // "&OK"
    EXPECT_EQ(f.records(), c.after) << c.what;
    EXPECT_FALSE(f.shown()) << c.what;
    EXPECT_EQ(f.text(), "") << c.what;
    EXPECT_EQ(f.month.redraws(), c.redraws) << c.what;
    EXPECT_TRUE(f.h.backend.messages().empty()) << c.what;
  }
}

// With a mouse too: the keys may have shown the selection there.
TEST(NotepadOk, TheRedrawKeepsTheSelection) {
  for (bool mouse : {true, false}) {
    NotepadFixture f({}, mouse);
    f.open(4);
    f.np().noteText().setText("Lunch");
    f.np().ok();
    EXPECT_EQ(f.month.draws, 0);
    EXPECT_EQ(f.month.keptDraws, 1);
  }
}

// The store cannot take the new note (no memory); the emergency save writes the
// table without it, or cannot open the file either.
TEST(NotepadOk, AFailedStore) {
  for (bool canSave : {true, false}) {
    SCOPED_TRACE(canSave ? "the emergency save works" : "the emergency save fails too");
    NotepadFixture f(calDat({kLunch}));
    int stores = 0;
    f.state.notes = core::NoteStore([&](size_t) -> core::Status {
      return ++stores > 1 ? core::Status(core::Error{core::kOutOfMemory}) : core::Status();
    });
    f.state.notes.parse(calDat({kLunch}));
    if (!canSave) f.state.notesPath = f.dir.path + "/missing/CAL.DAT";
    f.open(4);
    f.np().noteText().setText("Supper");  // a change, saved at its OK where the file can be written
    // Where it cannot, the save at OK says why and the notepad keeps the text.
    if (!canSave) f.h.backend.pushKey(tk::keys::Enter);
    f.np().ok();
    std::vector<std::string> messages;
    if (!canSave) {
      messages.push_back("Path not found");
      EXPECT_TRUE(f.shown());
      EXPECT_EQ(f.text(), "Supper");
    }
    f.open(5);
    f.np().noteText().setText("Typed with care");
    messages.push_back("Out of memory Error.   We will save your work up to this point to disk.");
    if (!canSave) messages.push_back("Path not found Problem opening CAL.DAT.");
    for (size_t i = canSave ? 0 : 1; i < messages.size(); ++i) f.h.backend.pushKey(tk::keys::Enter);  // each box's OK
    f.np().ok();
    EXPECT_EQ(f.h.backend.messages(), messages);
    EXPECT_FALSE(f.h.backend.pending());
    EXPECT_FALSE(f.h.app.quitting());
    EXPECT_EQ(f.records(), std::vector<std::string>{record(1996, 7, 4, '*', "Supper")});
    if (canSave) {
      EXPECT_EQ(readFile(f.state.notesPath), calDat({record(1996, 7, 4, '*', "Supper")}));
      EXPECT_FALSE(f.shown());
      EXPECT_EQ(f.month.redraws(), 2);
    } else {
      // The text typed stays, to be saved to a file or stored again.
      EXPECT_TRUE(f.shown());
      EXPECT_EQ(f.text(), "Typed with care");
      EXPECT_EQ(f.month.redraws(), 0);
    }
  }
}

// --- Print --------------------------------------------------------------------

TEST(NotepadPrint, TheLongDateTwoEmptyLinesTheTextAndAFormFeed) {
  NotepadFixture f(calDat({record(1996, 7, 4, '*', "Lunch\r\nat one")}));
  f.open(4);
  f.click(f.np().button(4));  // "&Print"
  EXPECT_EQ(f.printer.output, "Thursday July 4, 1996\r\n\r\n\r\nLunch\r\nat one\r\n\f");
  EXPECT_EQ(f.printer.documents, 1);
  EXPECT_TRUE(f.shown());
  EXPECT_EQ(f.text(), "Lunch\r\nat one");
}

TEST(NotepadPrint, PrinterErrors) {
  struct Case {
    const char* what;
    int error, failFrom;
    std::vector<std::string> messages;
    int calls;
  };
  const std::vector<std::string> noAnswer = {std::string(notepad::kPrinterNotResponding)};
  const Case cases[] = {
      {"no answer at the first line: the message, nothing more", core::kDeviceFault, 0, noAnswer, 1},
      {"out of paper at the first line: passed over", 27, 0, {}, 6},
      {"no answer later: passed over", core::kDeviceFault, 1, {}, 6},
  };
  for (const Case& c : cases) {
    NotepadFixture f(calDat({kLunch}));
    f.printer.failure = core::Error{c.error};
    f.printer.failFrom = c.failFrom;
    f.open(4);
    f.h.backend.pushKey(tk::keys::Enter);  // the message box's OK, when there is one
    f.np().printNote();
    EXPECT_EQ(f.h.backend.messages(), c.messages) << c.what;
    EXPECT_EQ(f.h.backend.pending(), c.messages.empty()) << c.what;
    EXPECT_FALSE(f.h.app.quitting()) << c.what;
    EXPECT_EQ(f.printer.calls, c.calls) << c.what;
    EXPECT_TRUE(f.shown()) << c.what;
    EXPECT_EQ(f.text(), "Lunch") << c.what;
  }
}

TEST(NotepadPrint, WithoutAPrinterNothingHappens) {
  TempDir dir;
  Harness h;
  core::CalendarState state;
  CountingMonth month;
  notepad::Notepad np(h.app, state, month, nullptr);
  state.curYear = 1996;
  state.curMonth = 7;
  state.firstWeekday = 2;
  np.openNotepad(5);
  np.printNote();
  EXPECT_TRUE(h.backend.messages().empty());
  EXPECT_TRUE(np.isOpen());
}

// --- keys -----------------------------------------------------------------------

TEST(NotepadKeys, EscAndF1OnTheTextBoxAndTheButtonsNotOnTheOptions) {
  struct Place {
    const char* name;
    std::function<tk::Control&(notepad::Notepad&)> control;
    bool keysWork;
  };
  const Place places[] = {
      {"Text1", [](notepad::Notepad& n) -> tk::Control& { return n.noteText(); }, true},
      {"Command1", [](notepad::Notepad& n) -> tk::Control& { return n.button(1); }, true},
      {"Command4", [](notepad::Notepad& n) -> tk::Control& { return n.button(4); }, true},
      {"Command7", [](notepad::Notepad& n) -> tk::Control& { return n.button(7); }, true},
      {"Option5", [](notepad::Notepad& n) -> tk::Control& { return n.option(5); }, false},
      {"Option8", [](notepad::Notepad& n) -> tk::Control& { return n.option(8); }, false},
  };
  for (const Place& p : places) {
    NotepadFixture f(calDat({kLunch}));
    int helps = 0;
    f.np().hooks.showNotepadHelp = [&] { ++helps; };
    f.open(4);
    if (p.name == std::string("Option8")) f.np().option(8).setValue(true);
    ASSERT_TRUE(p.control(f.np()).setFocus()) << p.name;
    f.h.key(F1);
    EXPECT_EQ(helps, p.keysWork ? 1 : 0) << p.name;
    f.h.key(Esc, 0);
    EXPECT_EQ(f.shown(), !p.keysWork) << p.name;
    EXPECT_EQ(f.text(), p.keysWork ? "" : "Lunch") << p.name;  // Esc is Cancel
    EXPECT_EQ(f.records(), std::vector<std::string>{kLunch}) << p.name;
  }
}

TEST(NotepadKeys, TypingTabOrderAndOptionsFromTheKeyboard) {
  NotepadFixture f;
  f.open(4);
  f.typeText("Dentist at\rnine");
  EXPECT_EQ(f.text(), "Dentist at\r\nnine");
  f.h.key(tk::keys::Tab);  // Text1 -> the selected option of Frame1
  EXPECT_EQ(f.h.app.focusedControl(), &f.np().option(5));
  f.h.key(tk::keys::Right);  // "No"
  EXPECT_EQ(f.options(), "NY");
  f.h.key(tk::keys::Tab);  // the selected option of Frame2
  EXPECT_EQ(f.h.app.focusedControl(), &f.np().option(7));
  f.h.key(tk::keys::Tab);  // OK, then Help, File, and round to Cancel
  EXPECT_EQ(f.h.app.focusedControl(), &f.np().button(5));
  f.h.key('O', tk::shift::Alt);  // "&OK"
  EXPECT_EQ(f.records(), std::vector<std::string>{record(1996, 7, 4, '@', "Dentist at\r\nnine")});
}

// Bytes above 0x7F that are no UTF-8 are dropped as typed text: none of them closes,
// stores, clears or prints (0xE3, 0xEF, 0xEC and 0xF3 carry the low bits of Alt+C,
// Alt+O, Alt+L and Alt+S; 0x9B is CSI; 0x8F is SS3, which made "A" an arrow key).
TEST(NotepadKeys, StrayHighBytesAreNeitherTextNorCommands) {
  const struct {
    std::string typed, text;
  } cases[] = {
      {"S\xe3o Paulo", "So Paulo"}, {"\x9b", ""},        {"\x8f" "A", "A"},
      {"ok\xef", "ok"},            {"x\xec", "x"},       {"\xf3" "5", "5"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    NotepadFixture f;
    f.open(4);
    f.typeText(c.typed);
    EXPECT_TRUE(f.shown()) << c.text;
    EXPECT_EQ(f.text(), c.text);
    EXPECT_TRUE(f.records().empty()) << c.text;
    EXPECT_EQ(f.h.app.focusedControl(), &f.np().noteText()) << c.text;
  }
}

TEST(NotepadKeys, FileAndHelpButtonsCallTheirHooks) {
  NotepadFixture f;
  int files = 0, helps = 0;
  f.np().hooks.openFileAccess = [&] { ++files; };
  f.np().hooks.showNotepadHelp = [&] { ++helps; };
  f.open(4);
  f.h.key('F', tk::shift::Alt);
  f.click(f.np().button(6));
  EXPECT_EQ(files, 1);
  EXPECT_EQ(helps, 1);
  EXPECT_TRUE(f.shown());
}

}  // namespace
}  // namespace daylo::test
