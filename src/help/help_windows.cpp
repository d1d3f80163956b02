#include "help/help_windows.h"

#include "help/help_texts.h"
#include "toolkit/design.h"

namespace daylo::help {

using namespace daylo::tk;

HelpWindows::HelpWindows(App& app) : monthHelp_(app, "Form5"), notepadHelp_(app, "Form6") {
  // Form5 has no frame, so the whole screen is its client area; Form6's frame
  // shows its caption.
  layOut({monthHelp_, monthHelpExit_}, BorderStyle::none, "HELP", 21, 69);
  layOut({notepadHelp_, notepadHelpExit_}, BorderStyle::twin, "Form6", 20, 68);
}

HelpWindows::~HelpWindows() = default;

void HelpWindows::layOut(Window w, BorderStyle border, const char* caption, int top, int left) {
  w.form.borderStyle = border;
  w.form.setCaption(caption);
  w.form.backColor = colors::LightGrey;
  w.form.foreColor = colors::Black;
  const DesignRow design[] = {{w.exit, top, left, 3, 8, 0}};
  applyDesign(design);
  w.form.adopt(w.exit);
  Form* form = &w.form;
  w.exit.onClick = [form] { form->hide(); };
  w.exit.onKeyDown = [form](int& code, int) {
    if (code == keys::Esc) form->hide();
  };
}

void HelpWindows::show(Form& form, std::span<const std::string_view> lines) {
  form.cls();
  for (std::string_view line : lines) form.print(line);
  form.setWindowState(WindowState::maximized);
  form.show();
  // The button is the window's only control: it holds the focus while shown.
  if (Control* c = form.firstFocusable()) form.setActive(c);
}

void HelpWindows::showMonthHelp() { show(monthHelp_, monthHelpLines()); }

void HelpWindows::showNotepadHelp() { show(notepadHelp_, notepadHelpLines()); }

}  // namespace daylo::help
