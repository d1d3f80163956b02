#include "program/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/notes_file.h"
#include "month/month_fixture.h"

namespace daylo::test {
namespace {

using namespace std::chrono;
namespace keys = tk::keys;

// The day cells (1-35) that the screen shows white.
std::vector<int> whiteCells(const tk::Screen& screen) {
  std::vector<int> out;
  for (int i = 1; i <= 35; ++i)
    if (MonthFixture::cellBackground(screen, i) == tk::colors::White) out.push_back(i);
  return out;
}

struct ProgramRun {
  ProgramRun(program::Platform platform, bool terminalMouse = true)
      : h(terminalMouse), calendar(h.app, std::move(platform)) {
    calendar.startUp();
    h.app.compose();
  }
  Harness h;
  program::Program calendar;
};

// --keyboard: keyboard mode where the terminal reports a mouse.
TEST(Program, KeyboardOnlyKeepsTheSelectionWhateverTheMouseSays) {
  TempDir dir;
  core::FixedClock clock(2026y / December / 22d);  // day 22 is in cell 24
  for (bool keyboardOnly : {false, true}) {
    ProgramRun run({clock, [] { return -1; }, dir.path + "/daylo", "", keyboardOnly});
    EXPECT_EQ(run.calendar.state().mousePresent, !keyboardOnly);
    EXPECT_EQ(whiteCells(run.h.screen()), keyboardOnly ? std::vector<int>{24} : std::vector<int>{});
    run.h.key(keys::Right);
    EXPECT_EQ(whiteCells(run.h.screen()), keyboardOnly ? std::vector<int>{25} : std::vector<int>{});
  }
}

// --notes FILE: read, written and locked instead of CAL.DAT beside the program.
TEST(Program, ANamedNotesFileTakesThePlaceOfCalDat) {
  TempDir dir;
  std::filesystem::create_directory(dir.path + "/elsewhere");
  const std::string notes = dir.path + "/elsewhere/notes.dat";
  writeFile(notes, calDat({record(2026, 12, 15, '*', "Dentist 3pm")}));
  writeFile(dir.path + "/CAL.DAT", calDat({record(2026, 12, 16, '*', "Not this one")}));
  core::FixedClock clock(2026y / December / 22d);

  core::NotesClaim claim = core::claimNotes(core::notesPathOf(dir.path + "/daylo", notes));
  ASSERT_EQ(claim.problem, "");
  ProgramRun run({clock, [] { return 0; }, dir.path + "/daylo", notes});
  run.calendar.holdNotesLock(std::move(claim.lock));
  core::CalendarState& state = run.calendar.state();
  EXPECT_EQ(state.notesPath, notes);
  ASSERT_EQ(state.notes.count(), 1);
  EXPECT_EQ(run.h.text(cellX(17), cellY(17) + 1, 7), "Dentist");  // 15 December is cell 17
  EXPECT_EQ(run.h.text(cellX(18), cellY(18) + 1, 3), "   ");
  EXPECT_EQ(core::claimNotes(notes).problem,
            "daylo: the notes in " + notes + " are in use by another copy of DAYLO\n");

  state.notes.store(*core::dateFromParts(2026, 12, 24), '@', "Carols", state.notesPath);
  std::filesystem::remove(dir.path + "/CAL.DAT");
  run.h.key(keys::Esc);
  EXPECT_TRUE(run.h.app.quitting());
  EXPECT_EQ(readFile(notes),
            calDat({record(2026, 12, 15, '*', "Dentist 3pm"), record(2026, 12, 24, '@', "Carols")}));
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/CAL.DAT"));
  EXPECT_NE(core::claimNotes(notes).problem, "");  // the lock moved with the save
}

TEST(Program, ATerminateWithoutAChangeWritesNothing) {
  TempDir dir;
  core::FixedClock clock(2026y / December / 22d);
  const std::string bytes = calDat({record(2026, 12, 15, '*', "Dentist 3pm")}) + "tail";
  writeFile(dir.path + "/CAL.DAT", bytes);
  ProgramRun run({clock, [] { return 0; }, dir.path + "/daylo"});
  std::filesystem::remove(dir.path + "/CAL.DAT");
  EXPECT_EQ(run.calendar.terminateSave(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/CAL.DAT"));

  writeFile(dir.path + "/CAL.DAT", bytes);
  run.calendar.state().notes.store(*core::dateFromParts(2026, 12, 24), '@', "Carols", dir.path + "/CAL.DAT");
  EXPECT_EQ(run.calendar.terminateSave(), std::nullopt);
  EXPECT_EQ(readFile(dir.path + "/CAL.DAT"),
            calDat({record(2026, 12, 15, '*', "Dentist 3pm"), record(2026, 12, 24, '@', "Carols")}));
}

}  // namespace
}  // namespace daylo::test
