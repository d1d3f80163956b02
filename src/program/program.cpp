#include "program/program.h"

#include "core/startup.h"

namespace daylo::program {

Program::Program(tk::App& app, Platform platform)
    : app_(app), platform_(std::move(platform)), month_(app, state_, platform_.clock) {
  wireHooks();
}

void Program::wireHooks() {
  // The month view's commands that open other windows are joined here.
}

void Program::holdNotesLock(core::NotesLock lock) { state_.notes.holdLock(std::move(lock)); }

void Program::startUp() {
  std::function<int()> mouseReset = platform_.mouseReset;
  if (platform_.keyboardOnly) mouseReset = [] { return 0; };
  core::startUp(state_, {platform_.clock, mouseReset, platform_.programPath, platform_.notesFile},
                month_);
}

std::optional<std::string> Program::terminateSave() { return month_.terminateSave(); }

}  // namespace daylo::program
