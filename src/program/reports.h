// What the calendar prints on standard output instead of running: a month as the
// month view shows it (--month), the holidays and notes of the coming days
// (--agenda), and the notes that hold some words (--search). They read the notes as
// they are, without the lock that a running copy holds, and never write them; none
// needs or touches a terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/notes.h"
#include "program/program.h"

namespace daylo::program {

// The month view's printed page of a month (this month, or the nearest end of the
// calendar when the clock is outside it, for year 0): the title, the weekday
// header and the grid, drawn off-screen; one line per row, each ended by LF.
std::string monthText(const Platform& platform, int year, int month);

// One line for each holiday and note of the `days` days from `first` on:
// "2026-12-25 Fri  Christmas". The further lines of a note follow, each indented
// under the text. The text shows as the screen shows it (UTF-8, any other byte as
// its code page 437 glyph), so no control byte reaches a terminal.
std::string agendaText(const core::NoteStore& notes, core::Serial first, int days,
                       const core::HolidayChoice& holidays = {});
// The same lines handed to `out` as they are made, an item's lines at a time, so
// that memory stays flat however many days there are. False from `out` stops.
void writeAgenda(const core::NoteStore& notes, core::Serial first, int days, const core::HolidayChoice& holidays,
                 const std::function<bool(std::string_view)>& out);

// The notes whose text holds every word of `words` (core::NoteSearch), in date
// order, each as agendaText shows a note: a yearly note once, on the date of its
// first year.
std::string searchText(const core::NoteStore& notes, std::string_view words);

// --month, --agenda and --search on the notes file of `platform`: the text for standard
// output, or, when the notes cannot be used (what start-up refuses, a --notes
// (`named`) that names no file for notes among it) or cannot be read, no text and
// the line for standard error that says why, so that a script never shows a month
// or days without their notes. The platform's notes mirror (a vdir's preview)
// brings in what the next start would take in from it; nothing is written.
struct Report {
  std::string text;
  std::string problem;
};
Report monthReport(const Platform& platform, bool named, int year, int month);
// --agenda writes its lines to `out` as writeAgenda makes them, once the notes are
// read: the report's text stays empty.
Report agendaReport(const Platform& platform, bool named, core::Serial first, int days,
                    const std::function<bool(std::string_view)>& out);
Report searchReport(const Platform& platform, bool named, std::string_view words);

}  // namespace daylo::program
