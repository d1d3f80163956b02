// The notepad over the real month view, as the program joins them: opened by a
// click or Enter, re-targeted while open, the grid after OK, the later day of a
// shared cell, its help, and the end of the program while it is open.
#include <gtest/gtest.h>

#include <filesystem>

#include "help/help_texts.h"
#include "program/program_notepad_fixture.h"
#include "support/rooted_file_system.h"

namespace daylo::test {
namespace {

using namespace std::chrono;
using tk::keys::Enter;
using tk::keys::Esc;

// 15 March 2001 is a Thursday, in cell 19 (March 2001 starts on Thursday).
constexpr auto kMarch2001 = 2001y / March / 15d;

TEST(ProgramNotepad, KeyboardEnterTypeNoOkTheGridShowsItTheSelectionStays) {
  ProgramNotepad f(kMarch2001, false);
  f.h.key(tk::keys::Left);  // the 14th, cell 18
  ASSERT_EQ(f.whiteCells(), std::vector<int>{18});
  f.h.key(Enter);
  ASSERT_TRUE(f.notepadOnTop());
  EXPECT_EQ(f.caption(), "Wednesday March 14, 2001");
  f.h.type("Dentist at\rnine");
  f.h.key(tk::keys::Tab);
  f.h.key(tk::keys::Right);       // "Only for current year?" No
  f.h.key('O', tk::shift::Alt);   // "&OK"
  EXPECT_FALSE(f.np().isOpen());
  EXPECT_EQ(f.cellRow(18, 0), "   14     ");
  EXPECT_EQ(f.h.cell(cellX(18) + 3, cellY(18)).fg, tk::colors::LightCyan);
  EXPECT_EQ(f.cellRow(18, 1), "Dentist   ");
  EXPECT_EQ(f.cellRow(18, 2), "at        ");
  EXPECT_EQ(f.h.cell(cellX(18), cellY(18) + 1).fg, tk::colors::DarkGrey);
  // The white selection is still on the 14th, and the arrows go on from there.
  EXPECT_EQ(f.whiteCells(), std::vector<int>{18});
  f.h.key(tk::keys::Left);
  EXPECT_EQ(f.whiteCells(), std::vector<int>{17});
  f.h.key(Esc);  // quit
  EXPECT_EQ(f.saved(), calDat({record(2001, 3, 14, '@', "Dentist at\r\nnine")}));
}

TEST(ProgramNotepad, InKeyboardModeNoKeyLeavesTheNotepadButOkCancelAndEsc) {
  ProgramNotepad f(kMarch2001, false);
  f.h.key(Enter);
  for (int i = 0; i < 20; ++i) {
    f.h.key(tk::keys::Tab);
    ASSERT_TRUE(f.notepadOnTop()) << i;
  }
  for (int key : {tk::keys::PgDn, tk::keys::PgUp, tk::keys::Up, tk::keys::Left}) f.h.key(key);
  EXPECT_TRUE(f.notepadOnTop());
  EXPECT_EQ(f.state().curMonth, 3);
  f.np().noteText().setFocus();
  f.h.key(Esc);
  EXPECT_FALSE(f.np().isOpen());
  EXPECT_EQ(f.whiteCells(), std::vector<int>{19});
  EXPECT_FALSE(f.h.app.quitting());
}

TEST(ProgramNotepad, MouseClickOpensAnotherDayClickedWhileOpenRetargetsIt) {
  const std::string notes = calDat({record(2001, 3, 4, '*', "Dinner")});
  ProgramNotepad f(kMarch2001, true, notes);
  f.h.click(cellX(15) + 2, cellY(15) + 1);  // Sunday the 11th: left of the notepad
  ASSERT_TRUE(f.notepadOnTop());
  EXPECT_EQ(f.caption(), "Sunday March 11, 2001");
  f.h.type("Written on the 11th");
  f.h.click(cellX(22) + 2, cellY(22) + 2);  // the 18th, no note: the text stays
  ASSERT_TRUE(f.notepadOnTop());
  EXPECT_EQ(f.caption(), "Sunday March 18, 2001");
  EXPECT_EQ(f.np().noteText().text(), "Written on the 11th");
  EXPECT_EQ(f.h.app.focusedControl(), &f.np().noteText());
  f.h.click(cellX(8) + 2, cellY(8));  // the 4th has its note
  EXPECT_EQ(f.np().noteText().text(), "Dinner");
  f.clickOn(f.np().button(1));  // "&Cancel"
  EXPECT_FALSE(f.np().isOpen());
  EXPECT_EQ(f.whiteCells(), std::vector<int>{});
}

TEST(ProgramNotepad, OkRedrawsTheMonthAndADeletionClearsTheCell) {
  const std::string notes = calDat({record(2001, 3, 11, '*', "Old words")});
  ProgramNotepad f(kMarch2001, true, notes);
  ASSERT_EQ(f.cellRow(15, 1), "Old       ");
  f.h.click(cellX(15) + 2, cellY(15) + 1);
  f.np().clear();
  f.clickOn(f.np().button(5));  // "&OK" with an empty text: the note goes
  EXPECT_FALSE(f.np().isOpen());
  EXPECT_EQ(f.cellRow(15, 1), "          ");
  EXPECT_EQ(f.h.cell(cellX(15) + 3, cellY(15)).fg, tk::colors::Black);
  EXPECT_TRUE(entries(f.state().notes).empty());
}

// March 2025 starts on Saturday: cell 29 reads 23/30, cell 30 24/31.
TEST(ProgramNotepad, TheLaterDayOfASharedCell) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keyboard");
    ProgramNotepad f(2025y / March / 10d, mouse);
    if (mouse) {
      f.h.click(cellX(29) + 5, cellY(29));  // on the "30"
    } else {
      f.h.key(tk::keys::Down);  // the 10th to the 17th
      f.h.key(tk::keys::Down);  // the 24th, in 24/31
      f.h.key(tk::keys::Left);  // the 23rd, in 23/30
      ASSERT_EQ(f.whiteCells(), std::vector<int>{29});
      f.h.key(tk::keys::Down);  // the later day
      f.h.key(Enter);
    }
    ASSERT_TRUE(f.notepadOnTop());
    EXPECT_EQ(f.caption(), "Sunday March 30, 2025");
    f.h.type("Late note");
    f.h.key('O', tk::shift::Alt);
    EXPECT_EQ(entries(f.state().notes).front().record, record(2025, 3, 30, '*', "Late note"));
    EXPECT_EQ(f.cellRow(29, 0), " 23/30    ");
    EXPECT_EQ(f.h.cell(cellX(29) + 4, cellY(29)).fg, mouse ? tk::colors::LightCyan : tk::colors::White);
    if (!mouse) {
      EXPECT_EQ(f.whiteCells(), std::vector<int>{29});
      f.h.key(tk::keys::Up);  // back to the 23rd: the 30 in light cyan
      EXPECT_EQ(f.h.cell(cellX(29) + 4, cellY(29)).fg, tk::colors::LightCyan);
      f.h.key(tk::keys::Down);
      f.h.key(Enter);  // the note is found again
      EXPECT_EQ(f.np().noteText().text(), "Late note");
    }
  }
}

TEST(ProgramNotepad, HelpOverTheNotepadAndBack) {
  for (bool fromButton : {false, true}) {
    ProgramNotepad f(kMarch2001, false);
    f.h.key(Enter);
    f.h.type("kept");
    if (fromButton) f.h.key('H', tk::shift::Alt);
    else f.h.key(tk::keys::F1);
    ASSERT_EQ(f.h.app.topForm(), &f.program.helpWindows().notepadHelp());
    std::string_view first = help::notepadHelpLines().front();
    EXPECT_EQ(f.h.text(1, 1, static_cast<int>(first.size())), first);
    f.h.key(Esc);
    ASSERT_TRUE(f.notepadOnTop());
    EXPECT_EQ(f.np().noteText().text(), "kept");
    EXPECT_EQ(f.h.app.focusedControl(),
              fromButton ? static_cast<tk::Control*>(&f.np().button(6)) : &f.np().noteText());
  }
}

// The end of the program while the notepad is open: a terminal that goes away
// stores a text edited since the notepad opened (never a deletion); a Quit chosen
// by the user drops it as Cancel does.
TEST(ProgramNotepad, TheEndOfTheProgramWhileTheNotepadIsOpen) {
  struct Case {
    const char* what;
    std::string typed;  // typed into the notepad of the 11th, which holds "Old"
    bool clearFirst;
    bool terminate;     // else Quit clicked on the month view
    std::string saved;
  };
  const std::string old = record(2001, 3, 11, '*', "Old");
  const Case cases[] = {
      {"edited: stored before the save", " and new", false, true,
       calDat({record(2001, 3, 11, '*', "Old and new")})},
      {"not edited: nothing to store, nothing changed, nothing written", "", false, true, "unchanged"},
      {"emptied: no deletion", "", true, true, "unchanged"},
      {"Quit: the text is dropped", " and new", false, false, "unchanged"},
  };
  for (const Case& c : cases) {
    ProgramNotepad f(kMarch2001, true, calDat({old}));
    writeFile(f.dir.path + "/CAL.DAT", "unchanged");  // what a save would replace
    f.h.backend.onIdle = [&, done = false]() mutable {
      if (done) return;
      done = true;
      f.h.backend.pushClick(cellX(15) + 2, cellY(15) + 1);
      if (c.clearFirst) f.h.backend.pushKey('L', tk::shift::Alt);
      f.h.backend.pushKey(tk::keys::End, tk::shift::Ctrl);
      if (!c.typed.empty()) f.h.backend.pushBytes(c.typed);
      if (c.terminate) {
        f.h.backend.push(tk::Event::terminate());
      } else {
        tk::Rect quit = f.month().button(1).screenRect();
        f.h.backend.pushClick(quit.x + 1, quit.y + 1);
      }
    };
    f.h.app.onTerminate = [&] { f.program.terminateSave(); };
    f.h.app.run();
    EXPECT_TRUE(f.h.app.quitting()) << c.what;
    EXPECT_EQ(f.saved(), c.saved) << c.what;
    EXPECT_TRUE(f.h.backend.messages().empty()) << c.what;
  }
}

// "&Add file to Notepad" by Alt+A hides the file window and leaves the focus in
// the notepad's text box: the next keys are typed into the note, and Enter there
// starts a new line instead of bringing the window back to add the file again.
TEST(ProgramNotepad, AfterAltAInTheFileWindowTypingGoesIntoTheNote) {
  TempDir files;
  std::filesystem::create_directory(files.path + "/docs");
  writeFile(files.path + "/docs/a.txt", "Added");
  tk::RootedFileSystem tree(files.path, "/docs");
  ProgramNotepad f(kMarch2001, true, std::nullopt, &tree);
  f.h.click(cellX(19) + 2, cellY(19) + 1);  // the 15th
  ASSERT_TRUE(f.notepadOnTop());
  f.h.key('F', tk::shift::Alt);
  f.program.fileAccess().fileList().setListIndex(0);  // the file highlighted
  ASSERT_EQ(f.program.fileAccess().selectedFile(), "/docs/a.txt");
  f.h.key('A', tk::shift::Alt);
  EXPECT_TRUE(f.notepadOnTop());
  EXPECT_TRUE(f.np().noteText().hasFocus());
  f.h.type("!");
  f.h.key(Enter);
  f.h.type("Second line");
  EXPECT_FALSE(f.program.fileAccess().form().visible());
  std::string text = f.np().noteText().text();
  EXPECT_EQ(text.size(), std::string("Added!\r\nSecond line").size()) << text;
  EXPECT_NE(text.find("Second line"), std::string::npos) << text;
  EXPECT_EQ(text.find("Added"), text.rfind("Added")) << "added twice: " << text;
}

// Every way of storing writes CAL.DAT at its OK, not at quit; typing writes nothing.
TEST(ProgramNotepad, EveryStoreIsOnDiskAtItsOk) {
  TempDir files;
  std::filesystem::create_directory(files.path + "/docs");
  writeFile(files.path + "/docs/a.txt", "Added");
  tk::RootedFileSystem tree(files.path, "/docs");
  const std::string before = calDat({record(2001, 3, 11, '*', "Old words")});
  ProgramNotepad f(kMarch2001, false, before, &tree);
  auto openDay = [&](int key) {  // from today, the 15th, by the arrows
    f.h.key(key);
    f.h.key(Enter);
    ASSERT_TRUE(f.notepadOnTop());
  };

  openDay(tk::keys::Right);  // the 16th
  f.h.type("Dentist");
  EXPECT_EQ(f.saved(), before) << "a key saved";
  f.h.key('O', tk::shift::Alt);
  ASSERT_FALSE(f.np().isOpen());
  std::string now = calDat({record(2001, 3, 11, '*', "Old words"), record(2001, 3, 16, '*', "Dentist")});
  EXPECT_EQ(f.saved(), now) << "a new note";

  openDay(tk::keys::Left);  // the 15th: a file added, and OK
  f.h.key('F', tk::shift::Alt);
  f.program.fileAccess().fileList().setListIndex(0);
  f.h.key('A', tk::shift::Alt);
  ASSERT_TRUE(f.notepadOnTop());
  EXPECT_EQ(f.saved(), now) << "adding the file saved";
  f.h.key('O', tk::shift::Alt);
  ASSERT_FALSE(f.np().isOpen());
  now = calDat({record(2001, 3, 11, '*', "Old words"), record(2001, 3, 16, '*', "Dentist"),
                record(2001, 3, 15, '*', "Added")});
  EXPECT_EQ(f.saved(), now) << "a file added";

  for (int i = 0; i < 4; ++i) f.h.key(tk::keys::Left);  // the 11th: Clear and OK
  f.h.key(Enter);
  ASSERT_TRUE(f.notepadOnTop());
  f.h.key('L', tk::shift::Alt);
  f.h.key('O', tk::shift::Alt);
  ASSERT_FALSE(f.np().isOpen());
  now = calDat({record(2001, 3, 16, '*', "Dentist"), record(2001, 3, 15, '*', "Added")});
  EXPECT_EQ(f.saved(), now) << "a note deleted";

  f.h.key(Esc);  // quit: nothing left to save
  EXPECT_EQ(f.saved(), now);
}

}  // namespace
}  // namespace daylo::test
