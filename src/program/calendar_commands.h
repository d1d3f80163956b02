// The command-line calls that end without a screen: the notes out to an iCalendar
// file and an iCalendar file into the notes.
#pragma once

#include <string>

#include "program/command_line.h"

namespace daylo::program {

// Runs --export-ics or --import-ics on the notes that `programPath` and the command
// line name, printing what it says; the exit status.
int runCalendarCommand(const CommandLine& cl, const std::string& programPath);

}  // namespace daylo::program
