// The command-line calls that end without a screen: the notes out to an iCalendar
// file and an iCalendar file into the notes.
#pragma once

#include <string>

#include "core/notes_mirror.h"
#include "core/startup.h"
#include "program/command_line.h"

namespace daylo::program {

// Runs --export-ics or --import-ics on the notes at `notes`, printing what it says;
// the exit status. The export takes in what `mirror` (a vdir's preview) holds
// that the notes have not yet.
int runCalendarCommand(const CommandLine& cl, const core::NotesLocation& notes, core::NotesMirror* mirror = nullptr);

}  // namespace daylo::program
