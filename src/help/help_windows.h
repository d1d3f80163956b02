// Form5 and Form6, the help windows of the month view and of the notepad: a fixed
// text printed from the top left corner, shown maximised over whatever asked for
// it, put away with the one button or Esc.
#pragma once

#include <span>
#include <string_view>

#include "toolkit/app.h"
#include "toolkit/command_button.h"
#include "toolkit/form.h"

namespace daylo::help {

class HelpWindows {
 public:
  explicit HelpWindows(tk::App& app);
  ~HelpWindows();
  HelpWindows(const HelpWindows&) = delete;
  HelpWindows& operator=(const HelpWindows&) = delete;

  // ShowMonthHelp: Form5 cleared, its text printed, maximised and shown.
  void showMonthHelp();
  // ShowNotepadHelp: the same for Form6.
  void showNotepadHelp();

  tk::Form& monthHelp() { return monthHelp_; }
  tk::Form& notepadHelp() { return notepadHelp_; }

 private:
  struct Window {
    tk::Form& form;
    tk::CommandButton& exit;
  };
  static void layOut(Window w, tk::BorderStyle border, const char* caption, int top, int left);
  static void show(tk::Form& form, std::span<const std::string_view> lines);

  tk::Form monthHelp_;
  tk::CommandButton monthHelpExit_{"Command1", "Exit"};
  tk::Form notepadHelp_;
  tk::CommandButton notepadHelpExit_{"Command1", "EXIT"};
};

}  // namespace daylo::help
