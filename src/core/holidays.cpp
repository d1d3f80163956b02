/*
 * Fills and searches two lists of day labels. setFixed loads the constant table and compute works
 * out the observances of one year, each replacing its own list only, so they can be called in
 * either order. label looks in the computed list first. Both lists are empty until these calls are
 * made.
 */
#include "core/holidays.h"

#include <chrono>
#include <string_view>

#include "core/dates.h"

namespace daylo::core {

namespace {

using namespace std::chrono;

struct FixedHoliday {
  unsigned month, day;
  std::string_view label;
};

// Label lines are joined with '\r'; the grid prints one line per line.
constexpr FixedHoliday kFixed[] = {
    {1, 1, "New\rYear's\rDay"},
    {1, 6, "Epiphany"},
    {2, 2, "Groundhog\rDay"},
    {2, 12, "Lincoln's\rBirthday"},
    {2, 14, "St.\rValentine\rDay"},
    {2, 22, "Washing-\rton's\rBirthday"},
    {3, 17, "St.\rPatrick's\rDay"},
    {4, 1, "April\rFool's\rDay"},
    {5, 1, "May Day"},
    {6, 14, "Flag Day"},
    {7, 4, "Independ-\rence Day"},
    {10, 31, "Halloween"},
    {11, 1, "All\rSaint's\rDay"},
    {11, 11, "Veterans'\rDay"},
    {12, 7, "Pearl\rHarbor\rDay"},
    {12, 25, "Christmas"},
};

// The US rule since 2007: second Sunday of March to first Sunday of November.
// Earlier years: first Sunday of April to last Sunday of October.
constexpr int kFirstYearOfNewDaylightSaving = 2007;

// The n-th such weekday of the month. The callers ask for the first to the fourth, which every
// month has; a fifth may not exist.
year_month_day nth(int y, month m, weekday wd, unsigned n) {
  return year_month_day{sys_days{year{y} / m / wd[n]}};
}

year_month_day lastOf(int y, month m, weekday wd) {
  return year_month_day{sys_days{year{y} / m / wd[std::chrono::last]}};
}

// Gregorian Easter Sunday by the anonymous (Meeus/Jones/Butcher) computus.
year_month_day easter(int y) {
  // All divisions drop the remainder. For 2024: a = 10, b = 20, c = 24, d = 5, e = 0, f = 1, g =
  // 6, h = 4, i = 6, k = 0, l = 5, m = 0 and n = 123. Then 123 / 31 = 3 and 123 % 31 + 1 = 31, so
  // Easter is 31 March.
  int a = y % 19, b = y / 100, c = y % 100;
  int d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3;
  int h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4;
  int l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  int n = h + l - 7 * m + 114;
  return year{y} / month{static_cast<unsigned>(n / 31)} / day{static_cast<unsigned>(n % 31 + 1)};
}

}  // namespace

// The pointer leads into the list and holds only until that list is next changed.
const Holidays::Label* Holidays::find(const std::vector<Label>& labels, int month, int day) {
  for (const Label& l : labels)
    if (l.month == month && l.day == day) return &l;
  return nullptr;
}

// The reference too is good only until the next setFixed or compute; a caller that keeps the text
// longer must copy it. In 2018 Easter fell on 1 April, so that day gives "Easter" and not the
// fixed label.
const std::string& Holidays::label(int month, int day) const {
  if (const Label* l = find(computed_, month, day)) return l->text;
  if (const Label* l = find(fixed_, month, day)) return l->text;
  return empty_;
}

bool Holidays::isComputed(int month, int day) const {
  return find(computed_, month, day) != nullptr;
}

void Holidays::setFixed() {
  // Cleared first, so a second call does not double the labels.
  fixed_.clear();
  for (const auto& h : kFixed)
    fixed_.push_back({static_cast<int>(h.month), static_cast<int>(h.day), std::string(h.label)});
}

Status Holidays::compute(int y) {
  // Tested before anything is cleared, which is what leaves the old labels in place on an error.
  if (y < kFirstYear || y > kLastYear) return Error{kIllegalFunctionCall};
  computed_.clear();
  // Written in this order; a later label replaces an earlier one on the same day.
  auto put = [this](year_month_day when, std::string_view text) {
    const int m = static_cast<int>(static_cast<unsigned>(when.month()));
    const int d = static_cast<int>(static_cast<unsigned>(when.day()));
    for (Label& l : computed_)
      if (l.month == m && l.day == d) {
        // In 1999 both the start of daylight saving and Easter fell on 4 April; Easter is put last
        // and stays.
        l.text = text;
        return;
      }
    computed_.push_back({m, d, std::string(text)});
  };
  const bool newDaylightSaving = y >= kFirstYearOfNewDaylightSaving;
  put(nth(y, January, Monday, 3), "Martin\rLuther\rKing\rDay");
  put(nth(y, February, Monday, 3), "President's\rDay");
  put(newDaylightSaving ? nth(y, March, Sunday, 2) : nth(y, April, Sunday, 1),
      "Start\rDaylight\rSavings");
  put(nth(y, May, Sunday, 2), "Mother's\rDay");
  put(nth(y, May, Saturday, 3), "Armed\rForces'\rDay");
  put(lastOf(y, May, Monday), "Memorial\rDay");
  put(nth(y, June, Sunday, 3), "Father's\rDay");
  put(nth(y, September, Monday, 1), "Labor\rDay");
  put(nth(y, October, Monday, 2), "Columbus\rDay");
  put(newDaylightSaving ? nth(y, November, Sunday, 1) : lastOf(y, October, Sunday),
      "Begin\rStandard\rTime");
  put(nth(y, November, Thursday, 4), "Thanks-\rgiving");
  put(easter(y), "Easter");
  computedYear_ = y;
  return {};
}

}  // namespace daylo::core
