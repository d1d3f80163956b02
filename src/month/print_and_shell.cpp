#include "month/print_and_shell.h"

namespace daylo::month {

namespace {

// What `f` gives while the seven buttons are hidden (Command1 to Command7); they are
// shown again, in the same order, whatever it did.
template <class F>
auto withoutButtons(MonthView& view, F f) {
  for (int n = 1; n <= 7; ++n) view.button(n).setVisible(false);
  auto result = f();
  for (int n = 1; n <= 7; ++n) view.button(n).setVisible(true);
  return result;
}

}  // namespace

std::vector<std::string> printedPage(MonthView& view) {
  return withoutButtons(view, [&] { return tk::formImage(view.form1()); });
}

void printMonthView(MonthView& view, tk::App& app, core::Printer& printer) {
  core::Status printed = withoutButtons(view, [&] { return tk::printForm(printer, view.form1()); });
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
