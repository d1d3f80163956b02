/*
 * Holds what start-up works out from its surroundings to fixed answers: today's date from a clock,
 * the program's directory, the path of the notes and the mouse's reset result. The date and path
 * cases are tables of inputs and expected results, each run through one function of the core.
 * Clock, environment values and mouse question are handed in, so those results do not depend on
 * the machine. Only the running program's own path comes from the real process.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "core/mouse_driver.h"
#include "core/state.h"
#include "support/fixed_clock.h"

namespace daylo::test {
namespace {

using namespace std::chrono;

TEST(StartUp, Today) {
  struct Case {
    local_seconds now;
    core::Today want;
  };
  // The edges of the accepted years, 1753 to 2078: the last second of 2078 is still a known date,
  // the next one is not. A row with empty braces expects no date.
  const Case cases[] = {
      {local_days{2000y / February / 29d} + hours{12}, {true, 2000, 2, 29}},
      {local_days{1753y / January / 1d}, {true, 1753, 1, 1}},
      {local_days{2078y / December / 31d} + hours{23} + minutes{59} + seconds{59}, {true, 2078, 12, 31}},
      {local_days{1752y / December / 31d} + hours{23} + minutes{59} + seconds{59}, {}},
      {local_days{2079y / January / 1d}, {}},
      {local_days{1700y / January / 1d}, {}},
      {local_days{2100y / January / 1d}, {}},
  };
  for (const Case& c : cases) {
    core::Today t = core::today(core::FixedClock(c.now));
    EXPECT_EQ(t.known, c.want.known) << c.want.year;
    // For an unknown date only the flag counts; the other fields are not compared.
    if (c.want.known) {
      EXPECT_EQ(t.year, c.want.year);
      EXPECT_EQ(t.month, c.want.month);
      EXPECT_EQ(t.day, c.want.day);
    }
  }
}

TEST(StartUp, ProgramDirectory) {
  // The directory is the text before the last slash, so "/daylo" and a bare "daylo" both give an
  // empty one.
  const std::pair<const char*, const char*> cases[] = {
      {"/daylo", ""},        {"/a/b/daylo", "/a/b"}, {"daylo", ""}, {"a/daylo", "a"},
      {"/opt/daylo/daylo", "/opt/daylo"}, {"/", ""}, {"", ""},
      {"/a/b/", "/a/b"},
  };
  for (auto [path, dir] : cases) EXPECT_EQ(core::programDirOf(path), dir) << path;
  // The notes file: CAL.DAT beside the program unless one was named.
  const std::tuple<const char*, const char*, const char*> notes[] = {
      {"/daylo", "", "/CAL.DAT"},
      {"/a/b/daylo", "", "/a/b/CAL.DAT"},
      {"/a/b/daylo", "/home/me/notes.dat", "/home/me/notes.dat"},
  };
  for (auto [program, named, path] : notes) EXPECT_EQ(core::notesPathOf(program, named), path) << program;
}

// Where a copy keeps its notes: fixed by its build, overridden by a named file.
TEST(StartUp, NotesLocation) {
  using core::NotesPlace;
  // Only an absolute dataHome counts: "xdg" and "~/data" both fall back to .local/share under
  // home, and without an absolute home the path is empty. Slashes at the end are dropped, so "/"
  // gives "/daylo/CAL.DAT". A directory is to be made only for a path derived from these two.
  struct Case {
    NotesPlace place;
    std::string named, dataHome, home;
    std::string path;
    bool makeDirectory;
  } cases[] = {
      {NotesPlace::BesideProgram, "", "/xdg", "/home/ann", "/opt/bin/CAL.DAT", false},
      {NotesPlace::BesideProgram, "/srv/n.dat", "/xdg", "/home/ann", "/srv/n.dat", false},
      {NotesPlace::DataHome, "/srv/n.dat", "/xdg", "/home/ann", "/srv/n.dat", false},
      {NotesPlace::DataHome, "", "/xdg", "/home/ann", "/xdg/daylo/CAL.DAT", true},
      {NotesPlace::DataHome, "", "/xdg//", "/home/ann", "/xdg/daylo/CAL.DAT", true},
      {NotesPlace::DataHome, "", "", "/home/ann", "/home/ann/.local/share/daylo/CAL.DAT", true},
      {NotesPlace::DataHome, "", "xdg", "/home/ann", "/home/ann/.local/share/daylo/CAL.DAT", true},
      {NotesPlace::DataHome, "", "~/data", "/home/ann/", "/home/ann/.local/share/daylo/CAL.DAT", true},
      {NotesPlace::DataHome, "", "/", "/home/ann", "/daylo/CAL.DAT", true},
      {NotesPlace::DataHome, "", "", "/", "/.local/share/daylo/CAL.DAT", true},
      {NotesPlace::DataHome, "", "", "", "", false},  // no place: start-up says so
      {NotesPlace::DataHome, "", "", "home", "", false},
  };
  for (const Case& c : cases) {
    core::NotesLocation got = core::notesLocation(c.place, "/opt/bin/daylo", c.named, {c.dataHome, c.home});
    EXPECT_EQ(got.path, c.path) << c.dataHome << " " << c.home;
    EXPECT_EQ(got.makeDirectory, c.makeDirectory) << c.dataHome << " " << c.home;
  }
}

TEST(StartUp, CurrentProgramPathIsTheRunningFile) {
  std::string p = core::currentProgramPath();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front(), '/');
  // Depends on the test executable's name: renaming that target breaks this line.
  EXPECT_NE(p.find("core_tests"), std::string::npos) << p;
}

TEST(MouseDriver, ResetAsksThePlatformOnce) {
  // Both drivers count into this one variable, so 2 after four resets means one question each.
  int calls = 0;
  core::MouseDriver yes([&] { ++calls; return true; });
  EXPECT_EQ(yes.reset(), -1);
  EXPECT_EQ(yes.reset(), -1);
  core::MouseDriver no([&] { ++calls; return false; });
  EXPECT_EQ(no.reset(), 0);
  EXPECT_EQ(no.reset(), 0);  // a "no" is final: no second question
  EXPECT_EQ(calls, 2);
  core::MouseDriver none(nullptr);
  EXPECT_EQ(none.reset(), 0);
}

}  // namespace
}  // namespace daylo::test
