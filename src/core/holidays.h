// The holiday labels the month grid shows. By default the United States' list:
// sixteen holidays on fixed dates and the observances of one year (Easter,
// daylight saving time, the Monday holidays). Instead: the public holidays of a
// country (and region) from its table of rules, the all-day events of a calendar
// of the user's own, or none.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/holiday_rules.h"

namespace daylo::core {

// A holiday of a calendar file: on one date, or on its month and day of every year.
struct CalendarHoliday {
  int year = 0;  // 0: every year
  int month = 1, day = 1;
  std::string name;
};

// Which holidays are shown.
struct HolidayChoice {
  enum class Kind { UnitedStates, Country, Calendar, None };
  Kind kind = Kind::UnitedStates;
  const HolidayCountry* country = nullptr;  // Country
  std::string region;                       // Country: its region's code, "" for none
  bool english = false;                     // Country: the names in English
  std::shared_ptr<const std::vector<CalendarHoliday>> calendar;  // Calendar

  static HolidayChoice none() {
    HolidayChoice c;
    c.kind = Kind::None;
    return c;
  }
};

// A name as the lines of a day cell: words of at most `width` characters a line
// (a longer word is cut with a hyphen after width - 1), joined with '\r'.
std::string wrapLabel(std::string_view name, int width = 10);

class Holidays {
 public:
  // Which holidays setFixed() and compute() write; the United States' list unless
  // told otherwise. Takes effect at the next setFixed() and compute().
  void choose(HolidayChoice choice);
  const HolidayChoice& choice() const { return choice_; }

  // Writes the labels that fall on the same date every year (the United States'
  // sixteen; nothing for the other choices, whose every label is computed). They are
  // kept apart from the computed ones, so a fixed label that an observance covers in
  // one year is back in the others.
  void setFixed();

  // Replaces the computed labels with those of `year` (1753-2078). Error 5 for a
  // year outside the range; the labels then stay as they were.
  Status compute(int year);

  // The label of a day, its lines joined with '\r'; empty when the day has none.
  // A computed label hides the fixed one of the same day. Month 1-12 and day 1-31;
  // other arguments give the empty label.
  const std::string& label(int month, int day) const;
  // The same holiday's name as one line ("Independence Day").
  std::string name(int month, int day) const;

  // Whether the label of the day was written by compute().
  bool isComputed(int month, int day) const;

  // The year of the last successful compute(); 0 before the first.
  int computedYear() const { return computedYear_; }

  // A day of the computed year with a holiday: its date and name as one line, and
  // whether it is a day off (not only an observance such as daylight saving time).
  struct Day {
    int month = 0, day = 0;
    std::string name;
    bool dayOff = true;
    std::string label;  // the name as the lines of a day cell
  };
  // A country's holidays of `year` in date order (a substitute day among them),
  // each day once; the first rule that gives a day names it.
  static std::vector<Day> countryYear(const HolidayCountry& country, std::string_view region,
                                      bool english, int year);

 private:
  // The days that have a label, a few dozen of the year's 372: each list is
  // searched whole.
  struct Label {
    int month = 0, day = 0;
    std::string text;
    std::string name;  // one line; empty: the label's lines joined
  };
  static const Label* find(const std::vector<Label>& labels, int month, int day);
  void computeUnitedStates(int year);

  HolidayChoice choice_;
  std::vector<Label> fixed_;
  std::vector<Label> computed_;  // a computed label hides the fixed one of its day
  std::string empty_;
  int computedYear_ = 0;
};

// A label's lines as one line: a line ending in '-' joins the next without the
// hyphen, other lines with a blank ("Washing-", "ton's", "Birthday" give
// "Washington's Birthday").
std::string holidayName(std::string_view label);

}  // namespace daylo::core
