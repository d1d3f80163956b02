/*
 * Builds note entries from raw records and tests whether they fall on a given day.
 */
#include "support/note_entries.h"

namespace daylo::test {

NoteEntry NoteEntry::fromRecord(std::string record) {
  NoteEntry e;
  e.record = std::move(record);
  // Reads e.record because the parameter has already been moved from.
  core::Serial s = core::keySerial(e.record);
  if (core::inRange(s)) {
    e.year = core::yearOf(s).valueOr(0);
    e.month = core::monthOf(s).valueOr(0);
    e.day = core::dayOf(s).valueOr(0);
  }
  return e;
}

// The flag and the text read as the store reads them.
char NoteEntry::flag() const { return core::NoteView{record}.flag(); }
std::string_view NoteEntry::text() const { return core::NoteView{record}.text(); }
bool NoteEntry::shown() const { return core::NoteView{record}.shown(); }
bool NoteEntry::yearly() const { return core::NoteView{record}.yearly(); }

bool noteMatchesDay(const NoteEntry& e, int year, int month, int day) {
  // No leap-day shift: a yearly note of 29 February matches neither 28 February nor 1 March.
  if (e.yearly()) return e.month == month && e.day == day;
  return e.year == year && e.month == month && e.day == day;
}

}  // namespace daylo::test
