/*
 * Lists the holidays and notes that fall on a run of days. forEachAgendaItem does the work: it
 * clips the run to the calendar's range, files the notes once by date or by month and day, then
 * walks the days in order and hands each item over. agenda collects the same items in a vector,
 * and agendaDate turns a day into text on its own.
 */
#include "core/agenda.h"

#include <algorithm>
#include <array>
#include <map>

#include "core/holidays.h"

namespace daylo::core {

namespace {

struct MonthDay {
  int month, day;
  auto operator<=>(const MonthDay&) const = default;
};

MonthDay monthDayOf(Serial s) {
  std::chrono::year_month_day d{toSysDays(s)};
  return {static_cast<int>(static_cast<unsigned>(d.month())), static_cast<int>(static_cast<unsigned>(d.day()))};
}

}  // namespace

std::vector<AgendaItem> agenda(const NoteStore& notes, Serial first, int days,
                               const HolidayChoice& choice) {
  std::vector<AgendaItem> items;
  forEachAgendaItem(notes, first, days, choice, [&](const AgendaItem& item) {
    items.push_back(item);
    return true;
  });
  return items;
}

void forEachAgendaItem(const NoteStore& notes, Serial first, int days, const HolidayChoice& choice,
                       const std::function<bool(const AgendaItem&)>& each) {
  const Serial from = std::max(first, kFirstSerial);
  // The sum is made in long long because first + days - 1 can overflow an int. With days = 1 the
  // end is first itself; with 0 it is the day before, and the run is empty.
  const auto to = static_cast<Serial>(std::min<long long>(static_cast<long long>(first) + days - 1, kLastSerial));
  if (from > to) return;

  // One pass over the table: the notes of the run's dates, and the yearly notes by
  // month and day, each list in table order.
  std::map<Serial, std::vector<int>> onDate;
  std::map<MonthDay, std::vector<int>> everyYear;
  for (int i = 0; i < notes.count(); ++i) {
    NoteView e = notes.note(i);
    if (e.text().empty()) continue;
    Serial s = keySerial(e.record);
    if (!inRange(s)) continue;
    // A yearly note is filed whatever its own year, so it also shows in years before it; one of 29
    // February shows in leap years only.
    if (e.yearly()) everyYear[monthDayOf(s)].push_back(i);
    else if (s >= from && s <= to) onDate[s].push_back(i);
  }

  Holidays holidays;
  holidays.choose(choice);
  holidays.setFixed();
  for (Serial s = from; s <= to; ++s) {
    std::chrono::year_month_day d{toSysDays(s)};
    int year = static_cast<int>(d.year());
    if (holidays.computedYear() != year) (void)holidays.compute(year);
    MonthDay md = monthDayOf(s);
    if (!holidays.label(md.month, md.day).empty())
      if (!each({s, true, holidays.name(md.month, md.day)})) return;
    std::vector<int> entries;
    if (auto it = onDate.find(s); it != onDate.end()) entries = it->second;
    if (auto it = everyYear.find(md); it != everyYear.end()) {
      entries.insert(entries.end(), it->second.begin(), it->second.end());
      // Both lists hold table indices, so sorting restores the table's order: 2, 7 and 4 become 2,
      // 4, 7.
      std::sort(entries.begin(), entries.end());
    }
    for (int i : entries)
      if (!each({s, false, std::string(notes.note(i).text())})) return;
  }
}

std::string agendaDate(Serial day) {
  static constexpr std::array<const char*, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::chrono::sys_days sd = toSysDays(day);
  std::chrono::year_month_day d{sd};
  // Written digit by digit: a search prints thousands of these (every year of the
  // range has four digits).
  const int year = static_cast<int>(d.year());
  const unsigned month = static_cast<unsigned>(d.month()), dayOfMonth = static_cast<unsigned>(d.day());
  std::string text = "0000-00-00 ";
  auto put = [&](std::size_t at, unsigned value, int digits) {
    // Filled from the last digit back, so month 7 becomes "07".
    for (std::size_t i = at + static_cast<std::size_t>(digits); i-- > at; value /= 10) text[i] = static_cast<char>('0' + value % 10);
  };
  put(0, static_cast<unsigned>(year), 4);
  put(5, month, 2);
  put(8, dayOfMonth, 2);
  text += kWeekdays[std::chrono::weekday{sd}.c_encoding()];
  return text;
}

}  // namespace daylo::core
