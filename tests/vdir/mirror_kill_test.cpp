// A run killed (SIGKILL) at any moment of its quit, while the notes file and the
// items are written: every item of the vdir is a whole one, old or new, and the
// next start mends the rest.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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
  // `run` in a child process, killed (SIGKILL) after a random time up to `most`;
  // true when it was killed before its end.
  static bool killedWithin(const std::function<void()>& run, std::chrono::microseconds most, std::mt19937& rng) {
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      run();
      ::_exit(0);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, static_cast<long>(most.count()))(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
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
    if (killedWithin([&] { changeAll(round); }, whole, rng)) ++cut;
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


// A first mirror (no state file) of many notes, beside items that are already
// there: the same notes (the notes file copied to a machine that synced the
// vdir), and another client's notes. Killed at any moment, and then run once
// more, the notes and the items are one to one, no text twice.
TEST_F(MirrorKillTest, AFirstMirrorKilledAnywhereIsFinishedWithoutDoubles) {
  constexpr int kMany = 2000, kThere = 300, kOthers = 100;
  const char flags[] = {'*', ' ', '@', '^'};
  std::vector<std::string> mine;
  std::string cal;
  for (int i = 0; i < kMany; ++i) {
    // Days with one note and days with two or three, of every kind; some texts
    // the same on one day.
    core::Serial day = serial(2026, 1, 1) + i / 3;
    std::string text = i % 7 == 0 ? "Same text" : "Note " + std::to_string(i) + (i % 5 == 0 ? "\r\nsecond line" : "");
    mine.push_back(core::dayKey(day) + flags[i % 4] + text);
    cal += mine.back() + '\xEE';
  }
  auto fill = [&] {
    reset();
    writeFile(cal_, cal);
    fs::create_directories(dir_);
    for (int i = 0; i < kThere; ++i) {
      NoteParts n{mine[i].substr(0, 5), mine[i][5], mine[i].substr(6)};
      put("there-" + std::to_string(i) + ".ics", format_.create(n, "there-" + std::to_string(i)));
    }
    for (int i = 0; i < kOthers; ++i)
      put("other-" + std::to_string(i) + ".ics",
          event("other-" + std::to_string(i), "202603" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1),
                "Other " + std::to_string(i)));
  };
  std::multiset<std::string> want(mine.begin(), mine.end());
  for (int i = 0; i < kOthers; ++i) want.insert(rec(2026, 3, i % 28 + 1, '*', "Other " + std::to_string(i)));
  auto check = [&](const std::string& when) {
    core::NoteStore notes;
    notes.load(cal_);
    std::vector<std::string> got = records(notes);
    EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()), want) << when;
    std::multiset<std::string> items;
    for (const auto& [name, st] : stamps()) {
      if (name[0] == '.') continue;
      EXPECT_FALSE(name.ends_with(".tmp")) << when << ": " << name;
      ItemReading r = reading(name);
      EXPECT_TRUE(r.ok) << when << ": " << name;
      items.insert(r.note.key + r.note.flag + r.note.text);
    }
    EXPECT_EQ(items, want) << when;
  };
  fill();
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(startAndQuit(), "");
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  check("a whole first run");
  std::mt19937 rng(31);
  int cut = 0;
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    fill();
    if (killedWithin([&] { startAndQuit(); }, whole, rng)) ++cut;
    EXPECT_EQ(startAndQuit(), "") << "round " << round;
    check("round " + std::to_string(round));
  }
  std::printf("%d of 20 first runs killed before their end (a whole one took %lld us)\n", cut,
              static_cast<long long>(whole.count()));
  EXPECT_GT(cut, 0);
}

}  // namespace
}  // namespace daylo::vdir::test
