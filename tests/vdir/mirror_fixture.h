// What the vdir mirror's tests share: a private directory with CAL.DAT and the
// vdir in it, runs of the program's start-up and quit on them (without a screen),
// items written as another client would, and the stamps of the files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/notes.h"
#include "core/notes_fixture.h"
#include "vdir/ical_items.h"
#include "vdir/mirror.h"

namespace daylo::vdir::test {

namespace fs = std::filesystem;
using core::test::readFile;
using core::test::writeFile;

inline constexpr std::time_t kNow = 1798186500;  // 25 December 2026, 08:15 UTC

inline core::Serial serial(int y, int m, int d) { return core::dateFromParts(y, m, d).valueOr(0); }

// A record of the table: the day's key, the flag, the text.
inline std::string rec(int y, int m, int d, char flag, const std::string& text) {
  return core::dayKey(serial(y, m, d)) + flag + text;
}

// An item as another client writes it: one VEVENT on a day (YYYYMMDD), all day.
inline std::string event(const std::string& uid, const std::string& date, const std::string& summary,
                         const std::string& extra = "") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Another//Client//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
         "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:" + date + "\r\nSUMMARY:" + summary + "\r\n" + extra +
         "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The file name DAYLO gives a new item of a note.
inline std::string own(core::Serial day, char flag, const std::string& text) {
  return IcalItems([] { return kNow; }).newUid({core::dayKey(day), flag, text}, 0) + ".ics";
}

inline const std::string kAlarmAndCategories =
    "CATEGORIES:FAMILY,DINNER\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
    "TRIGGER:-PT30M\r\nEND:VALARM\r\n";

class MirrorTest : public ::testing::Test {
 protected:
  // One run of the program on the notes and the vdir, up to its first screen.
  struct Run {
    core::NoteStore notes;
    std::unique_ptr<Mirror> mirror;
  };

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "daylo-vdir-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::permissions(root_, fs::perms(0755));  // user nobody must reach into it
    cal_ = (root_ / "CAL.DAT").string();
    dir_ = (root_ / "vdir").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms(0755), ec);
    if (fs::exists(dir_)) fs::permissions(dir_, fs::perms(0755), ec);
    fs::remove_all(root_, ec);
  }
  // Everything removed, for the next case of a table.
  void reset() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(cal_, ec);
  }

  std::unique_ptr<Run> start() {
    auto r = std::make_unique<Run>();
    r->notes.load(cal_);
    r->mirror = std::make_unique<Mirror>(dir_, format_);
    EXPECT_EQ(r->mirror->claim(), "");
    r->notes.mirrorTo(r->mirror.get());
    r->mirror->takeIn(r->notes);
    return r;
  }
  void quit(Run& r) { EXPECT_EQ(core::quitSave(r.notes, cal_), std::nullopt); }
  // A run that only starts and quits; what it reports.
  std::string startAndQuit() {
    auto r = start();
    quit(*r);
    return r->mirror->report();
  }
  // The notepad's OK on a day.
  static void store(Run& r, core::Serial day, char flag, const std::string& text) {
    r.notes.store(day, flag, text, "");
  }

  static std::vector<std::string> records(const core::NoteStore& s) { return core::test::records(s); }

  // An item written as vdirsyncer and khal write one: a new file renamed over the old.
  void put(const std::string& name, const std::string& bytes) {
    fs::create_directories(dir_);
    writeFile(fs::path(dir_) / ("." + name + ".new"), bytes);
    fs::rename(fs::path(dir_) / ("." + name + ".new"), fs::path(dir_) / name);
  }
  // An item changed in its place (an editor, a shell's >).
  void overwrite(const std::string& name, const std::string& bytes) { writeFile(fs::path(dir_) / name, bytes); }
  std::string item(const std::string& name) const { return readFile(fs::path(dir_) / name); }
  // What the mirror's own reading of an item gives.
  ItemReading reading(const std::string& name) const { return format_.read(item(name)); }

  // Every file of the vdir with its stamp (the state file too).
  std::map<std::string, FileStamp> stamps() const {
    std::map<std::string, FileStamp> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      out[name] = stampOf(dir_, name).valueOr({});
    }
    return out;
  }
  // The names whose file is new, gone or not the one it was (size, mtime, inode).
  static std::set<std::string> touched(const std::map<std::string, FileStamp>& before,
                                       const std::map<std::string, FileStamp>& after) {
    std::set<std::string> out;
    for (const auto& [name, st] : before)
      if (!after.count(name) || after.at(name) != st) out.insert(name);
    for (const auto& [name, st] : after)
      if (!before.count(name)) out.insert(name);
    return out;
  }

  fs::path root_;
  std::string cal_, dir_;
  IcalItems format_{[] { return kNow; }};
};

// The notes on both sides of a first mirror: two of DAYLO's, one of another client
// with an alarm and categories.
inline const std::string kDentist = rec(2026, 7, 4, '*', "Dentist 3pm");
inline const std::string kBirthday = rec(1990, 5, 1, '^', "Mum's birthday");
inline const std::string kDinner = rec(2026, 9, 1, '*', "Dinner");
inline const std::string kDinnerItem = event("other-1", "20260901", "Dinner", kAlarmAndCategories);

inline std::string calDat(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) out += r + '\xEE';
  return out;
}

// Those notes mirrored once.
class MirroredTest : public MirrorTest {
 protected:
  void mirrorBase() {
    writeFile(cal_, calDat({kDentist, kBirthday}));
    put("other-1.ics", kDinnerItem);
    EXPECT_EQ(startAndQuit(), "");
    ASSERT_EQ(readFile(cal_), calDat({kDentist, kBirthday, kDinner}));
  }
};

}  // namespace daylo::vdir::test
