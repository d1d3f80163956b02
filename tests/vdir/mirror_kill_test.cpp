// A run killed (SIGKILL) at any moment of its quit, while the notes file and the
// items are written: every item of the vdir is a whole one, old or new, and the
// next start mends the rest.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "vdir/mirror_fixture.h"

namespace daylo::vdir::test {
namespace {

constexpr int kNotes = 120;

core::Serial dayOf(int i) { return serial(2026, 1, 1) + i; }
std::string textOf(int i, int version) { return "Note " + std::to_string(i) + " version " + std::to_string(version); }

class MirrorKillTest : public MirrorTest {
 protected:
  // A run that changes every note to `version` and quits; in a child process when
  // `pid` is given, which then ends there.
  void changeAll(int version) {
    auto r = start();
    for (int i = 0; i < kNotes; ++i) store(*r, dayOf(i), '*', textOf(i, version));
    quit(*r);
  }
  // The texts of the items, by file name; a file that is not a whole item fails.
  std::map<std::string, std::string> itemTexts() {
    std::map<std::string, std::string> out;
    for (const auto& [name, st] : stamps()) {
      if (name[0] == '.') continue;
      ItemReading got = reading(name);
      EXPECT_TRUE(got.ok) << name << ": " << got.reason << "\n" << item(name);
      out[name] = got.note.text;
    }
    return out;
  }
};

TEST_F(MirrorKillTest, EveryItemIsOldOrNewAndTheNextStartMendsTheRest) {
  changeAll(0);
  // How long a whole quit takes here: the kills fall inside that time.
  auto t0 = std::chrono::steady_clock::now();
  changeAll(1);
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  std::mt19937 rng(11);
  int cut = 0;
  // What the notes held when the killed run began (the last run that ended, or the
  // start that mended after a kill): an item holds that text or the killed run's.
  std::set<std::string> old;
  for (int i = 0; i < kNotes; ++i) old.insert(textOf(i, 1));
  for (int round = 2; round < 30 && !HasFailure(); ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      changeAll(round);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, static_cast<long>(whole.count()))(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++cut;
    // Each item holds its note's old text or its new one, whole. (A run killed before
    // it wrote anything leaves the old text for the next round too.)
    for (const auto& [name, text] : itemTexts()) {
      bool known = old.count(text) > 0;
      for (int i = 0; i < kNotes && !known; ++i) known = text == textOf(i, round);
      EXPECT_TRUE(known) << "round " << round << ": " << name << " holds " << text;
    }
    // The next start puts the vdir in step with the notes: one item for each note,
    // with its text, and nothing left over.
    EXPECT_EQ(startAndQuit(), "") << "round " << round;
    core::NoteStore notes;
    notes.load(cal_);
    std::multiset<std::string> want, got;
    for (const std::string& r : records(notes)) want.insert(r.substr(core::kKeyLength + 1));
    for (const auto& [name, text] : itemTexts()) got.insert(text);
    EXPECT_EQ(got, want) << "round " << round;
    old.clear();
    for (const std::string& text : want) old.insert(text);
    for (const auto& [name, st] : stamps()) EXPECT_FALSE(name.ends_with(".tmp")) << "round " << round << ": " << name;
  }
  std::printf("%d of 28 runs killed before their end (a whole quit took %lld us)\n", cut,
              static_cast<long long>(whole.count()));
  EXPECT_GT(cut, 0);
}

}  // namespace
}  // namespace daylo::vdir::test
