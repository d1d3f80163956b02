/*
 * Runs one calendar export or import and hands its outcome on as error text, output text and an
 * exit status; a failed write to standard output overrides the status of the run.
 */
#include "program/calendar_commands.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "core/errors.h"
#include "core/notes_file.h"
#include "ical/calendar_file.h"

namespace daylo::program {

using core::writeAll;

int runCalendarCommand(const CommandLine& cl, const core::NotesLocation& notes, core::NotesMirror* mirror) {
  ical::RunOutcome r;
  if (cl.action == CommandLine::Action::ExportIcs) {
    r = ical::exportNotes(notes.path, cl.icsFile, std::time(nullptr), mirror);
  } else {
    core::Result<std::string> source = ical::readSource(cl.icsFile);
    if (!source) {
      std::string where = cl.icsFile == "-" ? "standard input" : core::printable(cl.icsFile);
      // A source that cannot be read ends here, before importNotes() is called.
      r.status = kExitFailure;
      r.err = "daylo: " + where + ": " + std::string(source.error().text()) + "; nothing was imported\n";
    } else {
      r = ical::importNotes(notes.path, cl.icsFile, *source, !cl.notesFile.empty(), notes.makeDirectory);
    }
  }
  (void)writeAll(STDERR_FILENO, r.err);
  // Written after the messages, and checked, so that a full disk behind a redirection does not end
  // in status 0.
  if (core::Status s = writeAll(STDOUT_FILENO, r.out); !s.ok()) {
    (void)writeAll(STDERR_FILENO, "daylo: standard output: " + std::string(s.error().text()) + "\n");
    return kExitFailure;
  }
  return r.status;
}

}  // namespace daylo::program
