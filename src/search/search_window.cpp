/*
 * Turns the words typed in the prompt into a list of matching notes and hands the chosen one to
 * the openNote hook. Each change of the words and each Enter leads to run() where a search is due,
 * which refills found_ and has showFound() draw one row per entry, so a row's index is also its
 * index in found_. Choosing a row only stores chosen_ and hides the form; open(), waiting in
 * showModal, then calls the hook. findNext() steps through the same results by way of last_, which
 * open() also sets.
 */
#include "search/search_window.h"

#include "core/agenda.h"
#include "toolkit/design.h"

namespace daylo::search {

using namespace daylo::tk;

namespace {

// The note after `last` in date order (then the table's order), the first one
// again after the last; the first when none was opened yet.
std::size_t nextAfter(const std::vector<core::FoundNote>& found, const std::optional<core::FoundNote>& last) {
  if (!last) return 0;
  // Compares by date and entry, not by position, so it works even if `last` is no longer among the
  // found notes. With (day 10, entry 1), (10, 3), (12, 0) and `last` (10, 3), the result is index
  // 2; with `last` (12, 0) nothing is later and it wraps to 0.
  for (std::size_t i = 0; i < found.size(); ++i)
    if (found[i].day > last->day || (found[i].day == last->day && found[i].entry > last->entry)) return i;
  // Also 0 for an empty list, so the caller must check for that before indexing.
  return 0;
}

std::string foundCount(std::size_t n) {
  if (n == 0) return "No note holds all of these words.";
  return n == 1 ? "1 note found." : std::to_string(n) + " notes found.";
}

}  // namespace

SearchWindow::SearchWindow(App& app, const core::NoteStore& notes)
    : app_(app), notes_(notes), form_(app, "SearchForm") {
  layOut();
  wireEvents();
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::layOut() {
  form_.borderStyle = BorderStyle::fixedSingle;
  form_.setCaption("Find a note");
  for (Control* c : std::initializer_list<Control*>{&wordsLabel_, &wordsText_, &statusLabel_, &foundList_, &keysLabel_})
    form_.adopt(*c);
  wordsText_.borderStyle = BorderStyle::single;
  // The window's design: over the month grid, black on grey; positions inside the
  // client area.
  const DesignRow design[] = {
      {form_, 1, 4, 23, 72, 0},
      {wordsLabel_, 0, 1, 1, 68, 0},
      {wordsText_, 1, 1, 3, 68, 1},
      {statusLabel_, 4, 1, 1, 68, 0},
      {foundList_, 5, 1, 15, 68, 2},
      {keysLabel_, 20, 1, 1, 68, 0},
  };
  applyDesign(design);
  wordsLabel_.tabStop = statusLabel_.tabStop = keysLabel_.tabStop = false;
}

void SearchWindow::wireEvents() {
  wordsText_.onChange = [this] { wordsChanged(); };
  wordsText_.onKeyDown = [this](int& code, int) {
    if (code == keys::Enter) search();
    else if (code == keys::Esc) close();
    else if (code == keys::Down && foundList_.listCount() > 0) {
      // A row highlighted earlier stays so; the first is taken only when there is none.
      foundList_.setFocus();
      if (foundList_.listIndex() < 0) foundList_.setListIndex(0);
    }
  };
  foundList_.onKeyDown = [this](int& code, int) {
    if (code == keys::Enter) openHighlighted();
    else if (code == keys::Esc) close();
    else if (code == keys::Up && foundList_.listIndex() <= 0) wordsText_.setFocus();
  };
  foundList_.onDblClick = [this] { openHighlighted(); };
}

void SearchWindow::open() {
  chosen_.reset();
  std::string words = wordsText_.text();
  listed_ = false;
  run(core::NoteSearch(words), false);
  wordsText_.setSelStart(0);
  wordsText_.setSelLength(words.size());
  if (words.empty()) statusLabel_.setCaption("Type the words to find, then Enter.");
  form_.setActive(&wordsText_);
  // Shown until a note is chosen or Esc; the month view is out of reach meanwhile,
  // so the notes cannot change under the list.
  if (!app_.showModal(form_) || !chosen_) return;
  // Copied out before the reset, and last_ is set before the hook runs, so a later findNext() goes
  // on from this note.
  const core::FoundNote note = *chosen_;
  chosen_.reset();
  last_ = note;
  if (hooks.openNote) hooks.openNote(note);
}

void SearchWindow::search() {
  core::NoteSearch s(wordsText_.text());
  if (!listed_ || s.keys() != search_.keys()) run(s, false);
  if (found_.empty()) return;
  foundList_.setFocus();
  foundList_.setListIndex(0);
}

void SearchWindow::wordsChanged() {
  core::NoteSearch s(wordsText_.text());
  // Narrowing looks only inside found_, so it needs listed_: after the branch below has emptied
  // found_, it would find nothing.
  if (listed_ && s.narrows(search_)) {
    run(s, true);
  } else if (s.empty() || notes_.count() <= kLiveSearchNotes) {
    run(s, false);
  } else {
    // Too many notes to search at every key: Enter searches.
    listed_ = false;
    found_.clear();
    foundList_.clear();
    statusLabel_.setCaption("Enter finds the notes that hold these words.");
  }
}

void SearchWindow::run(const core::NoteSearch& s, bool narrowOnly) {
  found_ = narrowOnly ? core::findNotes(notes_, s, found_) : core::findNotes(notes_, s);
  search_ = s;
  listed_ = true;
  showFound();
}

void SearchWindow::showFound() {
  std::vector<std::string> rows;
  rows.reserve(found_.size());
  for (const core::FoundNote& f : found_)
    rows.push_back(core::agendaDate(f.day) + "  " + std::string(core::firstLine(notes_.note(f.entry).text())));
  foundList_.setItems(std::move(rows));
  statusLabel_.setCaption(search_.empty() ? "Type the words to find, then Enter." : foundCount(found_.size()));
}

void SearchWindow::openHighlighted() {
  int i = foundList_.listIndex();
  // With no row highlighted the index is negative, and Enter does nothing.
  if (i < 0 || static_cast<std::size_t>(i) >= found_.size()) return;
  chosen_ = found_[static_cast<std::size_t>(i)];
  form_.hide();
}

void SearchWindow::close() {
  // With no choice left, open() returns without calling the hook.
  chosen_.reset();
  form_.hide();
}

void SearchWindow::findNext() {
  core::NoteSearch s(wordsText_.text());
  // Searched in full, since the notes may have changed since the list was made.
  if (!s.empty()) run(s, false);
  if (found_.empty()) {
    open();
    return;
  }
  const core::FoundNote note = found_[nextAfter(found_, last_)];
  last_ = note;
  if (hooks.openNote) hooks.openNote(note);
}

}  // namespace daylo::search
