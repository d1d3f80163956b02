// The coming days as a list: the holidays and the notes that fall on a run of days,
// for a script's standard output (a login greeting, a status bar, an e-mail).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/holidays.h"
#include "core/notes.h"

namespace daylo::core {

struct AgendaItem {
  Serial day;
  bool holiday;      // a holiday's name, else a note's text
  std::string text;  // bytes as stored; a note keeps its line breaks
  bool operator==(const AgendaItem&) const = default;
};

// The holidays and notes of the `days` days from `first` on (those inside the
// calendar's range), in date order: within a day the holiday first (the one label
// the month grid shows), then every note of the day, shown or only marked, in the
// table's order. A record with no text is no note (a save drops it). `holidays`:
// which holidays are listed.
std::vector<AgendaItem> agenda(const NoteStore& notes, Serial first, int days,
                               const HolidayChoice& holidays = {});
// The same items handed to `each` one at a time, in the same order, as they are
// found: a long run of days never sits in memory whole. False from `each` stops.
void forEachAgendaItem(const NoteStore& notes, Serial first, int days, const HolidayChoice& holidays,
                       const std::function<bool(const AgendaItem&)>& each);

// "2026-12-25 Fri": the day's ISO date and its weekday's first three letters.
std::string agendaDate(Serial day);

}  // namespace daylo::core
