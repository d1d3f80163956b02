// The notes mirrored in a vdir: the start-up merge, the save's mirror, a clash,
// the items left unread, the directory made or refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ical/calendar_file.h"
#include "vdir/mirror_fixture.h"

namespace daylo::vdir::test {
namespace {

TEST_F(MirrorTest, AFirstMirrorWritesEveryNoteAndTakesInWhatIsThereWithoutDoubles) {
  writeFile(cal_, calDat({kDentist, kBirthday, rec(2026, 8, 10, '*', "Holiday")}));
  put("other-1.ics", event("other-1", "20260704", "Lunch with Bob"));  // a day with another note
  put("other-2.ics", event("other-2", "20260810", "Holiday"));         // the same note
  put("other-3.ics", kDinnerItem);                                      // a day without one
  auto before = stamps();
  auto r = start();
  // One note for each item, never joined with the day's other note; the item that
  // is the same note as one of the table is that note's.
  EXPECT_EQ(records(r->notes), (std::vector<std::string>{kDentist, kBirthday, rec(2026, 8, 10, '*', "Holiday"),
                                                         rec(2026, 7, 4, '*', "Lunch with Bob"), kDinner}));
  quit(*r);
  r.reset();
  auto after = stamps();
  // Each of DAYLO's notes without an item got one; the other client's items stayed
  // as they were.
  EXPECT_EQ(touched(before, after),
            (std::set<std::string>{own(serial(2026, 7, 4), '*', "Dentist 3pm"), own(serial(1990, 5, 1), '^', "Mum's birthday"), ".daylo-state"}));
  EXPECT_EQ(reading(own(serial(2026, 7, 4), '*', "Dentist 3pm")).note, (NoteParts{core::dayKey(serial(2026, 7, 4)), '*', "Dentist 3pm"}));
  EXPECT_EQ(reading(own(serial(2026, 7, 4), '*', "Dentist 3pm")).uid + ".ics", own(serial(2026, 7, 4), '*', "Dentist 3pm"));
  EXPECT_EQ(reading(own(serial(1990, 5, 1), '^', "Mum's birthday")).note, (NoteParts{core::dayKey(serial(1990, 5, 1)), '^', "Mum's birthday"}));
  EXPECT_NE(item(own(serial(1990, 5, 1), '^', "Mum's birthday")).find("RRULE:FREQ=YEARLY\r\n"), std::string::npos);
  // A run that changes nothing touches nothing, the notes file neither.
  const std::string cal = readFile(cal_);
  EXPECT_EQ(startAndQuit(), "");
  EXPECT_EQ(touched(after, stamps()), std::set<std::string>{});
  EXPECT_EQ(readFile(cal_), cal);
}

// A new item's UID names its day and what its note says: the same note mirrored on
// two machines is one item to a sync, two notes of one day written on two machines
// before a sync are two. Letters, digits and '-' only (a file name everywhere).
TEST_F(MirrorTest, ANewItemsUidNamesItsDayAndWhatItsNoteSays) {
  auto uid = [this](char flag, const std::string& text, int n = 0) {
    return format_.newUid({core::dayKey(serial(2026, 7, 4)), flag, text}, n);
  };
  EXPECT_TRUE(uid('*', "Dentist").starts_with("daylo-20260704-")) << uid('*', "Dentist");
  EXPECT_EQ(uid('*', "Dentist"), uid('*', "Dentist"));
  EXPECT_NE(uid('*', "Dentist"), uid('*', "Dentist 3pm"));
  EXPECT_NE(uid('*', "Dentist"), uid('@', "Dentist"));
  EXPECT_NE(uid('*', "Dentist"), uid('*', "Dentist", 1));
  for (const std::string& u : {uid('*', "caf\x82, \\ ; x"), uid('^', "Anna", 2)})
    EXPECT_EQ(u.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"), std::string::npos)
        << u;
}

// What another client or a sync did in the vdir between two runs, and the notes
// the next start shows. No file but those named is touched by that run's quit.
TEST_F(MirroredTest, TheStartTakesInWhatChangedInTheDirectory) {
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> notes;
    std::set<std::string> written;  // by the quit that follows
    std::string report;
  } cases[] = {
      {"a new item", [this] { put("x.ics", event("x", "20261003", "Concert")); },
       {kDentist, kBirthday, kDinner, rec(2026, 10, 3, '*', "Concert")}, {".daylo-state"}, ""},
      {"a new item on a day with a note",
       [this] { put("x.ics", event("x", "20260704", "Bring the card")); },
       {kDentist, kBirthday, kDinner, rec(2026, 7, 4, '*', "Bring the card")}, {".daylo-state"}, ""},
      {"a changed item",
       [this] { put("other-1.ics", event("other-1", "20260901", "Dinner at 8", kAlarmAndCategories)); },
       {kDentist, kBirthday, rec(2026, 9, 1, '*', "Dinner at 8")}, {".daylo-state"}, ""},
      {"an item moved to another day",
       [this] { put("other-1.ics", event("other-1", "20260902", "Dinner")); },
       {kDentist, kBirthday, rec(2026, 9, 2, '*', "Dinner")}, {".daylo-state"}, ""},
      {"a removed item", [this] { fs::remove(fs::path(dir_) / own(serial(2026, 7, 4), '*', "Dentist 3pm")); },
       {kBirthday, kDinner}, {".daylo-state"}, ""},
      {"an item renamed by another tool",
       [this] { fs::rename(fs::path(dir_) / "other-1.ics", fs::path(dir_) / "moved.ics"); },
       {kDentist, kBirthday, kDinner}, {".daylo-state"}, ""},
      {"an item renamed and changed",
       [this] {
         fs::remove(fs::path(dir_) / "other-1.ics");
         put("moved.ics", event("other-1", "20260901", "Dinner at 8"));
       },
       {kDentist, kBirthday, rec(2026, 9, 1, '*', "Dinner at 8")}, {".daylo-state"}, ""},
      {"items that give no note",
       [this] {
         put("junk.ics", "no calendar at all");
         put("early.ics", event("early", "17000101", "Too early"));
         put("task.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Task\r\n"
                           "END:VTODO\r\nEND:VCALENDAR\r\n");
       },
       {kDentist, kBirthday, kDinner}, {".daylo-state"}, "early.ics junk.ics task.ics"},
      {"a recurring event, a timed one and a to-do, shown but never written",
       [this] {
         put("weekly.ics", event("weekly", "20261005", "Standup", "RRULE:FREQ=WEEKLY;COUNT=3\r\n"));
         put("timed.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:timed\r\n"
                            "DTSTART:20261002T093000\r\nSUMMARY:Standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
         put("task.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Task\r\n"
                           "DUE;VALUE=DATE:20261001\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
       },
       {kDentist, kBirthday, kDinner, rec(2026, 10, 1, '*', "To do: Task"), rec(2026, 10, 2, '*', "9:30 Standup"),
        rec(2026, 10, 5, '*', "Standup"),
        rec(2026, 10, 12, '*', "Standup"), rec(2026, 10, 19, '*', "Standup")},
       {".daylo-state"}, ""},
      {"a weekly event with one occurrence moved by a component of its own",
       [this] {
         put("moved.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:w\r\n"
                            "RECURRENCE-ID;VALUE=DATE:20261012\r\nDTSTART;VALUE=DATE:20261013\r\n"
                            "SUMMARY:Standup moved\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:w\r\n"
                            "DTSTART;VALUE=DATE:20261005\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                            "SUMMARY:Standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
       },
       {kDentist, kBirthday, kDinner, rec(2026, 10, 5, '*', "Standup"), rec(2026, 10, 13, '*', "Standup moved"),
        rec(2026, 10, 19, '*', "Standup")},
       {".daylo-state"}, ""},
      {"nothing", [] {}, {kDentist, kBirthday, kDinner}, {}, ""},
  };
  for (const Case& c : cases) {
    reset();
    mirrorBase();
    c.act();
    auto before = stamps();
    auto r = start();
    EXPECT_EQ(records(r->notes), c.notes) << c.name;
    quit(*r);
    std::string report = r->mirror->report();
    r.reset();
    auto after = stamps();
    EXPECT_EQ(touched(before, after), c.written) << c.name;
    // The files left unread are named, each once, and stay.
    for (const char* name : {"early.ics", "junk.ics", "task.ics"}) {
      bool named = c.report.find(name) != std::string::npos;
      EXPECT_EQ(report.find(name) != std::string::npos, named) << c.name << ": " << report;
      EXPECT_EQ(report.find(name) == report.rfind(name), true) << c.name << ": " << report;
      EXPECT_TRUE(!named || fs::exists(fs::path(dir_) / name)) << c.name;
    }
    // Taken in once: the next run changes nothing.
    const std::string cal = readFile(cal_);
    startAndQuit();
    EXPECT_EQ(touched(after, stamps()), std::set<std::string>{}) << c.name;
    EXPECT_EQ(readFile(cal_), cal) << c.name;
  }
}

// Names in the vdir that are no plain item: a pipe (never opened, so the start
// cannot hang on it), a directory, a link to an item (followed, as vdirsyncer and
// khal follow it) and a link to the pipe; and an item far too big to be a note,
// named as left alone like any other that gives no note.
TEST_F(MirroredTest, WhatIsNoPlainItemIsLeftAloneAndAHugeItemIsNamed) {
  mirrorBase();
  const fs::path vdir(dir_);
  ASSERT_EQ(::mkfifo((vdir / "pipe.ics").c_str(), 0600), 0);
  fs::create_directory(vdir / "folder.ics");
  writeFile(root_ / "elsewhere.ics", event("linked", "20261003", "Concert"));
  fs::create_symlink(root_ / "elsewhere.ics", vdir / "link.ics");
  fs::create_symlink(vdir / "pipe.ics", vdir / "to-pipe.ics");
  std::string huge = event("huge", "20261004", "Big") ;
  huge.insert(huge.find("SUMMARY:"), "DESCRIPTION:" + std::string(kMaxItemSize, 'x') + "\r\n");
  put("huge.ics", huge);

  for (int run = 0; run < 2; ++run) {
    auto r = start();
    EXPECT_EQ(records(r->notes),
              (std::vector<std::string>{kDentist, kBirthday, kDinner, rec(2026, 10, 3, '*', "Concert")}))
        << run;
    quit(*r);
    // Named at the end of every run until it changes, and kept.
    EXPECT_EQ(r->mirror->report(), "daylo: " + dir_ + "/huge.ics was left as it is: it is larger than 16 MiB\n")
        << run;
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(vdir / "pipe.ics")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(vdir / "to-pipe.ics")));
  EXPECT_TRUE(fs::is_directory(vdir / "folder.ics"));
  EXPECT_EQ(fs::file_size(vdir / "huge.ics"), huge.size());
  EXPECT_EQ(readFile(root_ / "elsewhere.ics"), event("linked", "20261003", "Concert"));
}

// A pipe put in an item's place while DAYLO runs, the item's note edited: the pipe
// is never opened (opening it would wake a writer waiting on it), the save does not
// hang on it, and the note stays in the notes and gets a file of its own.
TEST_F(MirroredTest, APipeInAnItemsPlaceIsNeverOpened) {
  mirrorBase();
  const std::string pipe = (fs::path(dir_) / "other-1.ics").string();
  auto r = start();
  fs::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> woken{false};
  std::thread writer([&] {
    int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    woken = true;
    if (fd >= 0) ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer waits in its open
  EXPECT_FALSE(readItem(dir_, "other-1.ics"));
  store(*r, serial(2026, 9, 1), '*', "Dinner at 9");
  quit(*r);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(woken);
  int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // lets the writer go
  writer.join();
  if (reader >= 0) ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  // The item counts as gone: the note, changed here, gets a file of its own.
  EXPECT_EQ(r->mirror->report(), "");
  EXPECT_EQ(reading(own(serial(2026, 9, 1), '*', "Dinner at 9")).note.text, "Dinner at 9");
  EXPECT_EQ(records(r->notes)[2], rec(2026, 9, 1, '*', "Dinner at 9"));
  EXPECT_EQ(readFile(cal_), calDat({kDentist, kBirthday, rec(2026, 9, 1, '*', "Dinner at 9")}));
}

// An import does not touch the vdir (it may run while DAYLO_VDIR is set): the next
// start on the vdir mirrors what it added, on a day of its own or after a mirrored
// note's text, and the run after that touches nothing.
TEST_F(MirroredTest, WhatAnImportAddedIsMirroredByTheNextRun) {
  mirrorBase();
  const auto mirrored = stamps();
  ical::RunOutcome in = ical::importNotes(cal_, "in.ics", event("a", "20261224", "Carols"));
  ASSERT_EQ(in.status, 0) << in.err;
  in = ical::importNotes(cal_, "in.ics", event("b", "20260704", "Bring the card"));
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(stamps(), mirrored);

  EXPECT_EQ(startAndQuit(), "");
  EXPECT_EQ(touched(mirrored, stamps()), (std::set<std::string>{own(serial(2026, 7, 4), '*', "Dentist 3pm"), own(serial(2026, 12, 24), '*', "Carols"), ".daylo-state"}));
  EXPECT_EQ(reading(own(serial(2026, 12, 24), '*', "Carols")).note.text, "Carols");
  EXPECT_EQ(reading(own(serial(2026, 7, 4), '*', "Dentist 3pm")).note.text, "Dentist 3pm\r\n\r\nBring the card");
  const auto after = stamps();
  EXPECT_EQ(startAndQuit(), "");
  EXPECT_EQ(touched(after, stamps()), std::set<std::string>{});
}

// A vdir whose path holds a blank, a line break and a byte that is no UTF-8: mirrored
// as any other, and named printably.
TEST_F(MirrorTest, AVdirOnAnOddPathIsMirroredAndNamedPrintably) {
  dir_ = (root_ / "my notes\n\xff").string();
  writeFile(cal_, calDat({kDentist}));
  put("junk.ics", "no calendar at all");
  std::string report = startAndQuit();
  EXPECT_EQ(reading(own(serial(2026, 7, 4), '*', "Dentist 3pm")).note.text, "Dentist 3pm");
  EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
  EXPECT_NE(report.find("junk.ics was left as it is: it is not iCalendar"), std::string::npos) << report;
  EXPECT_EQ(report.find('\xff'), std::string::npos) << report;
}

// What the user did in DAYLO, and the files the quit writes: no other is touched.
TEST_F(MirroredTest, TheSaveWritesWhatChangedAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(MirrorTest::Run&)> act;
    std::set<std::string> touched;
  } cases[] = {
      {"a note added", [](Run& r) { store(r, serial(2026, 12, 24), '*', "Party"); },
       {own(serial(2026, 12, 24), '*', "Party"), ".daylo-state"}},
      {"a note changed", [](Run& r) { store(r, serial(2026, 7, 4), '*', "Dentist 4pm"); },
       {own(serial(2026, 7, 4), '*', "Dentist 3pm"), ".daylo-state"}},
      {"a note deleted", [](Run& r) { store(r, serial(2026, 7, 4), '*', ""); }, {own(serial(2026, 7, 4), '*', "Dentist 3pm"), ".daylo-state"}},
      {"another client's note changed", [](Run& r) { store(r, serial(2026, 9, 1), '*', "Dinner with Ann"); },
       {"other-1.ics", ".daylo-state"}},
      {"a note shown now", [](Run& r) { store(r, serial(1990, 5, 1), '@', "Mum's birthday"); },
       {own(serial(1990, 5, 1), '^', "Mum's birthday"), ".daylo-state"}},
      {"a note stored as it was", [](Run& r) { store(r, serial(2026, 7, 4), '*', "Dentist 3pm"); }, {}},
  };
  for (const Case& c : cases) {
    reset();
    mirrorBase();
    auto before = stamps();
    auto r = start();
    c.act(*r);
    quit(*r);
    EXPECT_EQ(touched(before, stamps()), c.touched) << c.name;
    EXPECT_EQ(r->mirror->report(), "") << c.name;
    r.reset();
  }
  // The last of them: each item now holds its note.
  auto r = start();
  for (const auto& [name, st] : stamps()) {
    if (name[0] == '.') continue;
    ItemReading got = reading(name);
    ASSERT_TRUE(got.ok) << name;
    EXPECT_TRUE(r->notes.find(core::keySerial(got.note.key))) << name;
  }
}

// A recurring event's dates show as notes, but its file is another client's to
// change: a date edited in DAYLO becomes a note of DAYLO's own (a file of its own),
// one deleted goes from the notes only, and the event's file is never touched.
TEST_F(MirroredTest, ARecurringEventIsShownButNeverWritten) {
  mirrorBase();
  put("weekly.ics", event("weekly", "20261005", "Standup", "RRULE:FREQ=WEEKLY;COUNT=3\r\n"));
  EXPECT_EQ(startAndQuit(), "");
  auto before = stamps();
  {
    auto r = start();
    store(*r, serial(2026, 10, 12), '*', "Standup moved to 10");
    store(*r, serial(2026, 10, 19), '*', "");
    quit(*r);
  }
  EXPECT_EQ(touched(before, stamps()), (std::set<std::string>{own(serial(2026, 10, 12), '*', "Standup moved to 10"), ".daylo-state"}));
  EXPECT_EQ(reading(own(serial(2026, 10, 12), '*', "Standup moved to 10")).note.text, "Standup moved to 10");
  // And so it stays: the event's file did not change, its dates do not come back.
  auto r = start();
  EXPECT_EQ(records(r->notes), (std::vector<std::string>{kDentist, kBirthday, kDinner,
                                                         rec(2026, 10, 5, '*', "Standup"),
                                                         rec(2026, 10, 12, '*', "Standup moved to 10")}));
  quit(*r);
  // Changed there, its dates come anew: the one edited here stays DAYLO's.
  r.reset();
  put("weekly.ics", event("weekly", "20261005", "Standup at 9", "RRULE:FREQ=WEEKLY;COUNT=2\r\n"));
  r = start();
  EXPECT_EQ(records(r->notes), (std::vector<std::string>{
                                   kDentist, kBirthday, kDinner,
                                   rec(2026, 10, 12, '*', "Standup moved to 10"),
                                   rec(2026, 10, 5, '*', "Standup at 9"), rec(2026, 10, 12, '*', "Standup at 9")}));
}

// An item of another client edited in DAYLO keeps its UID, its file name and all
// that DAYLO does not know; only the date, the rule, the text and the display flag
// are DAYLO's.
TEST_F(MirroredTest, AnotherClientsItemEditedKeepsItsUidNameAlarmAndCategories) {
  mirrorBase();
  auto r = start();
  store(*r, serial(2026, 9, 1), core::kOnceHidden, "Dinner with Ann, at 8; bring wine");
  quit(*r);
  std::string got = item("other-1.ics");
  ItemReading read = reading("other-1.ics");
  EXPECT_EQ(read.uid, "other-1");
  EXPECT_EQ(read.note, (NoteParts{core::dayKey(serial(2026, 9, 1)), ' ', "Dinner with Ann, at 8; bring wine"}));
  // (libical writes the two categories as two properties, which RFC 5545 takes as
  // the same.)
  for (const char* kept : {"CATEGORIES:FAMILY\r\n", "CATEGORIES:DINNER\r\n", "BEGIN:VALARM\r\n", "TRIGGER:-PT30M\r\n",
                           "PRODID:-//Another//Client//EN\r\n", "X-DAYLO-DISPLAY:FALSE\r\n"})
    EXPECT_NE(got.find(kept), std::string::npos) << kept << " in\n" << got;
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_FALSE(e.path().filename().string().starts_with("daylo-20260901")) << e.path();
}

// Changed on both sides: the note holds DAYLO's text, the line saying that the
// other follows, and the other text; the item is written back with both.
TEST_F(MirroredTest, AClashKeepsBothTexts) {
  const std::string both = std::string("Dinner with Ann\r\n") + std::string(kClashLine) + "\r\nDinner at 8";
  // While the program runs.
  mirrorBase();
  {
    auto r = start();
    put("other-1.ics", event("other-1", "20260901", "Dinner at 8", kAlarmAndCategories));
    store(*r, serial(2026, 9, 1), '*', "Dinner with Ann");
    quit(*r);
    EXPECT_EQ(records(r->notes)[2], rec(2026, 9, 1, '*', both));
  }
  EXPECT_EQ(reading("other-1.ics").note.text, both);
  EXPECT_NE(item("other-1.ics").find("BEGIN:VALARM"), std::string::npos);
  EXPECT_EQ(readFile(cal_), calDat({kDentist, kBirthday, rec(2026, 9, 1, '*', both)}));
  // And that is the end of it: the next run touches nothing.
  auto settled = stamps();
  EXPECT_EQ(startAndQuit(), "");
  EXPECT_EQ(touched(settled, stamps()), std::set<std::string>{});
  // Between two runs: the notes changed by a run without the vdir.
  reset();
  mirrorBase();
  {
    core::NoteStore plain;
    plain.load(cal_);
    plain.store(serial(2026, 9, 1), '*', "Dinner with Ann", cal_);
    ASSERT_TRUE(plain.save(cal_).ok());
  }
  put("other-1.ics", event("other-1", "20260901", "Dinner at 8", kAlarmAndCategories));
  {
    auto r = start();
    EXPECT_EQ(records(r->notes)[2], rec(2026, 9, 1, '*', both));
    quit(*r);
  }
  EXPECT_EQ(reading("other-1.ics").note.text, both);
  // Changed only there while the program ran: left for the next start.
  reset();
  mirrorBase();
  {
    auto r = start();
    put("other-1.ics", event("other-1", "20260901", "Dinner at 8", kAlarmAndCategories));
    auto before = stamps();
    store(*r, serial(2026, 7, 4), '*', "Dentist 4pm");
    quit(*r);
    EXPECT_EQ(touched(before, stamps()), (std::set<std::string>{own(serial(2026, 7, 4), '*', "Dentist 3pm"), ".daylo-state"}));
  }
  auto r = start();
  EXPECT_EQ(records(r->notes)[2], rec(2026, 9, 1, '*', "Dinner at 8"));
}

// A start on a directory where nothing was added, removed or renamed since the
// last mirror reads nothing before its first screen; a file changed in its place
// (which only its own stamp tells) is taken in by the first save, with a clash's
// both texts when its note was edited too.
TEST_F(MirroredTest, AFileChangedInPlaceIsTakenInByTheFirstSave) {
  mirrorBase();
  overwrite("other-1.ics", event("other-1", "20260901", "Dinner at 8", kAlarmAndCategories));
  {
    auto r = start();
    EXPECT_EQ(records(r->notes), (std::vector<std::string>{kDentist, kBirthday, kDinner}));
    quit(*r);
    EXPECT_EQ(records(r->notes), (std::vector<std::string>{kDentist, kBirthday, rec(2026, 9, 1, '*', "Dinner at 8")}));
  }
  EXPECT_EQ(readFile(cal_), calDat({kDentist, kBirthday, rec(2026, 9, 1, '*', "Dinner at 8")}));
  overwrite("other-1.ics", event("other-1", "20260901", "Dinner at 9", kAlarmAndCategories));
  auto r = start();
  store(*r, serial(2026, 9, 1), '*', "Dinner with Ann");
  quit(*r);
  const std::string both = "Dinner with Ann\r\n" + std::string(kClashLine) + "\r\nDinner at 9";
  EXPECT_EQ(records(r->notes)[2], rec(2026, 9, 1, '*', both));
  EXPECT_EQ(reading("other-1.ics").note.text, both);
}

TEST_F(MirrorTest, TheDirectoryIsMadeWhenMissingAndRefusedWhenItCannotServe) {
  // Missing: made with its parents, private to the user.
  std::string deep = (root_ / "a" / "b" / "cal").string();
  EXPECT_EQ(Mirror(deep, format_).claim(), "");
  struct stat st {};
  ASSERT_EQ(::stat(deep.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((root_ / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A file in its place.
  writeFile(root_ / "file", "x");
  EXPECT_EQ(Mirror((root_ / "file").string(), format_).claim(),
            "daylo: the vdir " + (root_ / "file").string() + " is not a directory\n");
  // Held by another copy.
  Mirror first(dir_, format_);
  ASSERT_EQ(first.claim(), "");
  EXPECT_EQ(Mirror(dir_, format_).claim(), "daylo: the vdir " + dir_ + " is in use by another copy of DAYLO\n");
  // One this user may not write.
  fs::create_directories(root_ / "ro");
  fs::permissions(root_ / "ro", fs::perms(0555));
  std::string said = core::test::inChild([&] { return Mirror((root_ / "ro").string(), format_).claim(); },
                                         /*asNobody=*/true);
  EXPECT_EQ(said, "daylo: the vdir " + (root_ / "ro").string() + " cannot be written: Permission denied\n");
}

// A notes file that cannot be read leaves the vdir alone: no item is taken in, and
// none removed because the table is empty.
TEST_F(MirroredTest, NotesThatCannotBeReadLeaveTheVdirAlone) {
  mirrorBase();
  fs::permissions(dir_, fs::perms(0777));
  auto before = stamps();
  fs::permissions(cal_, fs::perms(0));
  std::string said = core::test::inChild(
      [&] {
        auto r = start();
        quit(*r);
        return r->mirror->report();
      },
      /*asNobody=*/true);
  fs::permissions(cal_, fs::perms(0644));
  EXPECT_EQ(said, "daylo: the notes could not be read, so the vdir " + dir_ + " was left as it is\n");
  EXPECT_EQ(touched(before, stamps()), std::set<std::string>{});
}

// Notes and items one to one: what the start of a run with nothing typed does to
// items whose texts are the same as notes', to several items of one day, to
// every-year items of one month and day, and to items DAYLO cannot write back.
TEST_F(MirroredTest, EachItemIsOneNoteAndNoItemGoesForItsText) {
  mirrorBase();
  auto names = [this] {
    std::set<std::string> out;
    for (const auto& [name, st] : stamps())
      if (name[0] != '.') out.insert(name);
    return out;
  };
  // Another client's items with the text of a note of the day, of a part of it,
  // and a second every-year note of a month and day over another year's.
  put("same.ics", event("same", "20260704", "Dentist 3pm", kAlarmAndCategories));
  put("part.ics", event("part", "20260901", "Dinner"));
  put("yearly.ics", event("yearly", "19910501", "Mum's party", "RRULE:FREQ=YEARLY\r\n"));
  const std::set<std::string> all = names();
  for (int run = 0; run < 3; ++run) {
    auto r = start();
    EXPECT_EQ(records(r->notes),
              (std::vector<std::string>{kDentist, kBirthday, kDinner, rec(1991, 5, 1, '@', "Mum's party"),
                                        rec(2026, 7, 4, '*', "Dentist 3pm"), rec(2026, 9, 1, '*', "Dinner")}))
        << run;
    quit(*r);
    EXPECT_EQ(names(), all) << run;
    EXPECT_NE(item("same.ics").find("BEGIN:VALARM"), std::string::npos);
  }
  // Each every-year item keeps its year and flag when the other's note is edited.
  const std::string party = item("yearly.ics");
  {
    auto r = start();
    r->notes.setRecord(1, rec(1990, 5, 1, '@', "Mum's birthday!"));
    quit(*r);
  }
  EXPECT_EQ(item("yearly.ics"), party);
  EXPECT_EQ(reading(own(serial(1990, 5, 1), '^', "Mum's birthday")).note,
            (NoteParts{core::dayKey(serial(1990, 5, 1)), '@', "Mum's birthday!"}));
  // One of two notes of a day deleted: its own item goes, the other stays.
  {
    auto r = start();
    r->notes.eraseEntry(4);
    quit(*r);
  }
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "same.ics"));
  EXPECT_TRUE(fs::exists(fs::path(dir_) / own(serial(2026, 7, 4), '*', "Dentist 3pm")));
}

// An item DAYLO cannot write back (timed, repeating, a to-do) whose notes are
// changed or deleted in the table: its file is never touched, and what went
// never comes back, however many runs follow.
TEST_F(MirroredTest, AReadOnlyItemsDeletedNoteNeverComesBack) {
  mirrorBase();
  put("timed.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:timed\r\n"
                   "DTSTART:20261002T093000\r\nSUMMARY:Standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  put("task.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Task\r\n"
                  "DUE;VALUE=DATE:20261001\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(startAndQuit(), "");
  const auto before = stamps();
  {
    auto r = start();
    ASSERT_EQ(records(r->notes).size(), 5u);
    EXPECT_TRUE(r->mirror->readOnly(r->notes, 3));
    EXPECT_TRUE(r->mirror->readOnly(r->notes, 4));
    EXPECT_FALSE(r->mirror->readOnly(r->notes, 0));
    r->notes.eraseEntry(4);
    r->notes.eraseEntry(3);
    quit(*r);
  }
  for (int run = 0; run < 3; ++run) {
    auto r = start();
    EXPECT_EQ(records(r->notes), (std::vector<std::string>{kDentist, kBirthday, kDinner})) << run;
    quit(*r);
  }
  auto after = stamps();
  EXPECT_EQ(after["timed.ics"], before.at("timed.ics"));
  EXPECT_EQ(after["task.ics"], before.at("task.ics"));
}

// A title changed by another client (which leaves DESCRIPTION alone): the new
// title and the rest of the note, nothing stale.
TEST_F(MirroredTest, ATitleChangedElsewhereGivesTheNewTitleAndTheRest) {
  mirrorBase();
  const std::string name = own(serial(2026, 7, 4), '*', "Dentist 3pm");
  {
    auto r = start();
    r->notes.setRecord(0, rec(2026, 7, 4, '*', "Dentist 3pm\r\nbring the card"));
    quit(*r);
  }
  std::string bytes = item(name);
  ASSERT_NE(bytes.find("SUMMARY:Dentist 3pm\r\n"), std::string::npos) << bytes;
  ASSERT_NE(bytes.find("DESCRIPTION:bring the card\r\n"), std::string::npos) << bytes;
  bytes.replace(bytes.find("SUMMARY:Dentist 3pm"), 19, "SUMMARY:Dentist 4pm");
  put(name, bytes);
  auto r = start();
  EXPECT_EQ(records(r->notes)[0], rec(2026, 7, 4, '*', "Dentist 4pm\r\nbring the card"));
}

// A state written when the items of one day made one note: each item becomes a
// note of its own again, and no file is written but the state.
TEST_F(MirrorTest, AJoinedNoteOfAnOlderStateIsSplitIntoItsItems) {
  writeFile(cal_, "");
  put("a.ics", event("a", "20260704", "Dentist"));
  put("b.ics", event("b", "20260704", "Lunch"));
  EXPECT_EQ(startAndQuit(), "");
  // The state and the notes file as a run that joined them left them.
  std::optional<MirrorState> st = parseState(readFile(fs::path(dir_) / ".daylo-state"));
  ASSERT_TRUE(st);
  ASSERT_EQ(st->notes.size(), 2u);
  st->notes[0].items.push_back(st->notes[1].items[0]);
  st->notes.pop_back();
  writeFile(fs::path(dir_) / ".daylo-state", serializeState(*st));
  writeFile(cal_, rec(2026, 7, 4, '*', "Dentist\r\n\r\nLunch") + '\xEE');
  auto before = stamps();
  auto r = start();
  EXPECT_EQ(records(r->notes), (std::vector<std::string>{rec(2026, 7, 4, '*', "Dentist"), rec(2026, 7, 4, '*', "Lunch")}));
  quit(*r);
  EXPECT_EQ(touched(before, stamps()), std::set<std::string>{".daylo-state"});
}

}  // namespace
}  // namespace daylo::vdir::test
