/*
 * Turns country rules, the United States' list or a calendar's events into labels for the day
 * cells, and looks a day's label or name up. choose() empties both label lists; setFixed() and
 * compute() then fill them again from the stored choice. For a country, compute() takes the days
 * from countryYear(), which dates the rules with ruleDay(), adds the substitute days and breaks
 * the names into lines with wrapLabel(). The lookups search the computed list before the fixed
 * one.
 */
#include "core/holidays.h"

#include <algorithm>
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

// The n-th `wd` of a month. The callers pass n from 1 to 4, which exist in every month; a fifth
// that is missing would come out as a date of the next month.
year_month_day nth(int y, month m, weekday wd, unsigned n) {
  return year_month_day{sys_days{year{y} / m / wd[n]}};
}

year_month_day lastOf(int y, month m, weekday wd) {
  // `last` has to be qualified: the rule builder daylo::core::last hides the one the using
  // directive brings in.
  return year_month_day{sys_days{year{y} / m / wd[std::chrono::last]}};
}

// The day is not checked against the month's length: sys_days counts on from the first, so 29
// February of a common year becomes 1 March.
sys_days dayOf(int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / day{d}}; }

// Gregorian Easter Sunday by the anonymous (Meeus/Jones/Butcher) computus.
year_month_day easter(int y) {
  // For 2024: a = 10, h = 4, l = 5 and m = 0, so n = 123; 123 / 31 = 3 is the month and 123 % 31 +
  // 1 = 31 the day, 31 March.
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

// Orthodox Easter Sunday: the Julian computus (Meeus), its Julian date turned
// into the Gregorian one (the two calendars are 10 to 13 days apart in 1753-2078).
sys_days orthodoxEaster(int y) {
  int a = y % 4, b = y % 7, c = y % 19;
  int d = (19 * c + 15) % 30;
  int e = (2 * a + 4 * b - d + 34) % 7;
  int m = (d + e + 114) / 31, dd = (d + e + 114) % 31 + 1;
  // The Julian month and day are read as if Gregorian, then moved by the gap between the
  // calendars. For 2024, d = 25 and e = 6 give 22 April, and 20 - 5 - 2 = 13 days more give 5 May.
  return dayOf(y, static_cast<unsigned>(m), static_cast<unsigned>(dd)) + days{y / 100 - y / 400 - 2};
}

int lengthOf(int y, int m) {
  return static_cast<int>(static_cast<unsigned>((year{y} / month{static_cast<unsigned>(m)} / std::chrono::last).day()));
}

int dayOfWeek(sys_days d) { return static_cast<int>(weekday{d}.c_encoding()); }

sys_days ruleDate(const HolidayRule& r, int y);

// The day a rule gives in year y.
sys_days ruleDay(const HolidayRule& r, int y) {
  sys_days d = ruleDate(r, y);
  // The clash is measured from Western Easter whatever the kind of rule. The last Sunday of May
  // 2023 is the 28th, 49 days after Easter (9 April), so with a clash of 49 the day becomes 4
  // June.
  if (r.clash != HolidayRule::kNoClash && d == sys_days{easter(y)} + days{r.clash}) d += days{7};
  return d;
}

// The date before the clash test. It does not look at the rule's years, so callers ask
// holdsInYear() first; for a Once rule that is what limits it to its year.
sys_days ruleDate(const HolidayRule& r, int y) {
  switch (r.date) {
    case RuleDate::Easter:
      return sys_days{easter(y)} + days{r.offset};
    case RuleDate::OrthodoxEaster:
      return orthodoxEaster(y) + days{r.offset};
    case RuleDate::OnOrAfter: {
      sys_days from = dayOf(y, r.month, r.day);
      // Adding 7 keeps the remainder from going negative. Thursday on or after 22 November 2024, a
      // Friday: (4 - 5 + 7) % 7 = 6 days on, the 28th.
      return from + days{(r.weekday - dayOfWeek(from) + 7) % 7 + r.offset};
    }
    case RuleDate::OnOrBefore: {
      sys_days to = dayOf(y, r.month, r.day == 0 ? static_cast<unsigned>(lengthOf(y, r.month)) : r.day);
      // The offset is subtracted from the days to go back, so a positive one still moves the
      // result later. Last Monday of May 2024: the 31st is a Friday, (5 - 1 + 7) % 7 = 4 days
      // back, the 27th.
      return to - days{(dayOfWeek(to) - r.weekday + 7) % 7 - r.offset};
    }
    case RuleDate::Fixed:
    case RuleDate::Once:
      break;
  }
  sys_days d = dayOf(y, r.month, r.day);
  const int wd = dayOfWeek(d);
  // Wednesday goes back 3 - 1 = 2 days, Thursday forward 8 - 4 = 4. Saturday and Sunday are not
  // moved here, but a Sunday can still be moved by sundayMove below.
  if (r.toMonday && wd >= Tue && wd <= Fri) return wd <= Wed ? d - days{wd - Mon} : d + days{8 - wd};
  return r.sundayMove != 0 && wd == Sun ? d + days{r.sundayMove} : d;
}

bool holdsInYear(const HolidayRule& r, int y) {
  if (y < r.from || y > r.until) return false;
  // Years before `from` are already out, so the difference is not negative: from 2000 with a cycle
  // of 4 gives 2000, 2004, 2008.
  if (r.cycle != 0 && (y - r.from) % r.cycle != 0) return false;
  return std::find(r.skipped.begin(), r.skipped.end(), y) == r.skipped.end();
}

// Characters of UTF-8 text.
int charCount(std::string_view s) {
  int n = 0;
  // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters.
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

// The bytes of the first `chars` characters of s.
std::size_t bytesOf(std::string_view s, int chars) {
  std::size_t i = 0;
  for (int n = 0; i < s.size(); ++i) {
    // Stops at the first byte of the character after the wanted ones, so a cut here never splits a
    // UTF-8 sequence.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) break;
  }
  return i;
}

// A name without the '|' that marks where a long word may be broken.
std::string plainName(std::string_view name) {
  std::string out;
  for (char ch : name)
    if (ch != '|') out += ch;
  return out;
}

// A word cut into lines of at most `width` characters: at its last mark ('|', or
// after a '-') that leaves room for the hyphen, else after width - 1 characters.
void breakWord(std::string_view marked, int width, std::vector<std::string>& pieces) {
  // Needs a width of at least 2, as an unmarked head takes width - 1 characters and each call must
  // shorten the rest.
  std::string plain = plainName(marked);
  if (charCount(plain) <= width) {
    pieces.push_back(std::move(plain));
    return;
  }
  std::size_t cut = std::string_view::npos;  // in `marked`, the first byte of the rest
  int chars = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    char ch = marked[i];
    if (ch != '|' && (static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
    bool mark = ch == '|' || (ch == '-' && chars <= width);
    // A '|' needs a free column for the hyphen added later, while a '-' is already counted.
    // "Independ|ence" at width 10 is cut after 8 characters into "Independ-" and "ence". Without
    // chars > 0 a leading '|' would give an empty head, on which back() is undefined.
    if (mark && chars > 0 && chars <= width - (ch == '|')) cut = i + 1;
    if (chars >= width) break;
  }
  if (cut != std::string_view::npos) {
    std::string head = plainName(marked.substr(0, cut));
    if (head.back() != '-') head += '-';
    pieces.push_back(std::move(head));
    breakWord(marked.substr(cut), width, pieces);
    return;
  }
  std::size_t headBytes = bytesOf(plain, width - 1);
  pieces.push_back(plain.substr(0, headBytes) + "-");
  // The rest comes from `plain`, so later '|' marks no longer count, though a '-' still does. The
  // view stays valid because `plain` lives until the call returns.
  breakWord(std::string_view(plain).substr(headBytes), width, pieces);
}

}  // namespace

std::string wrapLabel(std::string_view name, int width) {
  std::string out;
  std::string line;
  auto endLine = [&] {
    if (line.empty()) return;
    if (!out.empty()) out += '\r';
    out += line;
    line.clear();
  };
  std::size_t pos = 0;
  while (pos < name.size()) {
    std::size_t blank = std::min(name.find(' ', pos), name.size());
    std::string_view marked = name.substr(pos, blank - pos);
    pos = blank + 1;
    if (marked.empty()) continue;
    std::vector<std::string> pieces;
    breakWord(marked, width, pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // Only a word's first piece may join the line already begun. Each piece but the last closes
      // its line, and the last stays open for the next word: "Independence Day" at width 10 gives
      // "Independe-" and "nce Day".
      if (i == 0 && !line.empty() && charCount(line) + 1 + charCount(pieces[0]) <= width) {
        line += ' ' + pieces[0];
      } else {
        endLine();
        line = pieces[i];
      }
      if (i + 1 < pieces.size()) endLine();
    }
  }
  endLine();
  return out;
}

std::string holidayName(std::string_view label) {
  std::string name;
  for (char ch : label) {
    if (ch != '\r') {
      name += ch;
    } else if (!name.empty() && name.back() == '-') {
      // Any hyphen at a line's end is taken for a break, even one that belongs to the name; name()
      // therefore uses a stored name where there is one.
      name.pop_back();
    } else {
      name += ' ';
    }
  }
  return name;
}

const Holidays::Label* Holidays::find(const std::vector<Label>& labels, int month, int day) {
  for (const Label& l : labels)
    if (l.month == month && l.day == day) return &l;
  return nullptr;
}

// The reference points into a label list or to empty_, so it must not be kept across choose(),
// setFixed() or compute().
const std::string& Holidays::label(int month, int day) const {
  if (const Label* l = find(computed_, month, day)) return l->text;
  if (const Label* l = find(fixed_, month, day)) return l->text;
  return empty_;
}

std::string Holidays::name(int month, int day) const {
  const Label* l = find(computed_, month, day);
  if (!l) l = find(fixed_, month, day);
  if (!l) return {};
  return l->name.empty() ? holidayName(l->text) : l->name;
}

bool Holidays::isComputed(int month, int day) const {
  return find(computed_, month, day) != nullptr;
}

void Holidays::choose(HolidayChoice choice) {
  choice_ = std::move(choice);
  // Both lists are emptied so that no label of the former choice lingers; until setFixed() and
  // compute() run, no day has a label.
  fixed_.clear();
  computed_.clear();
  computedYear_ = 0;
}

void Holidays::setFixed() {
  fixed_.clear();
  if (choice_.kind != HolidayChoice::Kind::UnitedStates) return;
  for (const auto& h : kFixed)
    fixed_.push_back({static_cast<int>(h.month), static_cast<int>(h.day), std::string(h.label), {}});
}

std::vector<Holidays::Day> Holidays::countryYear(const HolidayCountry& country, std::string_view region,
                                                 bool english, int y) {
  struct Found {
    sys_days when;
    const HolidayRule* rule;
  };
  std::vector<const HolidayRule*> rules;
  for (const HolidayRule& r : country.rules) rules.push_back(&r);
  // The clock changes come last, so a rule of the country that gives the same day is found first
  // and names it.
  for (const HolidayRule& r : country.clocks) rules.push_back(&r);
  std::vector<Found> found;
  for (const HolidayRule* rule : rules) {
    const HolidayRule& r = *rule;
    if (!holdsInYear(r, y) || !ruleHoldsIn(r, region)) continue;
    sys_days when = ruleDay(r, y);
    // A moved day can leave the year: 1 January 2023 is a Sunday, and a sundayMove of -1 makes it
    // 31 December 2022, which is dropped.
    if (year_month_day{when}.year() != year{y}) continue;
    auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.when == when; });
    if (same == found.end()) found.push_back({when, &r});
    else if (same->rule->observance && !r.observance) same->rule = &r;  // a day off names its day
  }
  auto isDayOff = [&](sys_days d) {
    return std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.when == d && !f.rule->observance; });
  };
  auto nameOf = [&](const HolidayRule& r) { return std::string(english && !r.english.empty() ? r.english : r.local); };
  std::vector<Day> out;
  std::vector<sys_days> taken;
  for (const Found& f : found) {
    year_month_day d{f.when};
    out.push_back({static_cast<int>(static_cast<unsigned>(d.month())), static_cast<int>(static_cast<unsigned>(d.day())),
                   nameOf(*f.rule), !f.rule->observance, {}});
  }
  // Substitute days, in the order of the rules, each on a day that is free of
  // holidays and of the substitutes before it.
  for (const HolidayRule* rule : rules) {
    // Goes through the rules again rather than `found`, which keeps one rule a day: a holiday that
    // shares its weekend day with another still gets its own substitute.
    const HolidayRule& r = *rule;
    if (r.substitute == Substitute::None || !holdsInYear(r, y) || !ruleHoldsIn(r, region)) continue;
    sys_days when = ruleDay(r, y);
    if (year_month_day{when}.year() != year{y}) continue;
    int wd = dayOfWeek(when);
    if (wd != Sat && wd != Sun) continue;
    sys_days to = when;
    if ((r.substitute == Substitute::SundayNext || r.substitute == Substitute::SundayMonday) && wd == Sat) continue;
    if (r.substitute == Substitute::Nearest) {
      to = wd == Sat ? when - days{1} : when + days{1};
    } else if (r.substitute == Substitute::Monday || r.substitute == Substitute::SundayMonday) {
      to = when + days{wd == Sat ? 2 : 1};
      // Only holidays are tested, not `taken`: two substitutes may land on the same Monday, and
      // the last loop then keeps the first.
      if (isDayOff(to)) continue;
    } else {
      // With 25 and 26 December 2021 on a Saturday and a Sunday, both NextWorkday, the first takes
      // Monday the 27th and the second, finding it taken, Tuesday the 28th.
      do to += days{1};
      while (dayOfWeek(to) == Sat || dayOfWeek(to) == Sun || isDayOff(to) ||
             std::find(taken.begin(), taken.end(), to) != taken.end());
    }
    taken.push_back(to);
    year_month_day d{to};
    // Nearest turns Saturday 1 January 2022 into 31 December 2021, which does not belong in this
    // year's list.
    if (d.year() != year{y}) continue;
    std::string_view suffix = english ? country.substituteEnglish : country.substituteLocal;
    out.push_back({static_cast<int>(static_cast<unsigned>(d.month())), static_cast<int>(static_cast<unsigned>(d.day())),
                   nameOf(r) + " " + std::string(suffix), true, {}});
  }
  // The sort must be stable: on equal dates the holidays stay ahead of the substitutes, which the
  // merging below relies on.
  std::stable_sort(out.begin(), out.end(), [](const Day& a, const Day& b) {
    return a.month != b.month ? a.month < b.month : a.day < b.day;
  });
  // A substitute on a day with an observance (never on a holiday) replaces it.
  std::vector<Day> unique;
  for (Day& d : out) {
    // The label comes first, since wrapLabel() needs the '|' marks that the next line removes.
    d.label = wrapLabel(d.name);
    d.name = plainName(d.name);
    if (!unique.empty() && unique.back().month == d.month && unique.back().day == d.day) {
      if (!unique.back().dayOff && d.dayOff) unique.back() = std::move(d);
      continue;
    }
    unique.push_back(std::move(d));
  }
  return unique;
}

Status Holidays::compute(int y) {
  // Tested before anything is cleared, so a refused year leaves the labels and computedYear_
  // alone.
  if (y < kFirstYear || y > kLastYear) return Error{kIllegalFunctionCall};
  computed_.clear();
  switch (choice_.kind) {
    case HolidayChoice::Kind::UnitedStates:
      computeUnitedStates(y);
      break;
    case HolidayChoice::Kind::Country:
      if (choice_.country)
        for (Day& d : countryYear(*choice_.country, choice_.region, choice_.english, y))
          computed_.push_back({d.month, d.day, std::move(d.label), std::move(d.name)});
      break;
    case HolidayChoice::Kind::Calendar:
      if (choice_.calendar)
        for (const CalendarHoliday& h : *choice_.calendar) {
          if (h.year != 0 && h.year != y) continue;
          // An event of 29 February is left out in common years rather than moved to another day.
          if (h.month == 2 && h.day == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) continue;
          if (find(computed_, h.month, h.day)) continue;  // the first event of a day names it
          computed_.push_back({h.month, h.day, wrapLabel(h.name), h.name});
        }
      break;
    case HolidayChoice::Kind::None:
      break;
  }
  computedYear_ = y;
  return {};
}

void Holidays::computeUnitedStates(int y) {
  // Written in this order; a later label replaces an earlier one on the same day.
  auto put = [this](year_month_day when, std::string_view text) {
    const int m = static_cast<int>(static_cast<unsigned>(when.month()));
    const int d = static_cast<int>(static_cast<unsigned>(when.day()));
    // In 1999 the first Sunday of April and Easter are both 4 April; Easter is put last, so its
    // label is the one that stays.
    for (Label& l : computed_)
      if (l.month == m && l.day == d) {
        l.text = text;
        return;
      }
    computed_.push_back({m, d, std::string(text), {}});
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
}

}  // namespace daylo::core
