// The public holidays of the countries the calendar knows, as data: one table of
// rules per country (holiday_countries.cpp), each rule a date of the year and
// where and since when it holds. The rules are read by Holidays::compute.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace daylo::core {

// What day a rule gives in a year.
enum class RuleDate : unsigned char {
  Fixed,           // month/day
  Easter,          // Western Easter Sunday + `offset` days
  OrthodoxEaster,  // Orthodox Easter Sunday (as a Gregorian date) + `offset` days
  OnOrAfter,       // the first `weekday` on or after month/day
  OnOrBefore,      // the last `weekday` on or before month/day (day 0: the month's last)
  Once,            // month/day of the year `from` alone
};

// What happens to a holiday that falls on a weekend.
enum class Substitute : unsigned char {
  None,
  NextWorkday,     // Saturday or Sunday: the next weekday that is no holiday
  SundayNext,      // Sunday only: the next weekday that is no holiday
  Nearest,         // Saturday: the Friday before; Sunday: the Monday after
  Monday,          // Saturday or Sunday: the Monday after, unless a holiday already
  SundayMonday,    // Sunday only: the Monday after, unless a holiday already
};

// 0 = Sunday ... 6 = Saturday, as std::chrono::weekday::c_encoding.
enum Weekday : unsigned char { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

struct HolidayRule {
  RuleDate date = RuleDate::Fixed;
  unsigned char month = 1, day = 1;
  unsigned char weekday = Sun;
  short offset = 0;            // days after Easter, or after the weekday a rule finds
  short from = 0, until = 9999;  // the years it holds, both included
  std::array<short, 4> skipped{};  // years it does not hold (0: none)
  // A day of Easter (its offset) that the rule's day must not be: the day is then a
  // week later. kNoClash: none.
  static constexpr short kNoClash = 0x7fff;
  short clash = kNoClash;
  unsigned char cycle = 0;     // it holds every `cycle` years from `from` alone (0: every year)
  Substitute substitute = Substitute::None;
  // Where a holiday that falls on a Sunday is kept instead: the day before (-1) or
  // after (+1); 0: on the Sunday. The day moves, nothing is added.
  signed char sundayMove = 0;
  // Kept on a Monday: on a Tuesday or Wednesday the Monday before, on a Thursday
  // or Friday the Monday after.
  bool toMonday = false;
  bool observance = false;     // shown, but no day off (daylight saving time, Mother's Day)
  // Where it holds: the region codes it holds in, blank-separated, or all when
  // empty; a list that starts with "!" names the regions where it does not hold.
  std::string_view regions;
  std::string_view local;      // the name in the country's language
  std::string_view english;    // in English; the local one when empty

  constexpr HolidayRule since(int y) const { HolidayRule r = *this; r.from = static_cast<short>(y); return r; }
  constexpr HolidayRule till(int y) const { HolidayRule r = *this; r.until = static_cast<short>(y); return r; }
  constexpr HolidayRule in(std::string_view codes) const { HolidayRule r = *this; r.regions = codes; return r; }
  constexpr HolidayRule movedBy(Substitute s) const { HolidayRule r = *this; r.substitute = s; return r; }
  constexpr HolidayRule offSunday(int move) const { HolidayRule r = *this; r.sundayMove = static_cast<signed char>(move); return r; }
  constexpr HolidayRule plus(int n) const { HolidayRule r = *this; r.offset = static_cast<short>(n); return r; }
  constexpr HolidayRule notOnEaster(int offset) const { HolidayRule r = *this; r.clash = static_cast<short>(offset); return r; }
  constexpr HolidayRule onMonday() const { HolidayRule r = *this; r.toMonday = true; return r; }
  constexpr HolidayRule every(int years) const { HolidayRule r = *this; r.cycle = static_cast<unsigned char>(years); return r; }
  constexpr HolidayRule shownOnly() const { HolidayRule r = *this; r.observance = true; return r; }
  constexpr HolidayRule skip(short a, short b = 0, short c = 0, short d = 0) const {
    HolidayRule r = *this;
    r.skipped = {a, b, c, d};
    return r;
  }
};

// The builders the country tables are written with.
constexpr HolidayRule fixed(int month, int day, std::string_view local, std::string_view english = {}) {
  HolidayRule r;
  r.month = static_cast<unsigned char>(month);
  r.day = static_cast<unsigned char>(day);
  r.local = local;
  r.english = english;
  return r;
}
constexpr HolidayRule easter(int offset, std::string_view local, std::string_view english = {}) {
  HolidayRule r = fixed(1, 1, local, english);
  r.date = RuleDate::Easter;
  r.offset = static_cast<short>(offset);
  return r;
}
constexpr HolidayRule orthodoxEaster(int offset, std::string_view local, std::string_view english = {}) {
  HolidayRule r = easter(offset, local, english);
  r.date = RuleDate::OrthodoxEaster;
  return r;
}
// The first `wd` on or after month/day.
constexpr HolidayRule onOrAfter(int month, int day, Weekday wd, std::string_view local,
                                std::string_view english = {}) {
  HolidayRule r = fixed(month, day, local, english);
  r.date = RuleDate::OnOrAfter;
  r.weekday = wd;
  return r;
}
// The last `wd` on or before month/day.
constexpr HolidayRule onOrBefore(int month, int day, Weekday wd, std::string_view local,
                                 std::string_view english = {}) {
  HolidayRule r = onOrAfter(month, day, wd, local, english);
  r.date = RuleDate::OnOrBefore;
  return r;
}
// The n-th (1-5) `wd` of the month.
constexpr HolidayRule nth(int n, int month, Weekday wd, std::string_view local, std::string_view english = {}) {
  return onOrAfter(month, 1 + 7 * (n - 1), wd, local, english);
}
// The last `wd` of the month.
constexpr HolidayRule last(int month, Weekday wd, std::string_view local, std::string_view english = {}) {
  return onOrBefore(month, 0, wd, local, english);
}
// A holiday of one year only.
constexpr HolidayRule once(int year, int month, int day, std::string_view local, std::string_view english = {}) {
  HolidayRule r = fixed(month, day, local, english);
  r.date = RuleDate::Once;
  r.from = r.until = static_cast<short>(year);
  return r;
}

// The clock changes of the European Union (one directive since 1981; the end in
// September until 1995), in a country's words.
constexpr std::array<HolidayRule, 3> europeanSummerTime(std::string_view begins, std::string_view ends) {
  return {last(3, Sun, begins, "Summer time begins").since(1981).shownOnly(),
          last(9, Sun, ends, "Summer time ends").since(1981).till(1995).shownOnly(),
          last(10, Sun, ends, "Summer time ends").since(1996).shownOnly()};
}

struct HolidayRegion {
  std::string_view code;  // upper case, as after the country's code: "BY" in DE-BY
  std::string_view name;
};

struct HolidayCountry {
  std::string_view code;  // ISO 3166 alpha-2, upper case
  std::string_view name;  // in English
  std::span<const HolidayRegion> regions = {};
  std::span<const HolidayRule> rules = {};
  // The region the country's code alone stands for ("" for the rules that hold in
  // the whole country only).
  std::string_view defaultRegion = {};
  // What a substitute day's label adds to the holiday's name.
  std::string_view substituteLocal = "(observed)";
  std::string_view substituteEnglish = "(observed)";
  // The clock changes, shown beside the rules: none where the country has no
  // daylight saving time or no rule of it is known.
  std::span<const HolidayRule> clocks = {};
};

// Every country with built-in holidays, by code.
std::span<const HolidayCountry> holidayCountries();
// The country of a code (any case), or null.
const HolidayCountry* findHolidayCountry(std::string_view code);
// The index of a region of `country` (any case), or -1.
int findHolidayRegion(const HolidayCountry& country, std::string_view code);

// Whether `rule` holds in region `region` (its code; empty for the whole country).
bool ruleHoldsIn(const HolidayRule& rule, std::string_view region);

}  // namespace daylo::core
