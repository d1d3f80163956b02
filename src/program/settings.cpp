/*
 * Turns the text of a settings file into checked key and value pairs, and turns holiday,
 * week-start and locale words into the values the calendar works with. readSettings loads the file
 * and hands it to parseSettings, which stops at the first mistake and reports it with the path and
 * line number. A holidays value passes two stages: checkHolidays judges its spelling without
 * opening anything, and holidayChoice builds the choice and reads calendar files. The second stage
 * relies on the first, since it gives no error for a country it does not know. Nothing is kept
 * between calls but the constant key table.
 */
#include "program/settings.h"

#include <dirent.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

#include "core/dates.h"
#include "core/errors.h"
#include "core/month_layout.h"
#include "ical/calendar_file.h"
#include "ical/note_event.h"

namespace daylo::program {

namespace {

// The cast to unsigned char matters for bytes of 0x80 and up: tolower on a negative char is
// undefined.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The result is a view into the caller's text, which must outlive it. CR is stripped at the end so
// that lines ended by CR LF parse like those ended by LF.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A slash anywhere makes the value a path, so a directory beside the user must be written
// "./days"; plain "days" is taken for a country. The ".ics" ending counts in either case, but
// needs a name before it.
bool isCalendarName(std::string_view value) {
  return value.find('/') != std::string_view::npos ||
         (value.size() > 4 && lower(value.substr(value.size() - 4)) == ".ics");
}

std::string regionList(const core::HolidayCountry& c) {
  std::string out;
  for (const core::HolidayRegion& r : c.regions) out += (out.empty() ? "" : " ") + lower(r.code);
  return out;
}

// Starts from a fresh result, so the settings read before the mistake are dropped with it. An
// empty key leaves out the key part, as for a line without "=".
SettingsRead fault(const std::string& path, int line, std::string_view key, const std::string& what) {
  SettingsRead r;
  r.error = core::printable(path) + ":" + std::to_string(line) + ": " +
            (key.empty() ? std::string() : "key '" + core::printable(key) + "': ") + what;
  return r;
}

// The all-day events of one calendar's text.
void takeHolidays(std::string_view text, std::vector<core::CalendarHoliday>& out) {
  for (const ical::ItemText& item : ical::itemTexts(text)) {
    // All-day: a DTSTART of a date alone (VALUE=DATE, eight digits).
    std::size_t at = item.text.find("\nDTSTART");
    if (at == std::string_view::npos) continue;
    std::size_t colon = item.text.find(':', at);
    std::size_t end = item.text.find_first_of("\r\n", colon);
    // "DTSTART;VALUE=DATE:20261225" has 8 characters after the colon and is kept;
    // "20261225T090000" has 15 and is passed over. A missing colon makes the search for the line's
    // end fail too, so the subtraction is not reached.
    if (colon == std::string_view::npos || end == std::string_view::npos || end - colon - 1 != 8) continue;
    ical::Component c = ical::parseItem(item.text);
    if (!c) continue;
    for (const ical::Note& n : ical::notesOf(c.get()).notes) {
      std::chrono::year_month_day d{core::toSysDays(n.day)};
      std::string name = n.text.substr(0, n.text.find_first_of("\r\n"));
      // A yearly note is stored with year 0 in place of its first year; any other keeps its own
      // year. The name is the first line of the note's text.
      out.push_back({n.yearly() ? 0 : static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                     static_cast<int>(static_cast<unsigned>(d.day())), ical::displayText(name)});
    }
  }
}

}  // namespace

// Built once, on the first call. parseSettings takes begin() and end() from separate calls, which
// works because each returns the same vector.
const std::vector<SettingKey>& settingKeys() {
  static const std::vector<SettingKey> keys{
      {"holidays", false, "the holidays: none, us, a country (de, fr...) or country-region\n"
                          "(de-by, gb-sct), or an iCalendar file or vdir directory"},
      {"week-starts", false, "monday or sunday"},
      {"notes", false, "the notes file (a relative name from this file's directory)"},
      {"vdir", false, "the vdir the notes are mirrored in (likewise)"},
  };
  return keys;
}

// The last line with the key wins. The pointer goes into `lines` and does not survive a change to
// that vector.
const Setting* Settings::find(std::string_view key) const {
  const Setting* found = nullptr;
  for (const Setting& s : lines)
    if (s.key == key) found = &s;
  return found;
}

std::vector<const Setting*> Settings::all(std::string_view key) const {
  std::vector<const Setting*> out;
  for (const Setting& s : lines)
    if (s.key == key) out.push_back(&s);
  return out;
}

// A relative XDG_CONFIG_HOME is passed over in favour of the home directory, and a relative or
// empty home gives "", which readSettings takes as no settings. A home of "/" is dropped to avoid
// a double slash.
std::string settingsPath(const char* xdgConfigHome, const std::string& home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/daylo/daylo.conf";
  if (home.empty() || home[0] != '/') return {};
  return (home == "/" ? "" : home) + "/.config/daylo/daylo.conf";
}

SettingsRead parseSettings(std::string_view text, const std::string& path) {
  SettingsRead r;
  r.settings.path = path;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack its LF: `end` is then the text's size, and end + 1 must be clamped
    // because removing more than the view holds is undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // The first "=" splits the line, so a value may hold more of them: "notes = a=b" gives "a=b".
    // The key is lower-cased, but the value keeps its case because it may be a file name.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fault(path, number, {}, "not a line of key = value");
    std::string key = lower(trimmed(line.substr(0, eq)));
    std::string value(trimmed(line.substr(eq + 1)));
    auto known = std::find_if(settingKeys().begin(), settingKeys().end(),
                              [&](const SettingKey& k) { return k.name == key; });
    if (known == settingKeys().end()) {
      std::string names;
      for (const SettingKey& k : settingKeys()) names += (names.empty() ? "" : ", ") + std::string(k.name);
      return fault(path, number, key, "unknown key (known: " + names + ")");
    }
    // Must run before the line is added below, or find() would meet the line itself.
    if (!known->repeated && r.settings.find(key))
      return fault(path, number, key, "given twice (first on line " + std::to_string(r.settings.find(key)->line) + ")");
    if (value.empty()) return fault(path, number, key, "no value");
    if (key == "week-starts" && weekStartOf(value) == 0)
      return fault(path, number, key, "'" + core::printable(value) + "' is neither monday nor sunday");
    if (key == "holidays")
      if (std::string why = checkHolidays(value); !why.empty()) return fault(path, number, key, why);
    r.settings.lines.push_back({key, value, number});
  }
  return r;
}

SettingsRead readSettings(const std::string& path) {
  if (path.empty()) return {};
  // A file that is not there, or that cannot be reached (a directory on the way
  // that this user may not search, as for another user's HOME), is no settings; a
  // file that is there and cannot be read is a mistake to be said.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  auto text = ical::readSource(path);
  if (!text) {
    SettingsRead r;
    r.error = core::printable(path) + ": cannot be read: " + std::string(text.error().text());
    return r;
  }
  return parseSettings(*text, path);
}

// Returns the reason for refusal, or "" when the value is good. A calendar name passes even if no
// such file exists; that shows up in holidayChoice.
std::string checkHolidays(std::string_view value) {
  std::string v = lower(value);
  if (v == "none" || v == "us") return {};
  if (isCalendarName(value)) return {};
  std::size_t dash = v.find('-');
  std::string_view code = std::string_view(v).substr(0, dash);
  const core::HolidayCountry* c = core::findHolidayCountry(code);
  if (!c || code.size() != 2) {
    std::string known = "us";
    for (const core::HolidayCountry& k : core::holidayCountries()) known += " " + lower(k.code);
    return "no holidays are known for '" + core::printable(value) + "' (none, " + known +
           ", COUNTRY-REGION, or an iCalendar file)";
  }
  if (dash == std::string::npos) return {};
  std::string region = v.substr(dash + 1);
  if (core::findHolidayRegion(*c, region) < 0)
    return c->regions.empty() ? std::string(c->name) + " has no regions of its own, not '" + core::printable(region) + "'"
                              : "'" + core::printable(region) + "' is no region of " + std::string(c->name) +
                                    " (" + regionList(*c) + ")";
  return {};
}

HolidayRead holidayChoice(std::string_view value, bool english) {
  HolidayRead r;
  std::string v = lower(value);
  if (v == "none") {
    r.choice = core::HolidayChoice::none();
    return r;
  }
  // The default-built choice stands for "us".
  if (v == "us") return r;
  if (isCalendarName(value)) {
    auto holidays = std::make_shared<std::vector<core::CalendarHoliday>>();
    std::string path(value);
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      // A vdir: every .ics file of the directory, in name order.
      std::vector<std::string> names;
      if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(dir)) {
          std::string n = e->d_name;
          if (n.size() > 4 && n.compare(n.size() - 4, 4, ".ics") == 0) names.push_back(n);
        }
        ::closedir(dir);
      }
      // readdir promises no order, so sorting keeps the holidays in the same order from run to
      // run.
      std::sort(names.begin(), names.end());
      for (const std::string& n : names)
        if (auto text = ical::readSource(path + "/" + n)) takeHolidays(*text, *holidays);
    } else {
      auto text = ical::readSource(path);
      if (!text) {
        r.error = "the holidays " + core::printable(path) + " cannot be read: " + std::string(text.error().text());
        return r;
      }
      // takeHolidays cannot report a failure, so libical's problem is asked for before parsing.
      if (std::string why = ical::libicalProblem(); !why.empty()) {
        r.error = "the holidays " + core::printable(path) + " cannot be read: " + why;
        return r;
      }
      takeHolidays(*text, *holidays);
    }
    r.choice.kind = core::HolidayChoice::Kind::Calendar;
    r.choice.calendar = std::move(holidays);
    return r;
  }
  std::size_t dash = v.find('-');
  const core::HolidayCountry* c = core::findHolidayCountry(std::string_view(v).substr(0, dash));
  if (!c) return r;
  r.choice.kind = core::HolidayChoice::Kind::Country;
  r.choice.country = c;
  r.choice.english = english;
  if (dash != std::string::npos) {
    int i = core::findHolidayRegion(*c, v.substr(dash + 1));
    // The region is stored in the table's own spelling, not as the user typed it.
    if (i >= 0) r.choice.region = std::string(c->regions[static_cast<std::size_t>(i)].code);
  } else {
    r.choice.region = std::string(c->defaultRegion);
  }
  return r;
}

int weekStartOf(std::string_view value) {
  std::string v = lower(value);
  if (v == "monday") return core::kMondayFirst;
  if (v == "sunday") return core::kSundayFirst;
  return 0;
}

// The POSIX order of precedence: LC_ALL, then the category's variable, then LANG. One set to an
// empty string counts as not set.
std::string localeName(const char* lcAll, const char* category, const char* lang) {
  for (const char* v : {lcAll, category, lang})
    if (v != nullptr && *v != '\0') return v;
  return {};
}

// "de_AT.UTF-8@euro" is cut after "_" to "AT.UTF-8@euro", then at the first "." or "@" to "AT". A
// name without "_", such as "C", gives "".
std::string localeTerritory(std::string_view locale) {
  std::size_t under = locale.find('_');
  if (under == std::string_view::npos) return {};
  std::string_view t = locale.substr(under + 1);
  t = t.substr(0, std::min(t.find_first_of(".@"), t.size()));
  std::string out;
  for (char ch : t) out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

bool englishLanguage(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return true;
  // The third character is tested so that a longer language code that merely begins with "en" does
  // not pass.
  return locale.starts_with("en") && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
}

int localeWeekStart(const std::string& timeLocale) {
  if (timeLocale.empty()) return 0;
  // Loads the named locale without changing the program's own; null, as for a locale not
  // installed, means no answer.
  locale_t loc = ::newlocale(LC_TIME_MASK, timeLocale.c_str(), static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return 0;
  // The week's first day is first_weekday counted from the weekday of week-1stday
  // (a date such as 19971130, a Sunday).
  int first = static_cast<unsigned char>(*::nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc));
  // glibc gives this item as a number held in the pointer itself, so it is converted and not
  // dereferenced. Both items are read before the locale is freed.
  auto stamp = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(::nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc)));
  ::freelocale(loc);
  using namespace std::chrono;
  year_month_day base{year{static_cast<int>(stamp / 10000)}, month{stamp / 100 % 100}, day{stamp % 100}};
  if (!base.ok() || first < 1 || first > 7) return 0;
  // With base 19971130 (Sunday, 0) and first 2, 0 + 2 - 1 = 1, Monday. With base 19971201 (Monday,
  // 1) and first 1, the sum is again 1. First 7 from a Sunday gives 6, Saturday.
  int weekday = static_cast<int>(std::chrono::weekday{sys_days{base}}.c_encoding()) + first - 1;  // 0 = Sunday
  weekday %= 7;
  if (weekday == 1) return core::kMondayFirst;
  if (weekday == 0) return core::kSundayFirst;
  return 0;  // a week that starts on Saturday: shown from Sunday
}

}  // namespace daylo::program
