#include "program/program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/notes_file.h"
#include "core/notes_fixture.h"
#include "month/month_fixture.h"
#include "support/fixed_clock.h"

namespace daylo::test {
namespace {

using namespace std::chrono;
namespace keys = tk::keys;

struct ProgramRun {
  ProgramRun(program::Platform platform, bool terminalMouse = true)
      : h(terminalMouse), calendar(h.app, std::move(platform)) {
    calendar.startUp();
    h.app.compose();
  }
  Harness h;
  program::Program calendar;
};

// The mouse query alone decides the mode (--keyboard reaches it as a terminal that
// reports no mouse): without a mouse the selection is white from the start; with one
// the first arrow shows it, and moves it as it does without.
TEST(Program, KeyboardOnlyKeepsTheSelectionWhateverTheMouseSays) {
  TempDir dir;
  core::FixedClock clock(2026y / December / 22d);  // day 22 is in cell 24
  for (bool keyboardOnly : {false, true}) {
    ProgramRun run({clock, [keyboardOnly] { return keyboardOnly ? 0 : -1; }, dir.path + "/daylo", ""});
    EXPECT_EQ(run.calendar.state().mousePresent, !keyboardOnly);
    EXPECT_EQ(MonthFixture::whiteCells(run.h.screen()),
              keyboardOnly ? std::vector<int>{24} : std::vector<int>{});
    run.h.key(keys::Right);
    EXPECT_EQ(MonthFixture::whiteCells(run.h.screen()), std::vector<int>{25});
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

// As a user who may write the notes but perhaps not their directory (CI runs as
// root, for whom every check passes): the whole run, from the claim at start-up to
// the save of a SIGTERM and that of Quit, keeps the notes where they are.
TEST(Program, AnotherUserSavesTheNotesWhereverTheyMayBeWritten) {
  DAYLO_NEEDS_ROOT("to give files to other users and run as user nobody");
  namespace fs = std::filesystem;
  using core::test::kNobody;
  const std::string before = calDat({record(2026, 12, 15, '*', "Dentist 3pm")});
  const std::string afterTerminate =
      calDat({record(2026, 12, 15, '*', "Dentist 3pm"), record(2026, 12, 24, '@', "Carols")});
  const std::string afterQuit = calDat({record(2026, 12, 24, '@', "Carols")});
  auto own = [](const fs::path& p) { ASSERT_EQ(::lchown(p.c_str(), kNobody, kNobody), 0) << p; };
  struct Case {
    const char* name;
    bool inPlace;  // else by a temporary file and a rename
    // Lays out the program's directory d/prog (root's, mode 0755, unless said) and
    // returns the file that the notes finally are.
    std::function<fs::path(const fs::path& d)> make;
  } cases[] = {
      {"the user's own file and directory", false,
       [&](const fs::path& d) {
         own(d / "prog");
         writeFile(d / "prog" / "CAL.DAT", before);
         own(d / "prog" / "CAL.DAT");
         return d / "prog" / "CAL.DAT";
       }},
      {"a writable file in a directory the user may not write", true,
       [&](const fs::path& d) {
         writeFile(d / "prog" / "CAL.DAT", before);
         own(d / "prog" / "CAL.DAT");
         return d / "prog" / "CAL.DAT";
       }},
      {"a file with a second hard link", true,
       [&](const fs::path& d) {
         own(d / "prog");
         writeFile(d / "prog" / "CAL.DAT", before);
         own(d / "prog" / "CAL.DAT");
         fs::create_hard_link(d / "prog" / "CAL.DAT", d / "prog" / "backup.dat");
         return d / "prog" / "CAL.DAT";
       }},
      {"a symbolic link into a directory the user may not write", true,
       [&](const fs::path& d) {
         own(d / "prog");
         fs::create_directory(d / "data");
         writeFile(d / "data" / "notes.dat", before);
         own(d / "data" / "notes.dat");
         fs::create_symlink("../data/notes.dat", d / "prog" / "CAL.DAT");
         return d / "data" / "notes.dat";
       }},
  };
  TempDir dir;
  fs::permissions(dir.path, fs::perms(0755));  // the user must reach into it
  core::FixedClock clock(2026y / December / 22d);
  int n = 0;
  for (const Case& c : cases) {
    const fs::path d = fs::path(dir.path) / std::to_string(n++);
    fs::create_directories(d / "prog");
    const fs::path target = c.make(d);
    const std::string program = (d / "prog" / "daylo").string();
    struct stat was {};
    ASSERT_EQ(::stat(target.c_str(), &was), 0) << c.name;

    std::string got = core::test::inChild(
        [&]() -> std::string {
          // One run ended by SIGTERM, the next by Quit, each with a change.
          std::string ways;
          for (bool quit : {false, true}) {
            const std::string how = quit ? "quit: " : "terminate: ";
            core::NotesClaim claim = core::claimNotes(core::notesPathOf(program, ""));
            if (!claim.problem.empty()) return how + claim.problem;
            struct stat old {}, saved {};
            ::stat(target.c_str(), &old);
            ProgramRun run({clock, [] { return 0; }, program});
            run.calendar.holdNotesLock(std::move(claim.lock));
            core::CalendarState& state = run.calendar.state();
            if (!quit) {
              state.notes.store(*core::dateFromParts(2026, 12, 24), '@', "Carols", state.notesPath);
              if (auto line = run.calendar.terminateSave()) return how + *line;
              if (readFile(target.string()) != afterTerminate) return how + "not saved";
            } else {
              state.notes.store(*core::dateFromParts(2026, 12, 15), '*', "", state.notesPath);
              run.h.key(keys::Esc);
              if (!run.h.app.quitting()) return how + "still running";
            }
            // Still this run's notes: a second copy would be turned away.
            if (core::claimNotes(state.notesPath).problem.empty()) return how + "the lock was lost";
            ::stat(target.c_str(), &saved);
            ways += how + (saved.st_ino == old.st_ino ? "in place; " : "replaced; ");
          }
          return ways;
        },
        /*asNobody=*/true);
    const std::string way = c.inPlace ? "in place; " : "replaced; ";
    EXPECT_EQ(got, "terminate: " + way + "quit: " + way) << c.name;
    EXPECT_EQ(readFile(target.string()), afterQuit) << c.name;
    struct stat now {};
    ASSERT_EQ(::stat(target.c_str(), &now), 0) << c.name;
    EXPECT_EQ(now.st_nlink, was.st_nlink) << c.name;
    EXPECT_EQ(now.st_uid, kNobody) << c.name;
    EXPECT_EQ(now.st_mode, was.st_mode) << c.name;
    for (const auto& e : fs::recursive_directory_iterator(d))
      EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << c.name << ": " << e.path();
  }
  // The second link and the symbolic link are still what they were.
  const fs::path top = dir.path;
  EXPECT_TRUE(fs::equivalent(top / "2" / "prog" / "backup.dat", top / "2" / "prog" / "CAL.DAT"));
  EXPECT_TRUE(fs::is_symlink(top / "3" / "prog" / "CAL.DAT"));
}

}  // namespace
}  // namespace daylo::test
