// The program as main runs it: start-up, the event loop, and how it ends; the last
// line of defence when an exception escapes a handler.
#include "program/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "file_tree.h"
#include "month/month_fixture.h"
#include "support/fixed_clock.h"
#include "toolkit/text_box.h"

namespace daylo::test {
namespace {

using namespace std::chrono;

// The calendar on a headless App, its program file in a directory of its own.
struct ProgramFixture {
  explicit ProgramFixture(std::string path = {})
      : clock(local_days{2001y / March / 9d}),
        calendar(h.app, {clock, [] { return 0; }, path.empty() ? dir.path + "/daylo" : path}) {
    writeFile(dir.path + "/CAL.DAT", notes);
  }
  std::string saved() { return readFile(dir.path + "/CAL.DAT"); }
  // Once start-up has read CAL.DAT and the loop waits: a note is added (so that the
  // run has something to save), the file is removed (only the program's own table
  // can bring it back) and `input` pushes what comes next.
  void afterStartUp(std::function<void()> input) {
    h.backend.onIdle = [this, input, done = false]() mutable {
      if (done) return;
      done = true;
      calendar.state().notes.store(*core::dateFromParts(2001, 3, 10), '*', "Plumber",
                                   calendar.state().notesPath);
      std::filesystem::remove(dir.path + "/CAL.DAT");
      input();
    };
  }

  const std::string notes = test::calDat({record(2001, 3, 9, '*', "Dentist")});
  const std::string changed =
      test::calDat({record(2001, 3, 9, '*', "Dentist"), record(2001, 3, 10, '*', "Plumber")});
  TempDir dir;
  core::FixedClock clock;
  Harness h{false};
  program::Program calendar;
};

TEST(Program, QuitEndsTheRunWithStatusZeroAndTheNotesSaved) {
  ProgramFixture f;
  f.afterStartUp([&] { f.h.backend.pushKey(tk::keys::Esc, 0, "\x1b"); });
  program::Ending end = f.calendar.run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.message, "");
  EXPECT_EQ(f.saved(), f.changed);
}

TEST(Program, ATerminateSavesWithoutAMessageBox) {
  ProgramFixture f;
  f.afterStartUp([&] { f.h.backend.push(tk::Event::terminate()); });
  program::Ending end = f.calendar.run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(f.saved(), f.changed);
  EXPECT_TRUE(f.h.backend.messages().empty());
}

// A stop signal while the shell runs saves at once, the shell still running; the
// program ends once the shell has ended (the signal, raised again then, is a
// Terminate), with nothing left to write.
TEST(Program, AStopSignalWhileTheShellRunsSavesAtOnce) {
  struct StoppedShell final : core::CommandRunner {
    core::Status runInteractiveShell(const std::function<void()>& onStopSignal) override {
      onStopSignal();  // the signal, while the shell runs
      onStopSignal();  // and again: nothing more to write
      whileRunning = readFile(path);
      std::filesystem::remove(path);
      backend->push(tk::Event::terminate());  // raised again once the shell has ended
      return {};
    }
    std::string path;
    tk::HeadlessBackend* backend = nullptr;
    std::string whileRunning;
  };
  TempDir dir;
  core::FixedClock clock(local_days{2001y / March / 9d});
  Harness h{false};
  StoppedShell shell;
  shell.path = dir.path + "/CAL.DAT";
  shell.backend = &h.backend;
  program::Program calendar(h.app, {clock, [] { return 0; }, dir.path + "/daylo", {}, nullptr, &shell});
  h.backend.onIdle = [&, done = false]() mutable {
    if (done) return;
    done = true;
    calendar.state().notes.store(*core::dateFromParts(2001, 3, 10), '*', "Plumber", shell.path);
    h.backend.pushKey('S', tk::shift::Alt);  // "&Shell"
  };
  program::Ending end = calendar.run();
  EXPECT_EQ(shell.whileRunning, test::calDat({record(2001, 3, 10, '*', "Plumber")}));
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.message, "");
  EXPECT_FALSE(std::filesystem::exists(shell.path)) << "saved again at the end";
}

TEST(Program, AnExceptionFromAHandlerSavesTheNotesAndEndsWithAMessage) {
  struct Case {
    const char* what;
    std::function<void()> thrower;
    std::string reason;
  };
  const Case cases[] = {
      {"std::exception", [] { throw std::runtime_error("boom\x1b[2J"); }, "boom?[2J"},
      {"anything else", [] { throw 42; }, "an unknown exception"},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.calendar.monthView().hooks.openYearView = c.thrower;
    f.afterStartUp([&] { f.h.backend.pushKey('Y', tk::shift::Alt); });  // "&Year"
    program::Ending end = f.calendar.run();
    EXPECT_EQ(end.status, program::kInternalErrorStatus) << c.what;
    EXPECT_EQ(end.message, "daylo: stopped by an internal error (" + c.reason + "); the notes were saved.\n")
        << c.what;
    EXPECT_EQ(f.saved(), f.changed) << c.what;
  }
}

TEST(Program, AnExceptionWhenTheNotesCannotBeSavedSaysSo) {
  ProgramFixture f("/nonexistent-daylo-dir/daylo");
  f.calendar.monthView().hooks.showMonthHelp = [] { throw std::logic_error("bad"); };
  f.afterStartUp([&] { f.h.backend.pushKey(tk::keys::F1); });
  program::Ending end = f.calendar.run();
  EXPECT_EQ(end.status, program::kInternalErrorStatus);
  EXPECT_EQ(end.message,
            "daylo: stopped by an internal error (bad).\n"
            "daylo: the notes could not be saved to /nonexistent-daylo-dir/CAL.DAT: Path not found\n");
}

TEST(Program, TheNotepadsFileWindowWorksOnTheFileSystemItIsGiven) {
  FileTree tree;
  tree.dir("/home/me");
  tree.file("/home/me/todo.txt", "milk");
  tk::RootedFileSystem files(tree.root().string(), "/home/me");
  TempDir dir;
  core::FixedClock clock(local_days{2001y / March / 9d});
  Harness h{false};
  program::Program calendar(h.app, {.clock = clock, .mouseReset = [] { return 0; },
                                    .programPath = dir.path + "/daylo", .fileSystem = &files});
  calendar.startUp();
  tk::Form notepad(h.app, "Form2");
  tk::TextBox text("Text1", true);
  notepad.adopt(text);
  notepad.show();
  calendar.openFileAccess(text);
  files::FileAccess& window = calendar.fileAccess();
  ASSERT_TRUE(window.form().visible());
  EXPECT_EQ(window.fileList().path(), "/home/me");
  window.fileList().setListIndex(0);
  window.addFileToNotepad(files::FileAccess::Trigger::Button);
  EXPECT_EQ(text.text(), "milk");
  EXPECT_FALSE(window.form().visible());
}

}  // namespace
}  // namespace daylo::test
