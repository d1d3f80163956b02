/*
 * Converts between date serials, calendar dates and text. A serial is turned into a year, month
 * and day by civil(), which refuses one outside the range, and the part getters and formatDate
 * read their values from its result. dateFromParts goes the other way and checks its own result.
 * localTimeOf and currentDateTime make no such check, so a serial taken from the clock may still
 * be refused later.
 */
#include "core/dates.h"

#include <ctime>

namespace daylo::core {

namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
constexpr std::string_view kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// The comparison is negated so that a NaN, which fails both tests, gives the error instead of
// reaching the cast. The upper bound lets the last day through with its time: 65380.75 passes,
// 65381 does not.
Result<year_month_day> civil(double serial) {
  // The whole part is floor(serial), taken by a cast once the range is known.
  if (!(serial >= kFirstSerial && serial < kLastSerial + 1.0)) return Error{kIllegalFunctionCall};
  auto whole = static_cast<Serial>(serial);  // towards zero: one above the floor below zero
  // -0.5 is cast to 0, which lies above it, so it becomes -1, 29 December 1899.
  if (static_cast<double>(whole) > serial) --whole;
  return year_month_day{toSysDays(whole)};
}

// The width is a minimum: 7 in width 2 gives "07", and a longer number is never cut.
void appendNumber(std::string& out, unsigned v, int width) {
  std::string digits = std::to_string(v);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
  out += digits;
}

}  // namespace

std::chrono::local_seconds localTimeOf(std::time_t t) {
  std::tm tm{};
  long long y = 0;
  if (localtime_r(&t, &tm) != nullptr) y = static_cast<long long>(tm.tm_year) + 1900;
  // y is still 0 when localtime_r failed, so this one test catches that case as well as a year out
  // of bounds; the sign of t then picks the end.
  if (y < 1 || y > 9999) return local_days{year{t < 0 ? 1 : 9999} / January / 1};
  auto day = local_days{year{static_cast<int>(y)} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                        std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
  return day + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

sys_days toSysDays(Serial s) { return kEpoch + days{s}; }

Serial fromSysDays(sys_days d) { return static_cast<Serial>((d - kEpoch).count()); }

double currentDateTime(const Clock& clock) {
  local_seconds t = clock.now();
  auto day = floor<days>(t);
  double fraction = duration<double>(t - day).count() / 86400.0;
  // The local day is counted as if it were a UTC day, with no zone conversion. The fraction is
  // added below zero too: 18:00 on day -1 gives -0.25, whose floor is -1 again.
  return fromSysDays(sys_days{day.time_since_epoch()}) + fraction;
}

Result<Serial> dateFromParts(int y, int m, int d) {
  if (y >= 0 && y <= 99) y += 1900;
  // Carry the month into the year: month 13 is January of the next year, 0 December before.
  long long months = static_cast<long long>(y) * 12 + (static_cast<long long>(m) - 1);
  // Floor division, as plain division would round a negative count towards zero: -1 month gives
  // year -1 and, below, month 12.
  long long cy = months >= 0 ? months / 12 : -((-months + 11) / 12);
  int cm = static_cast<int>(months - cy * 12) + 1;
  // One spare year at each end stays allowed because the day can still lead back into the range:
  // day 0 of January 2079 is 31 December 2078. The exact test is made on the serial.
  if (cy < kFirstYear - 1 || cy > kLastYear + 1) return Error{kIllegalFunctionCall};
  sys_days first = sys_days{year{static_cast<int>(cy)} / month{static_cast<unsigned>(cm)} / 1};
  long long serial = static_cast<long long>(fromSysDays(first)) + (static_cast<long long>(d) - 1);
  if (serial < kFirstSerial || serial > kLastSerial) return Error{kIllegalFunctionCall};
  return static_cast<Serial>(serial);
}

Result<int> yearOf(double serial) {
  auto c = civil(serial);
  if (!c) return c.error();
  return static_cast<int>(c->year());
}

Result<int> monthOf(double serial) {
  auto c = civil(serial);
  if (!c) return c.error();
  return static_cast<int>(static_cast<unsigned>(c->month()));
}

Result<int> dayOf(double serial) {
  auto c = civil(serial);
  if (!c) return c.error();
  return static_cast<int>(static_cast<unsigned>(c->day()));
}

Result<int> weekdayOf(double serial) {
  auto c = civil(serial);
  if (!c) return c.error();
  // c_encoding() counts Sunday as 0. Serial 0, a Saturday, gives 6 + 1 = 7.
  return static_cast<int>(weekday{sys_days{*c}}.c_encoding()) + 1;
}

// Takes the pattern as runs of one letter, upper and lower case mixed. For serial 35250, "dddd,
// mmm d" gives "Thursday, Jul 4" and "mm/dd/yy" gives "07/04/96". There is no way to quote a
// literal d, m or y.
Result<std::string> formatDate(double serial, std::string_view pattern) {
  auto c = civil(serial);
  if (!c) return c.error();
  unsigned dd = static_cast<unsigned>(c->day());
  unsigned mm = static_cast<unsigned>(c->month());
  int yy = static_cast<int>(c->year());
  unsigned wd = weekday{sys_days{*c}}.c_encoding();

  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char ch = pattern[i];
    char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    if (lower != 'd' && lower != 'm' && lower != 'y') {
      out += ch;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size()) {
      char n = pattern[i + run];
      char nl = (n >= 'A' && n <= 'Z') ? static_cast<char>(n + 32) : n;
      if (nl != lower) break;
      ++run;
    }
    i += run;
    if (lower == 'd') {
      if (run == 1) appendNumber(out, dd, 1);
      else if (run == 2) appendNumber(out, dd, 2);
      else if (run == 3) out += kDayNames[wd].substr(0, 3);
      else out += kDayNames[wd];
    } else if (lower == 'm') {
      if (run == 1) appendNumber(out, mm, 1);
      else if (run == 2) appendNumber(out, mm, 2);
      else if (run == 3) out += kMonthNames[mm - 1].substr(0, 3);
      else out += kMonthNames[mm - 1];
    } else {
      if (run <= 2) appendNumber(out, static_cast<unsigned>(yy % 100), 2);
      else appendNumber(out, static_cast<unsigned>(yy), 4);
    }
  }
  return out;
}

}  // namespace daylo::core
