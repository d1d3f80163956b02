#include "month/print_and_shell.h"

namespace daylo::month {

void printMonthView(MonthView& view, tk::App& app, core::Printer& printer) {
  for (int n = 1; n <= 7; ++n) view.button(n).setVisible(false);
  core::Status printed = tk::printForm(printer, view.form1());
  for (int n = 1; n <= 7; ++n) view.button(n).setVisible(true);
  if (!printed && printed.error().number == core::kDeviceFault) {
    app.messageBox(kPrinterNotResponding);
    return;
  }
  // Whatever else went wrong, the page is still ejected and the document ended.
  (void)printer.newPage();
  (void)printer.endDoc();
}

void shellToSystem(MonthView& view, tk::App& app, core::CommandRunner& shell,
                   const std::function<void()>& onStopSignal) {
  tk::Form& form1 = view.form1();
  form1.hide();
  app.backend().suspend();
  core::Status ran = shell.runInteractiveShell(onStopSignal);
  app.backend().resume();  // repaints the whole terminal: the shell wrote over it
  form1.cls();
  view.printTitle();
  view.printWeekdayHeader();
  form1.show();
  if (!ran) app.messageBox(ran.error().text());
}

}  // namespace daylo::month
