// `daylo --export-ics` and `daylo --import-ics`: the notes file as one iCalendar
// file, and an iCalendar file into the notes. Each gives what the program prints and
// the exit status; main() only writes it out.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/notes.h"
#include "core/notes_mirror.h"

namespace daylo::ical {

struct RunOutcome {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // lines for standard error
};

// Every note of the table as one VCALENDAR (see note_event.h); DTSTAMP from `now`.
std::string calendarOfNotes(const core::NoteStore& store, std::time_t now, std::string* warnings = nullptr);

// The export: the notes file at `notesPath` is only read (another copy's lock does
// not matter); the calendar goes to `target` through a temporary file, fsync and
// rename, or, for "-", into `out` (main writes it to standard output). Status 1
// with the system's text when the notes cannot be read or the file not be written.
// With `mirror`, the notes as the next start would take in what changed there
// (a preview: nothing is written but the export).
RunOutcome exportNotes(const std::string& notesPath, const std::string& target, std::time_t now,
                       core::NotesMirror* mirror = nullptr);

// The bytes of an import's source: standard input for "-", else the file.
core::Result<std::string> readSource(const std::string& source);

// The import of `calendar` (read from `sourceName`, for the messages) into the notes
// at `notesPath`, under the notes' lock and with the save of a quit: every item is
// taken by notesOf and NoteMerger; an item that cannot be read is named with its
// line on standard error and skipped; the last line on standard output counts the
// items added, already present and skipped. Nothing is written when nothing
// changed. Status 0 when every item was taken; 1 when one was skipped, the text is
// no iCalendar, the notes cannot be read or saved, or another copy holds them.
// At most kMaxNotesPerImport notes come from one import (an item's notes, before
// they are merged): the items from the first that would pass it on are not
// imported, and the report says so with status 1, so that a calendar of countless
// recurring events never takes all the memory there is.
// `notesNamed` as for claimNotes: named notes (--notes) that are no file for notes
// are refused as a start refuses them; with `directoryMayBeMade` the notes' own
// directory is made (0700) before the save, as a quit of the program makes it.
inline constexpr std::size_t kMaxNotesPerImport = 1'000'000;
RunOutcome importNotes(const std::string& notesPath, const std::string& sourceName, std::string_view calendar,
                       bool notesNamed = false, bool directoryMayBeMade = false);

}  // namespace daylo::ical
