#include "program/program.h"

#include "core/startup.h"

namespace daylo::program {

Program::Program(tk::App& app, Platform platform)
    : app_(app), platform_(std::move(platform)), month_(app, state_, platform_.clock),
      help_(app), year_(app, state_, platform_.clock, month_) {
  wireHooks();
}

void Program::wireHooks() {
  // The month view's commands that open other windows are joined here.
  month_.hooks.showMonthHelp = [this] { help_.showMonthHelp(); };
  month_.hooks.openYearView = [this] { year_.openYearView(); };
}

void Program::startUp() {
  core::startUp(state_, {platform_.clock, platform_.mouseReset, platform_.programPath}, month_);
}

std::optional<std::string> Program::terminateSave() { return month_.terminateSave(); }

}  // namespace daylo::program
