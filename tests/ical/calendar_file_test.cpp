#include "ical/calendar_file.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/notes.h"
#include "core/notes_fixture.h"
#include "ical/note_merger.h"

namespace daylo::ical {
namespace {

using core::test::readFile;
using core::test::writeFile;

// The records of a notes file's bytes.
std::vector<std::string> recordsOf(const std::string& bytes) {
  core::NoteStore s;
  s.parse(bytes);
  return core::test::records(s);
}

std::string fileOf(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r + core::kRecordEnd;
  return bytes;
}

TEST(NoteMerger, ANoteLandsOnceAndNothingIsLost) {
  struct Case {
    const char* name;
    std::vector<std::string> table;
    Note note;
    NoteMerger::Outcome outcome;
    std::vector<std::string> after;
  };
  // 35250 is 4 July 1996. The flag after the five-character day key makes two kinds: '*' and ' '
  // belong to one date, '@' and '^' return each year; shown or hidden does not keep notes apart. A
  // new text on an occupied day becomes a further paragraph after a blank line, while a whole
  // paragraph already there counts as present. Yearly notes match by month and day: 35250 + 365 =
  // 35615 is 4 July 1997, so A and B share a day and C joins the later one.
  const std::vector<Case> cases = {
      {"empty table", {}, {35250, '*', "Dentist"}, NoteMerger::Outcome::Added, {"35250*Dentist"}},
      {"the same text", {"35250*Dentist"}, {35250, '*', "Dentist"}, NoteMerger::Outcome::Present, {"35250*Dentist"}},
      {"the same text, hidden: one note of that date",
       {"35250*Dentist"}, {35250, ' ', "Dentist"}, NoteMerger::Outcome::Present, {"35250*Dentist"}},
      {"another text keeps both", {"35250*Dentist"}, {35250, '*', "Car"}, NoteMerger::Outcome::Joined,
       {"35250*Dentist\r\n\r\nCar"}},
      {"a paragraph already there", {"35250*Dentist\r\n\r\nCar"}, {35250, '*', "Car"}, NoteMerger::Outcome::Present,
       {"35250*Dentist\r\n\r\nCar"}},
      {"a part of a line is not the note", {"35250*Dentist 3pm"}, {35250, '*', "Dentist"},
       NoteMerger::Outcome::Joined, {"35250*Dentist 3pm\r\n\r\nDentist"}},
      {"the legacy byte as the screen shows it", {"35250*caf\x82"}, {35250, '*', "caf\xC3\xA9"},
       NoteMerger::Outcome::Present, {"35250*caf\x82"}},
      {"a yearly note is another kind", {"35250*Dentist"}, {35250, '@', "Dentist"}, NoteMerger::Outcome::Added,
       {"35250*Dentist", "35250@Dentist"}},
      {"yearly on the same month and day of another year", {"35250@Anna"}, {35250 + 365, '@', "Anna"},
       NoteMerger::Outcome::Present, {"35250@Anna"}},
      {"the last yearly note of the day takes it", {"35250@A", "35615@B"}, {35250, '^', "C"},
       NoteMerger::Outcome::Joined, {"35250@A", "35615@B\r\n\r\nC"}},
      {"records that are no note stay", {"99999*x", "35250*"}, {35250, '*', "D"}, NoteMerger::Outcome::Added,
       {"99999*x", "35250*", "35250*D"}},
  };
  for (const Case& c : cases) {
    NoteMerger m(c.table);
    EXPECT_EQ(m.add(c.note), c.outcome) << c.name;
    EXPECT_EQ(m.records(), c.after) << c.name;
  }
  // The table keeps a record with no text, as the last case shows, but fileBytes leaves it out, so
  // records() and the saved bytes can differ.
  NoteMerger m({"35250*", "35251*x"});
  EXPECT_EQ(m.fileBytes(), "35251*x\xEE");  // a record without text is never written
}

// The merger finds a day's paragraphs through an index; holdsText over the whole
// day is the oracle. Texts of a few letters and line breaks, in every kind of run
// of breaks, added to days in a seeded order: every outcome and every record the same.
TEST(NoteMerger, TheIndexOfParagraphsFindsWhatHoldsTextFinds) {
  const std::vector<std::string> pieces = {"a", "b", "\r\n", "\r\n\r\n", "\r", "ab", "\xE9"};
  std::uint32_t seed = 20270104;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<std::string> table = {"35250*a\r\n\r\n\r\nb", "35252*a\r\n", "35253*\r\n\r\n"};
  NoteMerger merger(table);
  std::vector<std::string> oracle = table;
  for (int n = 0; n < 4000; ++n) {
    std::string text;
    for (std::uint32_t k = 1 + next() % 4; k > 0; --k) text += pieces[(next() >> 8) % pieces.size()];
    core::Serial day = 35250 + static_cast<core::Serial>((next() >> 4) % 4);
    NoteMerger::Outcome want = NoteMerger::Outcome::Added;
    std::string* found = nullptr;
    for (std::string& r : oracle)
      if (found == nullptr && r.starts_with(std::to_string(day))) found = &r;
    if (found != nullptr) {
      std::string_view held = std::string_view(*found).substr(core::kKeyLength + 1);
      want = holdsText(held, text) ? NoteMerger::Outcome::Present : NoteMerger::Outcome::Joined;
      if (want == NoteMerger::Outcome::Joined) *found += "\r\n\r\n" + text;
    } else {
      oracle.push_back(std::to_string(day) + "*" + text);
    }
    ASSERT_EQ(merger.add({day, '*', text}), want) << n << ": " << text;
  }
  EXPECT_EQ(merger.records(), oracle);
}

// One day that note after note lands on: each is compared as the screen shows it,
// also once a legacy byte or a control character joined a text that had none.
TEST(NoteMerger, ADayThatGrowsComparesEachNoteAsShown) {
  using O = NoteMerger::Outcome;
  const std::vector<std::pair<Note, O>> steps = {
      {{35250, '*', "Meeting"}, O::Present}, {{35250, '*', "caf\xC3\xA9"}, O::Joined},
      {{35250, '*', "caf\x82"}, O::Present}, {{35250, '*', "bell\x07"}, O::Joined},
      {{35250, '*', "bell\xE2\x80\xA2"}, O::Present}, {{35250, '*', "Meeting"}, O::Present},
      {{35250, '*', "Meet"}, O::Joined},
  };
  NoteMerger m({"35250*Meeting"});
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(m.add(steps[i].first), steps[i].second) << "step " << i;
  EXPECT_EQ(m.records(), std::vector<std::string>{"35250*Meeting\r\n\r\ncaf\xC3\xA9\r\n\r\nbell\x07\r\n\r\nMeet"});
}

class CalendarFileTest : public core::test::NotesTest {
 protected:
  std::string ics(const std::string& name) { return (dir_ / name).string(); }
  std::string notes2() { return (dir_ / "OTHER.DAT").string(); }
};

const std::vector<std::string> kTable = {
    "35250*Dentist 3pm, bring card; pay \\ cash\r\nsecond line",
    "29384@Anna's birthday",
    "36526 hidden once",
    "36525^hidden yearly",
    "45351@Leap day",
    "E3688*first day of the range",
    "65380*last day of the range",
    "35250@a yearly note on a day with another",
    "35300*a trailing blank ",
    "35301^trailing blanks\r\non two lines  \r\n\t",
    "35302 " + std::string(74, 'w') + " ",  // the blank where the line is folded
};

TEST_F(CalendarFileTest, ExportThenImportIntoEmptyNotesGivesTheSameNotesAndASecondImportChangesNoByte) {
  writeFile(cal_, fileOf(kTable));
  RunOutcome out = exportNotes(cal_, ics("all.ics"), 1'800'000'000);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.err, "");
  std::string calendar = readFile(ics("all.ics"));
  ASSERT_TRUE(calendar.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:"));

  RunOutcome in = importNotes(notes2(), "all.ics", calendar);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.err, "");
  EXPECT_EQ(in.out, "11 added, 0 already present, 0 skipped\n");
  EXPECT_EQ(recordsOf(readFile(notes2())), kTable);

  struct stat before {};
  ASSERT_EQ(::stat(notes2().c_str(), &before), 0);
  std::string bytes = readFile(notes2());
  in = importNotes(notes2(), "all.ics", calendar);
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.out, "0 added, 11 already present, 0 skipped\n");
  EXPECT_EQ(readFile(notes2()), bytes);
  struct stat after {};
  ASSERT_EQ(::stat(notes2().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not even rewritten
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // And into the notes it came from: nothing doubles.
  in = importNotes(cal_, "all.ics", calendar);
  EXPECT_EQ(in.out, "0 added, 11 already present, 0 skipped\n");
  EXPECT_EQ(readFile(cal_), fileOf(kTable));
}

// Notes whose first line is empty or blank, or that begin with a tab, go out with a
// SUMMARY that has text and come back as they were, through --export-ics and
// --import-ics; a second import finds each already there.
TEST_F(CalendarFileTest, ANoteWithAnEmptyOrBlankFirstLineGoesOutAndComesBackWhole) {
  const std::vector<std::string> table = {
      "35250*\r\nafter an empty first line",
      "35251@ \t\r\n\r\n\tafter blank lines",
      "35252*\tindented\r\n  second",
      "35253*\r\n",
  };
  writeFile(cal_, fileOf(table));
  RunOutcome out = exportNotes(cal_, ics("blank.ics"), 1'800'000'000);
  ASSERT_EQ(out.status, 0) << out.err;
  std::string calendar = readFile(ics("blank.ics"));
  EXPECT_EQ(calendar.find("SUMMARY:\r\n"), std::string::npos) << calendar;
  EXPECT_NE(calendar.find("SUMMARY:after an empty first line\r\n"), std::string::npos) << calendar;
  EXPECT_NE(calendar.find("SUMMARY:\tafter blank lines\r\n"), std::string::npos) << calendar;
  RunOutcome in = importNotes(notes2(), "blank.ics", calendar);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, "4 added, 0 already present, 0 skipped\n") << in.err;
  EXPECT_EQ(recordsOf(readFile(notes2())), table);
  in = importNotes(notes2(), "blank.ics", calendar);
  EXPECT_EQ(in.out, "0 added, 4 already present, 0 skipped\n");
}

// A pipe or a terminal named as the export's file is written into as standard
// output is (it once said "Path not found"): a named FIFO and a pseudo-terminal
// get the whole calendar, and the FIFO is still a FIFO.
TEST_F(CalendarFileTest, AnExportToAPipeOrATerminalIsWrittenLikeStandardOutput) {
  writeFile(cal_, fileOf(kTable));
  std::string expected = calendarOfNotes([&] {
    core::NoteStore s;
    s.load(cal_);
    return s;
  }(), 1'800'000'000);
  auto drain = [](int fd) {
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    return got;
  };

  const std::string fifo = ics("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    got = drain(fd);
    ::close(fd);
  });
  RunOutcome out = exportNotes(cal_, fifo, 1'800'000'000);
  // An export that never opened the FIFO leaves the reader waiting: let it go.
  if (int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
  reader.join();
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(got, expected);
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  int master = -1, slave = -1;
  char name[256] = "";
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  struct termios raw {};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  std::thread pty([&] { got = drain(master); });
  out = exportNotes(cal_, name, 1'800'000'000);
  ::close(slave);  // the reader then sees the end
  pty.join();
  ::close(master);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(got, expected);
}

// Many events on the same days: each day keeps every text once, a second import
// finds each already there; and one import makes at most kMaxNotesPerImport notes,
// the items from the first past it named and left out, with status 1.
TEST_F(CalendarFileTest, EventsSharingDaysLandOnceEachUpToTheBoundOfAnImport) {
  auto calendar = [](int items, int days) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n";
    for (int i = 0; i < items; ++i)
      text += "BEGIN:VEVENT\r\nUID:e" + std::to_string(i) + "\r\nDTSTART;VALUE=DATE:20240101\r\nDURATION:P" +
              std::to_string(days) + "D\r\nSUMMARY:event " + std::to_string(i) + "\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
  };
  std::string few = calendar(3000, 30);
  RunOutcome in = importNotes(notes2(), "few.ics", few);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, "3000 added, 0 already present, 0 skipped\n");
  std::vector<std::string> records = recordsOf(readFile(notes2()));
  ASSERT_EQ(records.size(), 30u);
  for (const std::string& r : records) {
    EXPECT_TRUE(r.substr(core::kKeyLength + 1).starts_with("event 0\r\n\r\nevent 1\r\n\r\n")) << r.substr(0, 40);
    EXPECT_TRUE(r.ends_with("\r\n\r\nevent 2999")) << r.substr(r.size() - 40);
  }
  in = importNotes(notes2(), "few.ics", few);
  EXPECT_EQ(in.out, "0 added, 3000 already present, 0 skipped\n");

  // 4,004 items of 250 days each: 1,001,000 notes, 250 past the bound.
  std::string many = calendar(4004, 250);
  const std::string big = (dir_ / "BIG.DAT").string();
  in = importNotes(big, "many.ics", many);
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.out, "4000 added, 0 already present, 0 skipped\n");
  const std::size_t line = static_cast<std::size_t>(std::count(many.begin(), many.begin() + static_cast<std::ptrdiff_t>(many.find("UID:e4000\r\n")), '\n'));
  EXPECT_EQ(in.err, "daylo: many.ics:" + std::to_string(line) + ": this item and the 3 items after it were not "
                    "imported: one import makes at most 1,000,000 notes; those before it were imported\n");
  records = recordsOf(readFile(big));
  ASSERT_EQ(records.size(), 250u);
  EXPECT_TRUE(records.back().ends_with("\r\n\r\nevent 3999"));
}

// A calendar whose lines end in a CR alone is read as one in CR LF: its items are
// imported (it once gave "0 added" and status 0), their lines counted as lines.
TEST_F(CalendarFileTest, ACalendarOfBareCrLinesIsImported) {
  const std::string calendar =
      "BEGIN:VCALENDAR\rVERSION:2.0\rPRODID:-//Old//EN\rBEGIN:VEVENT\rUID:cr-1\rDTSTART;VALUE=DATE:20240315\r"
      "SUMMARY:Tax day\rEND:VEVENT\rBEGIN:VEVENT\rUID:cr-2\rSUMMARY:No date\rEND:VEVENT\rEND:VCALENDAR\r";
  RunOutcome in = importNotes(notes2(), "old.ics", calendar);
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.out, "1 added, 0 already present, 1 skipped\n");
  EXPECT_EQ(in.err, "daylo: old.ics:9: UID cr-2: skipped: it has no DTSTART\n");
  EXPECT_EQ(recordsOf(readFile(notes2())), (std::vector<std::string>{"45366*Tax day"}));
}

// The numbers beside the BEGIN lines are line numbers in this text, counted from 1. The expected
// error message and the item test at the end use them, so a line added or removed here shifts
// those too. The broken event has no UID, so the message names it by its SUMMARY.
const char kForeign[] =
    "BEGIN:VCALENDAR\r\n"
    "VERSION:2.0\r\n"
    "PRODID:-//Other//EN\r\n"
    "BEGIN:VEVENT\r\n"  // line 4
    "UID:allday@example.com\r\n"
    "DTSTART;VALUE=DATE:20240315\r\n"
    "SUMMARY:Tax day\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"  // line 9
    "UID:timed@example.com\r\n"
    "DTSTART;TZID=Europe/Berlin:20240105T093000\r\n"
    "SUMMARY:Standup\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"  // line 14
    "UID:bday@example.com\r\n"
    "DTSTART;VALUE=DATE:19800612\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=12\r\n"
    "SUMMARY:Anna\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"  // line 20
    "UID:weekly@example.com\r\n"
    "DTSTART;VALUE=DATE:20240101\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=2\r\n"
    "SUMMARY:Gym\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"  // line 26
    "SUMMARY:Broken\r\n"
    "DTSTART;VALUE=DATE:20010230\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VTODO\r\n"  // line 30
    "UID:todo@example.com\r\n"
    "DUE;VALUE=DATE:20240320\r\n"
    "SUMMARY:File taxes\r\n"
    "END:VTODO\r\n"
    "END:VCALENDAR\r\n";

TEST_F(CalendarFileTest, AForeignFileLandsAsDecidedAndTheBrokenItemIsNamed) {
  writeFile(cal_, fileOf({"45296*Call the bank"}));  // 5 January 2024 has a note already
  RunOutcome in = importNotes(cal_, "foreign.ics", kForeign);
  EXPECT_EQ(in.status, 1);
  // The counts are items, not dates: the weekly event makes two notes but counts once, and the
  // standup joined to an existing record counts as added. So five items leave six records.
  EXPECT_EQ(in.out, "5 added, 0 already present, 1 skipped\n");
  EXPECT_EQ(in.err, "daylo: foreign.ics:26: \"Broken\": skipped: its DTSTART 20010230 is not a valid date\n");
  // The standup joins the record already on 45296, which stays first; the others follow in
  // calendar order. COUNT=2 puts Gym on 45292 and 45299, 1 and 8 January 2024.
  EXPECT_EQ(recordsOf(readFile(cal_)), (std::vector<std::string>{
                                           "45296*Call the bank\r\n\r\n9:30 Standup",
                                           "45366*Tax day",
                                           "29384@Anna",
                                           "45292*Gym",
                                           "45299*Gym",
                                           "45371*To do: File taxes",
                                       }));
  std::string bytes = readFile(cal_);
  in = importNotes(cal_, "foreign.ics", kForeign);
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.out, "0 added, 5 already present, 1 skipped\n");
  EXPECT_EQ(readFile(cal_), bytes);
}

TEST_F(CalendarFileTest, NothingIsWrittenForAFileThatIsNoCalendar) {
  writeFile(cal_, fileOf({"35250*Dentist"}));
  for (const char* text : {"", "hello, world\n", "BEGIN:VCARD\r\nFN:Anna\r\nEND:VCARD\r\n", "\x89PNG\r\n\x1a\n"}) {
    RunOutcome in = importNotes(cal_, "x.ics", text);
    EXPECT_EQ(in.status, 1) << text;
    EXPECT_EQ(in.out, "") << text;
    EXPECT_EQ(in.err, "daylo: x.ics: not an iCalendar file; nothing was imported\n") << text;
    EXPECT_EQ(readFile(cal_), fileOf({"35250*Dentist"}));
  }
  // An empty calendar is a calendar: nothing to add, nothing wrong; also after a byte
  // order mark.
  for (const char* text : {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n",
                           "\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"}) {
    RunOutcome in = importNotes(cal_, "-", text);
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "0 added, 0 already present, 0 skipped\n");
  }
}

TEST_F(CalendarFileTest, ARunningCopyKeepsItsNotesFromAnImportButNotFromAnExport) {
  writeFile(cal_, fileOf({"35250*Dentist"}));
  // The claim is held by this local variable to the end of the test and plays the part of a
  // running program. An import writes the notes and must be refused meanwhile; an export merely
  // reads them.
  core::NotesClaim running = core::claimNotes(cal_);
  ASSERT_TRUE(running.problem.empty()) << running.problem;
  RunOutcome in = importNotes(cal_, "foreign.ics", kForeign);
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.out, "");
  EXPECT_NE(in.err.find("in use by another copy"), std::string::npos) << in.err;
  EXPECT_EQ(readFile(cal_), fileOf({"35250*Dentist"}));

  RunOutcome out = exportNotes(cal_, "-", 0);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.out.find("SUMMARY:Dentist\r\n"), std::string::npos);
}

TEST_F(CalendarFileTest, AFailureIsStatusOneWithTheSystemsText) {
  writeFile(cal_, fileOf({"35250*Dentist"}));
  RunOutcome out = exportNotes(cal_, (dir_ / "no-such-dir" / "x.ics").string(), 0);
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.err.find("Path not found"), std::string::npos) << out.err;
  out = exportNotes(cal_, dir_.string(), 0);  // a directory
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.err.find(": "), std::string::npos) << out.err;

  // The notes file named as the export's file stays the notes file.
  out = exportNotes(cal_, cal_, 0);
  // Writing the calendar over its own source would destroy the notes, so the export is refused and
  // the bytes are compared afterwards.
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.err.find("that is the notes file"), std::string::npos) << out.err;
  EXPECT_EQ(readFile(cal_), fileOf({"35250*Dentist"}));

  // Notes named on the command line that are no file for notes: refused as at a start.
  RunOutcome in = importNotes(dir_.string(), "foreign.ics", kForeign, true);
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.out, "");
  EXPECT_NE(in.err, "");

  core::Result<std::string> missing = readSource((dir_ / "missing.ics").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "File not found");
  ASSERT_FALSE(readSource(dir_.string()));

  // The export of an empty or missing notes file is an empty calendar.
  out = exportNotes((dir_ / "none.dat").string(), "-", 0);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, calendarText(""));
}

TEST_F(CalendarFileTest, AnImportMakesTheNotesOwnDirectoryOnlyWhereAQuitWouldAndOnlyToSave) {
  // The notes of a copy that keeps them in the user's data directory, which no run
  // has made yet.
  const std::filesystem::path share = dir_ / "share", data = share / "daylo";
  const std::string notes = (data / "CAL.DAT").string();

  // Notes named on the command line: their directory is the user's to make.
  RunOutcome in = importNotes(notes, "foreign.ics", kForeign, true, false);
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.out, "");
  EXPECT_NE(in.err.find("Path not found"), std::string::npos) << in.err;
  EXPECT_FALSE(std::filesystem::exists(share));

  // Nothing to add: nothing made.
  in = importNotes(notes, "-", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n", false, true);
  // Making directories is allowed in this call, but without items there is nothing to save, so
  // even the outer directory must still be missing.
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_FALSE(std::filesystem::exists(share));

  // Something to add: the directories made (private to the user), then the save.
  in = importNotes(notes, "foreign.ics", kForeign, false, true);
  EXPECT_EQ(in.status, 1);  // the broken item of the file
  EXPECT_NE(in.out.find(" added, 0 already present, 1 skipped\n"), std::string::npos) << in.out;
  // Both levels are new, so both are checked. The mask 07777 takes in the set-id and sticky bits
  // besides the nine permission bits, so the mode has to be exactly 0700.
  for (const std::filesystem::path& d : {share, data}) {
    struct stat st {};
    ASSERT_EQ(::stat(d.c_str(), &st), 0) << d;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << d;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << d;
  }
  const std::string saved = readFile(notes);
  EXPECT_FALSE(recordsOf(saved).empty());
  in = importNotes(notes, "foreign.ics", kForeign, false, true);
  EXPECT_NE(in.out.find("0 added, "), std::string::npos) << in.out;
  EXPECT_EQ(readFile(notes), saved);
}

// A recurring event with an occurrence moved or changed (a component of the same
// UID with RECURRENCE-ID, before or after the rule's, with a time zone or not): the
// occurrence shows where it went, not also where the rule put it.
TEST_F(CalendarFileTest, AMovedOccurrenceReplacesTheOneOfTheRule) {
  // Gym's rule gives 1, 8 and 15 January at 18:00, and its RECURRENCE-ID component moves the 8th
  // to the 9th at 19:00. Walk's rule gives 1, 2 and 3 January, and the 2nd keeps its date with a
  // new text. The replacement stands before the rule for gym and after it for walk, so a single
  // pass that used just the components seen so far would leave one on 8 January.
  const std::string calendar =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:gym\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240108T180000\r\n"
      "DTSTART;TZID=Europe/Berlin:20240109T190000\r\nSUMMARY:Gym\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:gym\r\nDTSTART;TZID=Europe/Berlin:20240101T180000\r\n"
      "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Gym\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:walk\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
      "SUMMARY:Walk\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:walk\r\nRECURRENCE-ID;VALUE=DATE:20240102\r\nDTSTART;VALUE=DATE:20240102\r\n"
      "SUMMARY:Walk in the park\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  RunOutcome in = importNotes(cal_, "moved.ics", calendar);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.out, "4 added, 0 already present, 0 skipped\n");
  auto key = [](int y, unsigned m, unsigned d) {
    return core::dayKey(core::dateFromParts(y, static_cast<int>(m), static_cast<int>(d)).valueOr(0));
  };
  std::vector<std::string> got = recordsOf(readFile(cal_));
  std::sort(got.begin(), got.end());
  // 1 January holds both events in one record, gym first because its rule stands earlier in the
  // calendar. Both lists are sorted, so the order of the records plays no part.
  std::vector<std::string> want = {
      key(2024, 1, 1) + "*18:00 Gym\r\n\r\nWalk", key(2024, 1, 2) + "*Walk in the park",
      key(2024, 1, 3) + "*Walk",  key(2024, 1, 9) + "*19:00 Gym", key(2024, 1, 15) + "*18:00 Gym"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

// What a run says and its status: a file of CR line ends is read; each leniency is
// named once for the file, however many items needed it, and is no failure; nor is
// a series that its own exclusions emptied or a timed item without text; an override
// that cannot be read leaves its date in its series and fails the run.
TEST_F(CalendarFileTest, LeniencyAndItemsMeantToGiveNoNoteAreNoFailure) {
  struct Case {
    const char* name;
    std::string calendar;
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"CR line ends",
       "BEGIN:VCALENDAR\rVERSION:2.0\rBEGIN:VEVENT\rUID:a\rDTSTART;VALUE=DATE:20240105\rSUMMARY:Mac\rEND:VEVENT\r"
       "END:VCALENDAR\r",
       0, "1 added, 0 already present, 0 skipped\n", "", {"45296*Mac"}},
      {"two items read leniently in two ways, each named once",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20240105T100000\r\nRRULE:\r\nSUMMARY:A\r\n"
       "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240106T100000\r\nSUMMARY:B\r\nEND:VEVENT\r\n"
       "END:VCALENDAR\r\n",
       0, "2 added, 0 already present, 0 skipped\n",
       "daylo: x.ics: read leniently: a DATE value with a time part was read as that date\n"
       "daylo: x.ics: read leniently: an empty RRULE was read as no rule\n",
       {"45296*A", "45297*B"}},
      {"an emptied series, a timed item without text, a to-do and a journal entry without a date",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20240105\r\nEXDATE;VALUE=DATE:20240105\r\n"
       "SUMMARY:A\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20240105T101000Z\r\nEND:VEVENT\r\n"
       "BEGIN:VTODO\r\nUID:c\r\nSUMMARY:Someday\r\nEND:VTODO\r\nBEGIN:VJOURNAL\r\nUID:d\r\nSUMMARY:Thoughts\r\n"
       "END:VJOURNAL\r\nEND:VCALENDAR\r\n",
       0, "0 added, 0 already present, 4 skipped\n",
       "daylo: x.ics:2: UID a: skipped: every date of its series is excluded (by EXDATE or a moved occurrence)\n"
       "daylo: x.ics:8: UID b: skipped: it has no text (no SUMMARY or DESCRIPTION), and a note of its time alone "
       "would say nothing\n"
       "daylo: x.ics:12: UID c: skipped: it has neither DUE nor DTSTART\n"
       "daylo: x.ics:16: UID d: skipped: it has no DTSTART\n",
       {}},
      {"a zone defined in the calendar, after the item that names it",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=Far East:20240105T020000\r\nSUMMARY:Call\r\n"
       "END:VEVENT\r\nBEGIN:VTIMEZONE\r\nTZID:Far East\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
       "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n",
       0, "1 added, 0 already present, 0 skipped\n", "", {"45295*18:00 Call"}},
      {"an override that cannot be read",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:w\r\nRECURRENCE-ID;VALUE=DATE:20240102\r\nDTSTART;VALUE=DATE:20240230\r\n"
       "SUMMARY:Moved\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:w\r\nDTSTART;VALUE=DATE:20240101\r\n"
       "RRULE:FREQ=DAILY;COUNT=2\r\nSUMMARY:Walk\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       1, "1 added, 0 already present, 1 skipped\n",
       "daylo: x.ics:2: UID w: skipped: its DTSTART 20240230 is not a valid date\n", {"45292*Walk", "45293*Walk"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(cal_);
    RunOutcome in = importNotes(cal_, "x.ics", c.calendar);
    EXPECT_EQ(in.status, c.status) << c.name;
    EXPECT_EQ(in.out, c.out) << c.name;
    EXPECT_EQ(in.err, c.err) << c.name;
    EXPECT_EQ(c.records.empty() ? std::vector<std::string>{} : recordsOf(readFile(cal_)), c.records) << c.name;
  }
}

// A calendar large enough to be read in stretches side by side: the moved occurrence
// at the far end still replaces the one of the rule at the start, and the lines about
// skipped items come in the file's order.
TEST_F(CalendarFileTest, ALargeCalendarIsReadWhole) {
  std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  int line = 2;
  auto add = [&](const std::string& item) {
    calendar += item;
    line += static_cast<int>(std::count(item.begin(), item.end(), '\n'));
  };
  add("BEGIN:VEVENT\r\nUID:walk\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
      "SUMMARY:Walk\r\nEND:VEVENT\r\n");
  std::string wantErr;
  constexpr int kFiller = 5000;
  for (int i = 0; i < kFiller; ++i) {
    if (i == 1500 || i == 3500) {
      std::string uid = "nodate" + std::to_string(i);
      wantErr += "daylo: many.ics:" + std::to_string(line + 1) + ": UID " + uid + ": skipped: it has no DTSTART\n";
      add("BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:No date\r\nEND:VEVENT\r\n");
    }
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1800 + i / 336, 1 + (i / 28) % 12, 1 + i % 28);
    add(std::string("BEGIN:VEVENT\r\nUID:n") + std::to_string(i) + "\r\nDTSTART;VALUE=DATE:" + date +
        "\r\nSUMMARY:Note " + std::to_string(i) + "\r\nEND:VEVENT\r\n");
  }
  add("BEGIN:VEVENT\r\nUID:walk\r\nRECURRENCE-ID;VALUE=DATE:20240102\r\nDTSTART;VALUE=DATE:20240102\r\n"
      "SUMMARY:Walk in the park\r\nEND:VEVENT\r\n");
  calendar += "END:VCALENDAR\r\n";

  RunOutcome in = importNotes(cal_, "many.ics", calendar);
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.err, wantErr);
  EXPECT_EQ(in.out, std::to_string(kFiller + 2) + " added, 0 already present, 2 skipped\n");
  auto key = [](int y, unsigned m, unsigned d) {
    return core::dayKey(core::dateFromParts(y, static_cast<int>(m), static_cast<int>(d)).valueOr(0));
  };
  std::vector<std::string> got = recordsOf(readFile(cal_));
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kFiller + 3));
  EXPECT_EQ(got[0], key(2024, 1, 1) + "*Walk");
  EXPECT_EQ(got[1], key(2024, 1, 3) + "*Walk");
  EXPECT_EQ(got[2], key(1800, 1, 1) + "*Note 0");
  EXPECT_EQ(got[kFiller + 1], key(1814, 11, 16) + "*Note 4999");
  EXPECT_EQ(got[kFiller + 2], key(2024, 1, 2) + "*Walk in the park");
}

TEST_F(CalendarFileTest, RecordsThatNameNoDayAreSaidNotExported) {
  // 65380 is the last day of the range, so 70000 and 99999 name no day. They are counted and
  // reported, yet the export still ends with status 0.
  writeFile(cal_, fileOf({"35250*Dentist", "99999*nowhere", "70000*nowhere either"}));
  RunOutcome out = exportNotes(cal_, "-", 0);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.err, "daylo: 2 notes name no day of 1753-2078 and were not exported\n");
}

TEST(CalendarFile, ItemsAreFoundWithTheirLines) {
  auto lines = [](std::string_view text) {
    std::vector<int> out;
    for (const ItemText& it : itemTexts(text)) out.push_back(it.line);
    return out;
  };
  EXPECT_EQ(lines(kForeign), (std::vector<int>{4, 9, 14, 20, 26, 30}));
  std::string nested = "BEGIN:VEVENT\nBEGIN:VALARM\nEND:VALARM\nEND:VEVENT\nbegin:vtodo\r\nSUMMARY:x\r\n";
  EXPECT_EQ(lines(nested), (std::vector<int>{1, 5}));
  std::vector<ItemText> items = itemTexts(nested);
  EXPECT_EQ(items[0].text, "BEGIN:VEVENT\nBEGIN:VALARM\nEND:VALARM\nEND:VEVENT\n");
  EXPECT_EQ(items[1].text, "begin:vtodo\r\nSUMMARY:x\r\n");  // no END: libical judges the rest
}

}  // namespace
}  // namespace daylo::ical
