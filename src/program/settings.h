// The settings file, $XDG_CONFIG_HOME/daylo/daylo.conf (~/.config/daylo/daylo.conf
// when XDG_CONFIG_HOME is unset or not absolute): lines of `key = value`, blank
// lines and comments (a line whose first non-blank is '#' or ';'). What it holds is
// taken where the command line and the environment say nothing. And what the
// locale gives where neither says anything: its country's holidays and its first
// day of the week.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/holidays.h"

namespace daylo::program {

// One `key = value` line of the file.
struct Setting {
  std::string key;    // lower case, as written
  std::string value;  // blanks around it taken off
  int line = 0;       // 1-based
};

// A key the file may hold: its name, whether it may be given more than once (each
// line then counts), and what it means for `--help`.
struct SettingKey {
  std::string_view name;
  bool repeated;
  std::string_view help;
};
// Every key, in the order --help lists them.
const std::vector<SettingKey>& settingKeys();

struct Settings {
  std::string path;  // the file read; "" when there is none
  std::vector<Setting> lines;
  // The value of a key given once (its last line's), or nothing.
  const Setting* find(std::string_view key) const;
  // Every line of a key that may be repeated, in file order.
  std::vector<const Setting*> all(std::string_view key) const;
};

// The file's path; "" when neither XDG_CONFIG_HOME nor `home` names a directory.
std::string settingsPath(const char* xdgConfigHome, const std::string& home);

// The file's lines, checked: an unknown key, a line without '=', a key given twice
// that may be given once, or a bad value gives `error`, a line that names the file,
// the line and the key. A file that is not there, or that cannot be reached, is
// no settings.
struct SettingsRead {
  Settings settings;
  std::string error;
};
SettingsRead parseSettings(std::string_view text, const std::string& path);
SettingsRead readSettings(const std::string& path);

// What a value of `holidays` (or --holidays) names: "none", "us", a country's code
// with or without a region ("de", "de-by", "gb-sct"), or an iCalendar file or a
// vdir directory whose all-day events are the holidays (a name with a '/' or
// ending in .ics). Nothing but a check: the file is read by holidayChoice.
// The error says what is wrong (an unknown country, an unknown region and the
// known ones).
std::string checkHolidays(std::string_view value);

// The holidays `value` names (checked before); `english`: the names in English.
// A calendar that cannot be read gives `error` with the system's text.
struct HolidayRead {
  core::HolidayChoice choice;
  std::string error;
};
HolidayRead holidayChoice(std::string_view value, bool english);

// "monday" or "sunday" (any case) as core::kMondayFirst or kSundayFirst; 0 for
// anything else.
int weekStartOf(std::string_view value);

// The locale's name for a category: LC_ALL, else the category's variable
// (LC_TIME, LC_MESSAGES), else LANG; "" when none is set.
std::string localeName(const char* lcAll, const char* category, const char* lang);
// The territory of a locale name ("de_DE.UTF-8@euro" gives "DE"), "" for none.
std::string localeTerritory(std::string_view locale);
// Whether holiday names are shown in English: a locale whose language is English,
// C or POSIX, or none.
bool englishLanguage(std::string_view messagesLocale);
// The first day of the week of an installed locale (glibc's first_weekday of its
// LC_TIME), or 0 when the locale is not installed or says nothing.
int localeWeekStart(const std::string& timeLocale);

}  // namespace daylo::program
