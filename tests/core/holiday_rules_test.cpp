// The country tables' engine: a name cut into the lines of a day cell, the kinds of
// rule dates, the substitute days and the region lists; and every name of every
// table as it fits the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/holiday_rules.h"
#include "core/holidays.h"

namespace daylo::core {
namespace {

int charsOf(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::vector<std::string> linesOf(const std::string& label) {
  std::vector<std::string> lines(1);
  for (char c : label) {
    if (c == '\r') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

TEST(WrapLabel, WordsMarksAndLongWords) {
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {
      {"Karfreitag", "Karfreitag"},                           // ten characters: one line
      {"Oster|montag", "Oster-\rmontag"},                     // broken at its mark
      {"Christmas Day (observed)", "Christmas\rDay\r(observed)"},
      {"Tag der Arbeit", "Tag der\rArbeit"},                  // words joined while they fit
      {"Fête de l'Indépendance", "Fête de\rl'Indépen-\rdance"},  // UTF-8 counted by characters
      {"Castilla-La Mancha", "Castilla-\rLa Mancha"},         // broken after its own hyphen
      {"Reconcil|iation Day", "Reconcil-\riation Day"},
      {"Kristi himmel|farts dag", "Kristi\rhimmel-\rfarts dag"},
      {"Lá Saoire i mí Dheireadh Fómhair", "Lá Saoire\ri mí\rDheireadh\rFómhair"},
      {"Uudenvuodenpäivä", "Uudenvuod-\renpäivä"},            // no mark: cut after nine
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapLabel(c.name), c.label) << c.name;
}

// Every name of every table, in both languages and with the substitute's words,
// wraps into lines of at most ten characters, and a word is cut only where it
// must be.
TEST(WrapLabel, EveryNameOfEveryTableFitsTheCells) {
  for (const HolidayCountry& country : holidayCountries()) {
    for (const auto* rules : {&country.rules, &country.clocks}) {
      for (const HolidayRule& r : *rules) {
        for (std::string_view name : {r.local, r.english}) {
          if (name.empty()) continue;
          for (std::string full : {std::string(name), std::string(name) + " " + std::string(country.substituteLocal)}) {
            std::string label = wrapLabel(full);
            for (const std::string& line : linesOf(label)) {
              EXPECT_LE(charsOf(line), 10) << country.code << " " << full;
              EXPECT_NE(line, "") << country.code << " " << full;
              EXPECT_EQ(line.find('|'), std::string::npos) << country.code << " " << full;
            }
          }
        }
      }
    }
  }
}

// A small table of its own for the engine's rules.
constexpr HolidayRegion kRegions[] = {{"N", "North"}, {"S", "South"}};
constexpr HolidayRule kRules[] = {
    fixed(1, 1, "New Year").movedBy(Substitute::NextWorkday),
    fixed(1, 2, "Second").movedBy(Substitute::NextWorkday),
    easter(-2, "Good Friday"),
    orthodoxEaster(1, "Orthodox Monday"),
    nth(3, 1, Mon, "Third Monday").in("N"),
    last(5, Mon, "Last Monday").in("!N"),
    onOrAfter(6, 19, Fri, "Midsummer Eve"),
    last(2, Sun, "Friday before").plus(-2),
    fixed(6, 1, "Every Fifth").since(2000).every(5),
    fixed(7, 4, "Nearest").movedBy(Substitute::Nearest),
    fixed(8, 1, "Sunday Monday").movedBy(Substitute::SundayMonday),
    fixed(9, 17, "To Monday").onMonday(),
    fixed(10, 30, "Saturday Before").offSunday(-1),
    nth(1, 4, Thu, "Not Maundy").notOnEaster(-3),
    fixed(11, 11, "Until 2020").till(2020).skip(2018),
    once(2021, 12, 1, "Once"),
    last(3, Sun, "Clock").shownOnly(),
};
constexpr HolidayCountry kTest{.code = "XT", .name = "Test", .regions = kRegions, .rules = kRules};

std::vector<std::string> daysOf(int year, std::string_view region) {
  std::vector<std::string> out;
  for (const Holidays::Day& d : Holidays::countryYear(kTest, region, false, year)) {
    char date[8];
    std::snprintf(date, sizeof date, "%02d-%02d", d.month, d.day);
    out.push_back(std::string(date) + " " + d.name + (d.dayOff ? "" : " *"));
  }
  return out;
}

TEST(CountryYear, RulesOfEveryKind) {
  // 2022: 1 January a Saturday, 2 January a Sunday; Easter 17 April, Orthodox Easter
  // 24 April; 4 July a Monday, 1 August a Monday, 17 September a Saturday,
  // 30 October a Sunday; April's first Thursday the 7th.
  std::vector<std::string> want2022N{
      "01-01 New Year",     "01-02 Second",        "01-03 New Year (observed)", "01-04 Second (observed)",
      "01-17 Third Monday", "02-25 Friday before", "03-27 Clock *",             "04-07 Not Maundy",
      "04-15 Good Friday",  "04-25 Orthodox Monday", "06-24 Midsummer Eve",     "07-04 Nearest",
      "08-01 Sunday Monday", "09-17 To Monday",    "10-29 Saturday Before"};
  EXPECT_EQ(daysOf(2022, "N"), want2022N);
  // 2021: 4 July a Sunday (nearest: the 5th), 1 August a Sunday (the 2nd), 17
  // September a Friday (the Monday after), 30 October a Saturday; Easter 4 April,
  // so April's first Thursday (the 1st) is Maundy Thursday: a week later. In
  // the south the last Monday of May, not the third of January.
  std::vector<std::string> want2021S{
      "01-01 New Year",     "01-02 Second",       "01-04 Second (observed)", "02-26 Friday before",
      "03-28 Clock *",      "04-02 Good Friday",  "04-08 Not Maundy",        "05-03 Orthodox Monday",
      "05-31 Last Monday",  "06-25 Midsummer Eve", "07-04 Nearest",          "07-05 Nearest (observed)",
      "08-01 Sunday Monday", "08-02 Sunday Monday (observed)", "09-20 To Monday", "10-30 Saturday Before",
      "12-01 Once"};
  EXPECT_EQ(daysOf(2021, "S"), want2021S);
  // 2018: skipped; 2020 the rule's last year, and a fifth year from 2000.
  auto has = [](const std::vector<std::string>& days, const std::string& what) {
    for (const std::string& d : days)
      if (d.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(has(daysOf(2018, ""), "Until 2020"));
  EXPECT_TRUE(has(daysOf(2019, ""), "Until 2020"));
  EXPECT_FALSE(has(daysOf(2021, ""), "Until 2020"));
  EXPECT_TRUE(has(daysOf(2020, ""), "Every Fifth"));
  EXPECT_FALSE(has(daysOf(2021, ""), "Every Fifth"));
  EXPECT_FALSE(has(daysOf(1995, ""), "Every Fifth"));
  // The country as a whole: the rules of every region and those of "all but N".
  EXPECT_FALSE(has(daysOf(2022, ""), "Third Monday"));
  EXPECT_TRUE(has(daysOf(2022, ""), "Last Monday"));
}

TEST(CountryYear, OrthodoxEasterAgainstPublishedDates) {
  // The dates the Church of Greece publishes (Gregorian calendar).
  struct {
    int year, month, day;
  } published[] = {{1970, 4, 26}, {1983, 5, 8}, {2000, 4, 30}, {2010, 4, 4}, {2021, 5, 2},
                   {2016, 5, 1},  {2019, 4, 28}, {2023, 4, 16}, {2024, 5, 5}, {2025, 4, 20}, {2027, 5, 2}};
  static constexpr HolidayRule easterOnly[] = {orthodoxEaster(0, "Pascha")};
  static constexpr HolidayCountry c{.code = "XO", .name = "O", .rules = easterOnly};
  for (const auto& p : published) {
    auto days = Holidays::countryYear(c, "", false, p.year);
    ASSERT_EQ(days.size(), 1u) << p.year;
    EXPECT_EQ(days[0].month * 100 + days[0].day, p.month * 100 + p.day) << p.year;
  }
}

TEST(HolidayTables, CodesAndRegionsAreFound) {
  ASSERT_NE(findHolidayCountry("de"), nullptr);
  EXPECT_EQ(findHolidayCountry("De")->name, "Germany");
  EXPECT_EQ(findHolidayCountry("xx"), nullptr);
  EXPECT_EQ(findHolidayCountry(""), nullptr);
  const HolidayCountry& de = *findHolidayCountry("DE");
  EXPECT_EQ(de.regions.size(), 16u);
  EXPECT_GE(findHolidayRegion(de, "by"), 0);
  EXPECT_EQ(findHolidayRegion(de, "b"), -1);
  EXPECT_EQ(findHolidayRegion(de, "BYX"), -1);
  // Every region list of every table names only regions of its country.
  for (const HolidayCountry& country : holidayCountries()) {
    for (const HolidayRule& r : country.rules) {
      std::string_view list = r.regions;
      if (!list.empty() && list.front() == '!') list.remove_prefix(1);
      while (!list.empty()) {
        std::size_t blank = std::min(list.find(' '), list.size());
        EXPECT_GE(findHolidayRegion(country, list.substr(0, blank)), 0)
            << country.code << ": " << list.substr(0, blank) << " in " << r.local;
        list.remove_prefix(std::min(blank + 1, list.size()));
      }
    }
  }
  // Thirty countries: the table's 29 and the United States' own list.
  EXPECT_EQ(holidayCountries().size(), 29u);
}

}  // namespace
}  // namespace daylo::core
