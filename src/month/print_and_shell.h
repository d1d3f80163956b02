// The two month view commands that leave the calendar for a moment: "&Print" puts
// the month view's image on the printer, "&Shell" runs the user's shell in the
// terminal and comes back to the month view as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/command_runner.h"
#include "month/month_view.h"
#include "toolkit/app.h"
#include "toolkit/printer.h"

namespace daylo::month {

using core::kPrinterNotResponding;

// PrintMonthView: the seven buttons hidden, Form1's image printed, the buttons shown
// again whatever happened. A printer that does not answer (error 25) gets the
// message box and nothing more; after any other result a new page and the end of
// the document are sent, their errors passed over.
void printMonthView(MonthView& view, tk::App& app, core::Printer& printer);

// The lines that PrintMonthView puts on the printer: Form1's image without the
// buttons, one line per row, trailing blanks left out.
std::vector<std::string> printedPage(MonthView& view);

// ShellToSystem: Form1 hidden and the terminal handed to the shell until it ends;
// then Form1 cleared, its title and header printed again and shown (the day cells
// keep their text; the terminal is repainted whole). A shell that cannot be started
// leaves the month view as it was and shows the error's text in a message box. A
// stop signal while the shell runs calls `onStopSignal` at once (the save), and
// ends the program once the shell has ended.
void shellToSystem(MonthView& view, tk::App& app, core::CommandRunner& shell,
                   const std::function<void()>& onStopSignal);

}  // namespace daylo::month
