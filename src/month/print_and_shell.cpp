// The two month view commands that leave the calendar for a moment: "&Print" puts
// the month view's image on the printer, "&Shell" runs the user's shell in the
// terminal and comes back to the month view as it was.
#include "month/month_view.h"
#include "toolkit/printer.h"

namespace daylo::month {

template <class F>
auto MonthView::withoutButtons(F f) {
  for (int n = 1; n <= 7; ++n) button(n).setVisible(false);
  auto result = f();
  for (int n = 1; n <= 7; ++n) button(n).setVisible(true);
  return result;
}

std::vector<std::string> MonthView::printedPage() {
  return withoutButtons([&] { return tk::formImage(form_); });
}

void MonthView::printMonthView() {
  core::Printer* printer = devices_.printer;
  if (!printer) return;
  core::Status printed = withoutButtons([&] { return tk::printForm(*printer, form_); });
  if (!printed.ok() && printed.error().number == core::kDeviceFault) {
    std::string message(core::kPrinterNotResponding);
    if (printer->noPrintingSystem()) message += "\n" + std::string(core::kNothingReachesAPrinter);
    app_.messageBox(message);
    return;
  }
  // Whatever else went wrong, the page is still ejected and the document ended.
  (void)printer->newPage();
  (void)printer->endDoc();
}

void MonthView::shellToSystem() {
  core::CommandRunner* shell = devices_.commandRunner;
  if (!shell) return;
  form_.hide();
  app_.backend().suspend();
  core::Status ran = shell->runInteractiveShell([this] {
    if (hooks.saveAtStopSignal) hooks.saveAtStopSignal();
  });
  app_.backend().resume();  // repaints the whole terminal: the shell wrote over it
  form_.cls();
  printTitle();
  printWeekdayHeader();
  form_.show();
  if (!ran.ok()) app_.messageBox(ran.error().text());
}

}  // namespace daylo::month
