#include "program/reports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/agenda.h"
#include "month/month_fixture.h"

namespace daylo::test {
namespace {

using namespace std::chrono;
namespace keys = tk::keys;

core::Serial day(int y, int m, int d) { return *core::dateFromParts(y, m, d); }

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The coming days: holidays first within a day, then every note of the day in the
// table's order, shown or only marked, once-only or yearly; further lines of a note
// indented under its text; days with nothing left out.
TEST(Agenda, HolidaysAndNotesOfTheComingDays) {
  core::NoteStore notes;
  notes.parse(calDat({
      record(2020, 12, 25, '@', "Family lunch"),          // yearly, written in 2020
      record(2026, 12, 24, '*', "Carols at 6"),
      record(2026, 12, 24, ' ', "Wrap presents"),         // only marked in the grid
      record(2026, 12, 25, '*', "Stockings"),
      record(2019, 12, 31, '^', "Fireworks\r\nbring ear plugs\r\n\r\n"),
      record(2027, 1, 1, '*', "Brunch"),
      record(2025, 12, 26, '*', "Last year only"),
      record(2026, 12, 29, '*', ""),                      // no text: no note
      record(2026, 11, 30, ' ', "Dentist 3pm"),
      record(2026, 12, 28, '*', "caf\x82\tbar\x1b[2J"),   // bytes as the screen shows them
      record(2026, 12, 27, '*', "two\rlines\n\nand a gap"),
  }));
  struct Case {
    core::Serial first;
    int days;
    std::string want;
  } cases[] = {
      {day(2026, 12, 24), 10,  // over a year's end
       "2026-12-24 Thu  Carols at 6\n"
       "2026-12-24 Thu  Wrap presents\n"
       "2026-12-25 Fri  Christmas\n"
       "2026-12-25 Fri  Family lunch\n"
       "2026-12-25 Fri  Stockings\n"
       "2026-12-27 Sun  two\n"
       "                lines\n"
       "\n"
       "                and a gap\n"
       "2026-12-28 Mon  caf\u00e9\u25cbbar\u2190[2J\n"
       "2026-12-31 Thu  Fireworks\n"
       "                bring ear plugs\n"
       "2027-01-01 Fri  New Year's Day\n"
       "2027-01-01 Fri  Brunch\n"},
      {day(2026, 11, 26), 6,  // over a month's end
       "2026-11-26 Thu  Thanksgiving\n"
       "2026-11-30 Mon  Dentist 3pm\n"},
      {day(2026, 12, 1), 6, ""},  // days with nothing at all
      {day(2026, 12, 7), 1, "2026-12-07 Mon  Pearl Harbor Day\n"},
      {day(2026, 7, 4), 1, "2026-07-04 Sat  Independence Day\n"},  // the label's break undone
      {day(2026, 2, 22), 1, "2026-02-22 Sun  Washington's Birthday\n"},
      {day(2026, 1, 19), 1, "2026-01-19 Mon  Martin Luther King Day\n"},  // the year's own observance
      {day(2025, 12, 26), 1, "2025-12-26 Fri  Last year only\n"},
      {day(2078, 12, 31), 7,  // the calendar's last day, and nothing after it
       "2078-12-31 Sat  Fireworks\n"
       "                bring ear plugs\n"},
      {day(1753, 1, 1), 1, "1753-01-01 Mon  New Year's Day\n"},
      {core::kFirstSerial - 3, 4, "1753-01-01 Mon  New Year's Day\n"},  // a clock before the range
  };
  for (const Case& c : cases)
    EXPECT_EQ(program::agendaText(notes, c.first, c.days), c.want) << core::agendaDate(c.first) << " +" << c.days;
}

// --search: the notes found, each as --agenda shows a note (its further lines
// indented, bytes that are not UTF-8 as their glyphs), a yearly one once on its
// first year's date, in date order.
TEST(Search, TheNotesFoundAsTheAgendaShowsThem) {
  core::NoteStore notes;
  notes.parse(calDat({record(2026, 10, 14, '*', "Passport number: X1234567\r\nRenew in 2030\r\n"),
                      record(1990, 5, 3, '@', "Passport of Mum"),
                      record(2024, 1, 5, ' ', "R\x82sum\x82 and passport\n\nphotos"),
                      record(2025, 2, 2, '*', "Dentist")}));
  EXPECT_EQ(program::searchText(notes, "PASSPORT"),
            "1990-05-03 Thu  Passport of Mum\n"
            "2024-01-05 Fri  R\xC3\xA9sum\xC3\xA9 and passport\n"
            "\n"
            "                photos\n"
            "2026-10-14 Wed  Passport number: X1234567\n"
            "                Renew in 2030\n");
  EXPECT_EQ(program::searchText(notes, "r\xC3\xA9sum\xC3\xA9"), "2024-01-05 Fri  R\xC3\xA9sum\xC3\xA9 and passport\n\n                photos\n");
  EXPECT_EQ(program::searchText(notes, "passport dentist"), "");
}

// --month: the month view's printed page, drawn off-screen, is what the month view
// on a terminal gives the printer, for this month (today marked) and for another.
TEST(MonthText, IsTheMonthViewsPrintedPage) {
  TempDir dir;
  writeFile(dir.path + "/CAL.DAT", calDat({record(2025, 3, 14, '*', "Pi day party tonight"),
                                           record(2025, 4, 2, ' ', "Hidden"),
                                           record(2000, 3, 30, '@', "Yearly on a shared cell")}));
  core::FixedClock clock(at(2025y / March / 15d, 9));
  program::Platform platform{clock, [] { return -1; }, dir.path + "/daylo", dir.path + "/CAL.DAT"};

  Harness h;
  program::Program shown(h.app, platform);
  shown.startUp();
  h.app.compose();
  const std::string march = program::monthText(platform, 0, 0);
  EXPECT_EQ(march, joined(shown.monthView().printedPage()));
  EXPECT_EQ(march, program::monthText(platform, 2025, 3));
  EXPECT_EQ(march.substr(0, march.find('\n')), "                              March  2025");
  EXPECT_NE(march.find("Pi"), std::string::npos);
  EXPECT_EQ(march.find("Quit"), std::string::npos);
  EXPECT_EQ(std::count(march.begin(), march.end(), '\n'), 25);
  EXPECT_EQ(march.find('\r'), std::string::npos);

  h.key(keys::PgDn);
  EXPECT_EQ(program::monthText(platform, 2025, 4), joined(shown.monthView().printedPage()));
  // The notes are only read.
  EXPECT_FALSE(shown.state().notes.changed());
}

// A clock outside the calendar: --month without a month shows the nearest end, as
// the calendar would.
TEST(MonthText, ClockOutsideTheRangeGivesTheNearestEnd) {
  TempDir dir;
  for (auto [when, title] : {std::pair{1700y / May / 1d, "January  1753"}, {2100y / May / 1d, "December  2078"}}) {
    core::FixedClock clock(at(when));
    std::string page = program::monthText({clock, {}, dir.path + "/daylo", dir.path + "/CAL.DAT"}, 0, 0);
    std::string first = page.substr(0, page.find('\n'));
    EXPECT_EQ(first.substr(first.find_first_not_of(' ')), title);
  }
}

// Notes that cannot be used or read give no text, only the line that says why; the
// same notes readable give the texts of monthText and agendaText.
TEST(Reports, NotesThatCannotBeReadGiveNoTextButWhy) {
  TempDir dir;
  core::FixedClock clock(at(2025y / March / 14d, 9));
  const std::string good = dir.path + "/CAL.DAT", big = dir.path + "/big.dat", sub = dir.path + "/sub";
  writeFile(good, calDat({record(2025, 3, 14, '*', "Pi day")}));
  writeFile(big, "");
  std::filesystem::resize_file(big, core::kMaxNotesFileSize + 1);  // sparse
  std::filesystem::create_directory(sub);
  const std::string tooLarge = "daylo: " + big + " is too large to be a notes file (268435457 bytes, at most "
                               "256 MiB); it is left as it is\n";
  struct Case {
    std::string path;
    bool named;
    std::string problem;
  } cases[] = {
      {good, false, ""},
      {big, false, tooLarge},
      {big, true, tooLarge},
      {sub, true, "daylo: the notes file " + sub + " is a directory\n"},
      {"/dev/zero", true, "daylo: the notes file /dev/zero is not a regular file\n"},
  };
  for (const Case& c : cases) {
    program::Platform platform{clock, {}, dir.path + "/daylo", c.path};
    program::Report month = program::monthReport(platform, c.named, 2025, 3);
    std::string lines;
    program::Report agenda = program::agendaReport(platform, c.named, day(2025, 3, 14), 1, [&](std::string_view l) {
      lines += l;
      return true;
    });
    agenda.text += lines;
    program::Report search = program::searchReport(platform, c.named, "pi");
    EXPECT_EQ(month.problem, c.problem) << c.path;
    EXPECT_EQ(search.problem, c.problem) << c.path;
    EXPECT_EQ(agenda.problem, c.problem) << c.path;
    if (c.problem.empty()) {
      EXPECT_EQ(month.text, program::monthText(platform, 2025, 3));
      EXPECT_EQ(agenda.text, "2025-03-14 Fri  Pi day\n");
      EXPECT_EQ(search.text, "2025-03-14 Fri  Pi day\n");
    } else {
      EXPECT_EQ(month.text + agenda.text + search.text, "") << c.path;
    }
  }
}

}  // namespace
}  // namespace daylo::test
