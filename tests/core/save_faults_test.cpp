// Saves that are cut short or that the file system refuses: a process killed at a
// random moment of its saves, a file system that is full, one that is read-only.
// The full and read-only file systems are real ones (tmpfs, mounted in a mount
// namespace of a child process); where mounting is not allowed, those tests skip.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/notes.h"
#include "core/notes_file.h"
#include "core/notes_fixture.h"

namespace daylo::core {
namespace {

using namespace test;

// A table of `n` notes from day `first` on, as CAL.DAT holds it.
std::string notesFile(int n, Serial first = 30000, std::string_view text = "A note of some length") {
  NoteStore s;
  for (int i = 0; i < n; ++i) s.store(first + i, '*', std::string(text) + " " + std::to_string(i), "");
  return s.serialize();
}

// Kills a process that saves `a` and `b` in turn to `path`, `rounds` times at a
// random moment, and hands each file it leaves to `check`.
template <typename Check>
void killDuringSaves(const std::string& path, const std::string& a, const std::string& b, int rounds,
                     Check check) {
  std::mt19937 rng(7);
  for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) {
    writeFile(path, a);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (long i = 1;; ++i)
        if (!writeWholeFile(path, i % 2 ? b : a).ok()) ::_exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;
    check(readFile(path), round);
  }
}

TEST_F(NotesTest, AKillAtAnyMomentOfASaveByRenameLeavesTheOldFileOrTheNew) {
  const std::string a = notesFile(3000), b = notesFile(800, 40000, "Another note");
  int old = 0, neu = 0;
  killDuringSaves(cal_, a, b, 150, [&](const std::string& left, int round) {
    ASSERT_TRUE(left == a || left == b) << "round " << round << ": a file of " << left.size() << " bytes";
    (left == a ? old : neu)++;
  });
  ASSERT_TRUE(removeLeftoverTemporaries(cal_).ok());
  EXPECT_EQ(filesIn(dir_), std::set<std::string>{"CAL.DAT"});
  // Both ends were seen, or the kills did not land inside the saves.
  EXPECT_GT(old, 0);
  EXPECT_GT(neu, 0);
}

// Whether `left` is `from` with the head of `to` written over it and its length
// already `to`'s: `to` up to some point, then `from`'s bytes, then (past the end of
// `from`) zeros only.
bool partlyOverwritten(const std::string& left, const std::string& from, const std::string& to) {
  if (left.size() != to.size()) return false;
  std::size_t j = 0;
  while (j < left.size() && left[j] == to[j]) ++j;
  for (std::size_t i = j; i < left.size(); ++i)
    if (left[i] != (i < from.size() ? from[i] : '\0')) return false;
  return true;
}

// A second hard link makes every save an in-place one. That cannot be all or
// nothing, but a shorter file loses the old tail at once: after a kill the file is
// the old one untouched or has the new length, with the new contents written over
// the old ones up to some point. No record of the old tail loads again.
TEST_F(NotesTest, AKillDuringAnInPlaceSaveLeavesNoOldTailThatLoadsAgain) {
  writeFile(cal_, "");
  ASSERT_EQ(::link(cal_.c_str(), (dir_ / "second").c_str()), 0);
  // The long file is the short one with a note before it and many after it:
  // shrinking moves every kept note forward, growing moves them back.
  const std::string shorter = notesFile(400);
  const std::string longer = notesFile(1, 20000, "Deleted") + shorter + notesFile(20000, 50000, "Tail");
  int cut = 0;
  killDuringSaves(cal_, longer, shorter, 150, [&](const std::string& left, int round) {
    if (left == longer || left == shorter) return;
    ++cut;
    ASSERT_TRUE(partlyOverwritten(left, longer, shorter) || partlyOverwritten(left, shorter, longer))
        << "round " << round << ": a file of " << left.size() << " bytes";
  });
  EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"CAL.DAT", "second"}));
  std::printf("%d of 150 kills cut an in-place save short\n", cut);
}

// ---- a full and a read-only file system ----

// What quitting, a signal and the emergency save of a failed store say, each on a
// table pages larger than the file, and whether the file and its directory stayed as
// they were.
std::string everySave(const std::string& path, const std::string& old) {
  std::set<std::string> names = filesIn(fs::path(path).parent_path());
  NoteStore s;
  s.load(path);
  for (Serial d = 40000; d < 40300; ++d) s.store(d, '@', "More than the disk holds", path);
  std::string out = quitSave(s, path).value_or("saved") + "|" + signalSave(s, path).value_or("saved");
  bool fail = false;
  NoteStore e([&fail](std::size_t) { return fail ? Status(Error{kOutOfMemory}) : Status(); });
  e.load(path);
  e.store(40000, '*', std::string(20000, 'x'), path);
  fail = true;
  for (const std::string& m : e.store(40001, '*', "does not fit", path).messages) out += "|" + m;
  if (readFile(path) != old) out += "|the file changed";
  if (filesIn(fs::path(path).parent_path()) != names) out += "|files were left";
  return out;
}

TEST_F(NotesTest, AFullDiskAtQuitAtASignalAndAtTheEmergencySaveKeepsTheOldFile) {
  DAYLO_NEEDS_ROOT("to mount a tmpfs in a private mount namespace");
  const std::string old = notesFile(20);
  for (bool inPlace : {false, true}) {
    std::string got = onTmpfs(dir_, "size=64k,mode=0755", [&] {
      writeFile(cal_, old);
      if (inPlace && ::link(cal_.c_str(), (dir_ / "second").c_str()) != 0) return std::string("no link");
      fillDisk(dir_ / "filler");
      return everySave(cal_, old);
    });
    if (got == "skip") GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(got, "Disk full|daylo: the notes could not be saved to " + cal_ +
                       ": Disk full\n|Out of memory Error.   We will save your work up to this point to "
                       "disk.|Disk full Problem opening CAL.DAT.")
        << (inPlace ? "in place" : "by rename");
  }
}

TEST_F(NotesTest, AReadOnlyFileSystemAtQuitAtASignalAndAtTheEmergencySaveKeepsTheOldFile) {
  DAYLO_NEEDS_ROOT("to mount a tmpfs in a private mount namespace");
  const std::string old = notesFile(20);
  std::string got = onTmpfs(dir_, "size=1m,mode=0755", [&] {
    writeFile(cal_, old);
    if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return std::string("skip");
    return everySave(cal_, old);
  });
  if (got == "skip") GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(got, "Permission denied|daylo: the notes could not be saved to " + cal_ +
                     ": Permission denied\n|Out of memory Error.   We will save your work up to this "
                     "point to disk.|Permission denied Problem opening CAL.DAT.");
}

}  // namespace
}  // namespace daylo::core
