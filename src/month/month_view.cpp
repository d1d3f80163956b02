#include "month/month_view.h"

#include "toolkit/design.h"
#include "toolkit/text.h"

namespace daylo::month {

using namespace daylo::tk;

namespace {

constexpr int kVisibleCells = 35;
constexpr int kCells = 42;
constexpr int kSharedFirst = 29;  // the cells that can hold two days
constexpr MonthPalette::Look kPlain{colors::Black, 0};
constexpr MonthPalette::Look kNoteWords{colors::DarkGrey, 0};

// What the box prints next: its colour, with its marks.
void ink(PictureBox& box, MonthPalette::Look look) {
  box.foreColor = look.color;
  box.printMarks = look.marks;
}

}  // namespace

std::vector<std::string_view> noteWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  for (int w = 0; w < 3; ++w) {
    size_t blank = text.find(' ', pos);
    if (blank != std::string_view::npos) {
      words.push_back(text.substr(pos, blank - pos));
      pos = blank + 1;
      continue;
    }
    // The rest of the text, cut after its 49th character (never inside one).
    size_t cut = 0;
    for (int chars = 0; chars < 49 && cut < text.size(); ++chars) cut += decodeGlyph(text.substr(cut)).bytes;
    words.push_back(pos < cut ? text.substr(pos, cut - pos) : std::string_view{});
    break;
  }
  return words;
}

MonthView::MonthView(App& app, core::CalendarState& state, const core::Clock& clock,
                     Devices devices)
    : app_(app), state_(state), clock_(clock), devices_(devices), form_(app, "Form1"),
      gridFrame_("Frame1"),
      midnight_(app) {
  layOut();
  wireEvents();
}

void MonthView::layOut() {
  form_.borderStyle = BorderStyle::none;
  gridFrame_.setCaption("");
  form_.adopt(gridFrame_);
  PictureBox& first = dayCells_.create(1, gridFrame_);
  for (CommandButton* b : {&nextButton_, &backButton_, &yearButton_, &printButton_,
                           &shellButton_, &helpButton_, &quitButton_})
    form_.adopt(*b);

  // The window's design: every control on grey, positions inside its container.
  const DesignRow design[] = {
      {form_, 0, 0, 25, 80, 0},
      {gridFrame_, 2, 0, 22, 72, 0, colors::LightBlue},
      {first, 0, 1, 4, 10, 1},
      {nextButton_, 2, 72, 3, 7, 5},
      {backButton_, 5, 72, 3, 7, 6},
      {yearButton_, 8, 72, 3, 7, 4},
      {printButton_, 12, 72, 3, 7, 3},
      {shellButton_, 15, 72, 3, 7, 8},
      {helpButton_, 18, 72, 3, 7, 7},
      {quitButton_, 21, 72, 3, 7, 2},
  };
  applyDesign(design);
}

CommandButton& MonthView::button(int n) {
  CommandButton* all[] = {&quitButton_, &printButton_, &yearButton_, &nextButton_,
                          &backButton_, &helpButton_, &shellButton_};
  return *all[n - 1];
}

void MonthView::wireEvents() {
  dayCells_.onMouseDown = [this](int i, int, int, int x, int y) {
    pressedCell_ = i;
    pressedAt_ = {x, y};
    // A press takes the focus, and the selection, where it is drawn, with it.
    if (selectionDrawn() && !isSelected(i)) putSelection(i);
  };
  dayCells_.onClick = [this](int i) { onCellClick(i); };
  dayCells_.onKeyDown = [this](int i, int& code, int shift) { onCellKeyDown(i, code, shift); };
  dayCells_.onGotFocus = [this](int i) { setCellStop(i); };

  nextButton_.onClick = [this] { nextMonth(); };
  backButton_.onClick = [this] { prevMonth(); };
  quitButton_.onClick = [this] { quitProgram(); };
  yearButton_.onClick = [this] { if (hooks.openYearView) hooks.openYearView(); };
  printButton_.onClick = [this] { printMonthView(); };
  shellButton_.onClick = [this] { shellToSystem(); };
  helpButton_.onClick = [this] { if (hooks.showMonthHelp) hooks.showMonthHelp(); };
  for (int n = 1; n <= 7; ++n) button(n).onKeyDown = [this](int& code, int shift) { onCommonKey(code, shift); };

  midnight_.onTimer = [this] { onMidnightTimer(); };
}

// --- start-up steps ---------------------------------------------------------

void MonthView::clearScreen() { app_.compose(); }

void MonthView::setBlankDesktop() {
  app_.desktopChar = U' ';
  app_.desktopBackColor = colors::Black;
}

void MonthView::maximize() { form_.setWindowState(WindowState::maximized); }

void MonthView::printTitle() {
  auto serial = core::dateFromParts(state_.curYear, state_.curMonth, 1);
  std::string title = serial ? core::formatDate(*serial, "MMMM  yyyy").valueOr("") : "";
  form_.setCurrentY(0);
  form_.setCurrentX(23);
  form_.print(std::string(22, ' '), false);
  form_.setCurrentX(core::halfToEven(gridFrame_.width) - core::halfToEven(static_cast<int>(title.size())));
  form_.print(title);
}

void MonthView::printWeekdayHeader() {
  form_.print(state_.weekStart == core::kMondayFirst ? kMondayFirstHeader : kWeekdayHeader);
}

void MonthView::createDayCells() {
  for (int i = 2; i <= 7; ++i) {
    dayCells_.load(i);
    dayCells_[i].left = dayCells_[i - 1].left + 10;
  }
  for (int i = 8; i <= kCells; ++i) {
    dayCells_.load(i);
    dayCells_[i].left = dayCells_[i - 7].left;
    dayCells_[i].top = dayCells_[1].top + 4 * ((i - 1) / 7);
  }
  setCellStop(18);
  armMidnightTimer();
}

// --- drawing ----------------------------------------------------------------

void MonthView::collectNotes() {
  // Which days have notes, and which of them have one that is shown.
  dayNotes_ = state_.notes.monthNotes(state_.curYear, state_.curMonth);
}

std::vector<std::string_view> MonthView::shownWords(int day) const {
  std::vector<std::string_view> out;
  if (dayNotes_[static_cast<size_t>(day)].lastShown < 0) return out;
  auto date = core::dateFromParts(state_.curYear, state_.curMonth, day);
  if (!date) return out;
  // The day's notes in the notepad's order (its own, then the yearly ones, each in
  // the order they were made): the words of the shown ones, three lines in all.
  for (int entry : state_.notes.notesOfDay(*date)) {
    core::NoteView e = state_.notes.note(entry);
    if (!e.shown()) continue;
    for (std::string_view w : noteWords(e.text())) {
      out.push_back(w);
      if (out.size() == 3) return out;
    }
  }
  return out;
}

void MonthView::printNoteWords(PictureBox& box, int day) {
  for (std::string_view w : shownWords(day)) box.print(w);
}

void MonthView::drawDayCell(int cell, int day, bool keepSelection) {
  PictureBox& box = dayCells_[cell];
  const std::string& label = state_.holidays.label(state_.curMonth, day);
  const core::DayNotes& notes = dayNotes_[static_cast<size_t>(day)];
  bool noted = notes.lastMatch >= 0;
  box.cls();
  if (!keepSelection && selectionDrawn()) markSelected(cell, false);
  box.print(day < 10 ? "   " : "  ", false);
  ink(box, noted ? palette.note : label.empty() ? kPlain : palette.holiday);
  box.printNumber(day);
  if (noted) {
    ink(box, kNoteWords);
    printNoteWords(box, day);
  }
  box.setVisible(true);
  if (!label.empty()) box.print(label);  // as a holiday's number, or as a note's words
  ink(box, kPlain);
}

void MonthView::drawSharedCell(int cell, int earlier, int later, int todayDay) {
  PictureBox& box = dayCells_[cell];
  const std::string& laterLabel = state_.holidays.label(state_.curMonth, later);
  box.cls();
  ink(box, dayLook(earlier, todayDay));
  box.print(numberText(earlier), false);
  ink(box, kPlain);
  box.print("/", false);
  // The later day chosen by the keyboard shows in reverse: the selection's colour on black.
  bool chosen = laterSelected_ == cell && selectionDrawn();
  ink(box, chosen ? palette.selection : dayLook(later, todayDay));
  if (chosen) box.printBackColor = colors::Black;
  box.print(std::to_string(later));
  box.printBackColor.reset();
  ink(box, laterLabel.empty() ? kPlain : palette.holiday);
  if (!laterLabel.empty()) box.print(laterLabel);
  const core::DayNotes& notes = dayNotes_[static_cast<size_t>(earlier)];
  if (notes.lastShown >= 0) {
    ink(box, kNoteWords);
    printNoteWords(box, earlier);
  }
  ink(box, kPlain);
}

// The number's look in a shared cell: today, else a day with a note, else a
// holiday, else plain.
MonthPalette::Look MonthView::dayLook(int day, int todayDay) const {
  if (day == todayDay) return palette.today;
  if (dayNotes_[static_cast<size_t>(day)].lastMatch >= 0) return palette.note;
  return state_.holidays.label(state_.curMonth, day).empty() ? kPlain : palette.holiday;
}

void MonthView::markSelected(int cell, bool selected) {
  dayCells_[cell].backColor = selected ? palette.selection.color : colors::LightGrey;
  dayCells_[cell].marks = selected ? palette.selection.marks : 0;
}

bool MonthView::isSelected(int cell) const {
  const PictureBox& box = dayCells_[cell];
  return box.backColor == palette.selection.color && box.marks == palette.selection.marks;
}

int MonthView::cellOfDay(int day) const {
  if (day < 1 || day > state_.daysInMonth) return 0;
  int cell = state_.firstWeekday + day - 1;
  return cell > kVisibleCells ? cell - 7 : cell;
}

int MonthView::laterDayOf(int cell) const {
  if (cell < kSharedFirst || cell > kVisibleCells) return 0;
  int later = cell + 7 - state_.firstWeekday + 1;
  return later <= state_.daysInMonth ? later : 0;
}

void MonthView::drawMonth() { draw(false); }

void MonthView::redrawKeepingSelection() { draw(true); }

void MonthView::draw(bool keepSelection) {
  core::CalendarState& s = state_;
  if (s.curMonth == 1) s.holidays.compute(s.curYear);
  printTitle();
  s.layOutMonth();
  form_.show();

  // Today follows the clock: a calendar left open past midnight marks the new day.
  drawnToday_ = core::today(clock_);
  s.todayDay = drawnToday_.known ? drawnToday_.day : 0;
  bool todayShown = drawnToday_.inMonth(s.curYear, s.curMonth);
  int todayDay = todayShown ? s.todayDay : 0;
  int todayCell = todayShown ? cellOfDay(todayDay) : 0;

  collectNotes();
  // A redraw that does not keep the selection takes it off the later day.
  if (!keepSelection || laterDayOf(laterSelected_) == 0) laterSelected_ = 0;
  // Today as the later day of a shared cell is the day the selection chooses there,
  // so that Enter on the white cell opens today.
  if (!keepSelection && selectionDrawn() && todayCell != 0 && laterDayOf(todayCell) == todayDay)
    laterSelected_ = todayCell;

  int day = 0;
  int cell = 1;
  for (; cell <= kVisibleCells; ++cell) {
    if (cell < s.firstWeekday) {
      dayCells_[cell].setVisible(false);
      continue;
    }
    if (++day > s.daysInMonth) break;
    drawDayCell(cell, day, keepSelection);
  }
  if (cell > kVisibleCells) {
    // Days past cell 35 share the cell of the day a week earlier.
    int k = kSharedFirst;
    for (int d = day; d <= s.daysInMonth - 1; ++d, ++k) drawSharedCell(k, d - 6, d + 1, todayDay);
    cell = kVisibleCells + 1;
  }
  for (int c = cell; c <= kCells; ++c) dayCells_[c].setVisible(false);

  if (todayCell != 0) drawToday(todayCell, todayDay, keepSelection);
  if (!dayCells_[stopCell_].visible()) setCellStop(18);
  // The focus never stays on a cell the month hides, and the first drawing puts it
  // in the grid even when today is not shown (never on a button Enter would press).
  Control* active = form_.activeControl();
  bool inGrid = active && active->parent() == &gridFrame_;
  if (!active || !active->focusable() || (!drawnOnce_ && !inGrid)) dayCells_[stopCell_].setFocus();
  drawnOnce_ = true;
  // With a mouse, once the keys have shown the selection it stays on a day: on
  // cell 18 of a month without today, as after a change of month without one.
  if (!keepSelection && s.mousePresent && keysShown_ && todayCell == 0) putSelection(18);
}

void MonthView::drawToday(int todayCell, int todayDay, bool keepSelection) {
  const core::CalendarState& s = state_;
  PictureBox& box = dayCells_[todayCell];
  // A shared cell was drawn with today's number in today's look already.
  int sharedCells = s.firstWeekday + s.daysInMonth - 1 - kVisibleCells;
  bool shared = todayCell >= kSharedFirst && todayCell < kSharedFirst + sharedCells;
  if (!shared) {
    box.cls();
    ink(box, palette.today);
  }
  if (!keepSelection) {
    box.setFocus();
    if (selectionDrawn()) markSelected(todayCell, true);
  }
  if (!shared) {
    box.print(todayDay < 10 ? "   " : "  ", false);
    box.printNumber(todayDay);
    const std::string& label = s.holidays.label(s.curMonth, todayDay);
    if (!label.empty()) box.print(label);
    // The words of the day's shown notes, after the label; none when the first
    // word is empty (a text that starts with a blank).
    auto words = shownWords(todayDay);
    if (!words.empty() && !words.front().empty())
      for (std::string_view w : words) box.print(w);
  }
  ink(box, kPlain);
}

void MonthView::setCellStop(int cell) {
  stopCell_ = cell;
  for (int i = 1; i <= kCells && dayCells_.contains(i); ++i) dayCells_[i].tabStop = i == cell;
}

// --- commands ---------------------------------------------------------------

void MonthView::nextMonth() {
  if (state_.curYear == core::kLastYear && state_.curMonth == 12) return;
  if (++state_.curMonth == 13) {
    state_.curMonth = 1;
    ++state_.curYear;
  }
  drawMonth();
  placeSelection();
}

void MonthView::prevMonth() {
  if (state_.curYear == core::kFirstYear && state_.curMonth == 1) return;
  if (--state_.curMonth == 0) {
    state_.curMonth = 12;
    --state_.curYear;
    state_.holidays.compute(state_.curYear);
  }
  drawMonth();
  placeSelection();
}

void MonthView::placeSelection() {
  if (core::today(clock_).inMonth(state_.curYear, state_.curMonth)) return;
  if (state_.mousePresent) return;
  putSelection(18);
}

void MonthView::putSelection(int cell) {
  laterSelected_ = 0;
  for (int i = 1; i <= kVisibleCells; ++i) markSelected(i, false);
  markSelected(cell, true);
  dayCells_[cell].setFocus();
  redrawKeepingSelection();
}

void MonthView::moveSelection(int i, int key) {
  const core::CalendarState& s = state_;
  int lastCell = s.firstWeekday + s.daysInMonth - 1;
  int target = 0;
  switch (key) {
    case keys::Up:
      if (i - 7 >= s.firstWeekday) target = i - 7;
      break;
    case keys::Down:
      if (i + 7 <= lastCell && i + 7 <= kVisibleCells) target = i + 7;
      break;
    case keys::Left:
      if (i != s.firstWeekday) target = i - 1;
      break;
    case keys::Right:
      if (i != lastCell && i + 1 <= kVisibleCells) target = i + 1;
      break;
    default:
      break;
  }
  if (target == 0) return;
  laterSelected_ = 0;
  markSelected(i, false);
  markSelected(target, true);
  dayCells_[target].setFocus();
  redrawKeepingSelection();
}

int MonthView::showDay(core::Serial day) {
  if (!core::inRange(day)) return 0;
  std::chrono::year_month_day d{core::toSysDays(day)};
  const int year = static_cast<int>(d.year());
  const int month = static_cast<int>(static_cast<unsigned>(d.month()));
  const int dayOfMonth = static_cast<int>(static_cast<unsigned>(d.day()));
  if (year != state_.curYear) state_.holidays.compute(year);
  state_.curYear = year;
  state_.curMonth = month;
  drawMonth();
  const int index = state_.firstWeekday + dayOfMonth - 1;
  if (selectionDrawn()) {
    const int cell = cellOfDay(dayOfMonth);
    putSelection(cell);
    if (cell != index) selectLaterDay(cell, true);
  }
  return index;
}

void MonthView::onCellKeyDown(int cell, int code, int shift) {
  bool arrow = code == keys::Up || code == keys::Down || code == keys::Left || code == keys::Right;
  // With a mouse the selection is not drawn until a key needs it: the first arrow
  // or Enter shows it on the cell that has the focus, and the key goes on from there.
  if ((arrow || code == keys::Enter) && !selectionDrawn()) {
    keysShown_ = true;
    putSelection(cell);
  }
  // The focus went to another cell without the selection (a press not released):
  // the selection follows it first.
  if ((arrow || code == keys::Enter) && !isSelected(cell)) putSelection(cell);
  {
    bool onLater = laterSelected_ == cell;
    // Down on a shared cell chooses its later day, Up the earlier one again.
    if (code == keys::Down && !onLater && laterDayOf(cell) != 0) {
      selectLaterDay(cell, true);
      return;
    }
    if (code == keys::Up && onLater) {
      selectLaterDay(cell, false);
      return;
    }
    if (arrow) {
      moveSelection(cell, code);
      return;
    }
    if (code == keys::Enter && hooks.openNotepad) hooks.openNotepad(onLater ? cell + 7 : cell);
  }
  onCommonKey(code, shift);
}

void MonthView::selectLaterDay(int cell, bool later) {
  laterSelected_ = later ? cell : 0;
  redrawKeepingSelection();
}

void MonthView::onCellClick(int cell) {
  // A click on the later number of a shared cell is the later day's.
  int later = laterDayOf(cell);
  int index = cell;
  if (later != 0 && pressedCell_ == cell && pressedAt_.y == 0) {
    int from = static_cast<int>(numberText(later - 7).size()) + 1;  // after "/"
    int to = from + static_cast<int>(std::to_string(later).size());
    if (pressedAt_.x >= from && pressedAt_.x < to) index = cell + 7;
  }
  // The keyboard selection, where it is drawn, is where the press put it; a click on
  // the later number chooses the later day.
  if (selectionDrawn() && index != cell) selectLaterDay(cell, true);
  if (hooks.openNotepad) hooks.openNotepad(index);
}

void MonthView::onCommonKey(int code, int shift) {
  if (code == 'F' && (shift & (shift::Ctrl | shift::Alt)) == shift::Ctrl) {
    if (hooks.openSearch) hooks.openSearch();
    return;
  }
  switch (code) {
    case keys::F3:
      if (hooks.findNext) hooks.findNext();
      break;
    case keys::F1:
      if (hooks.showMonthHelp) hooks.showMonthHelp();
      break;
    case keys::Esc:
      quitProgram();
      break;
    case keys::PgDn:
      nextMonth();
      break;
    case keys::PgUp:
      prevMonth();
      break;
    default:
      break;
  }
}

void MonthView::quitProgram() {
  if (auto message = core::quitSave(state_.notes, state_.notesPath)) app_.messageBox(*message);
  app_.quit();
}

// --- midnight ---------------------------------------------------------------

void MonthView::armMidnightTimer() {
  // A check a minute (and sooner just after midnight) is cheap and stays right when
  // the system clock jumps.
  using namespace std::chrono;
  local_seconds now = clock_.now();
  auto next = floor<days>(now) + days{1};
  auto ms = duration_cast<milliseconds>(next - now).count() + 200;
  midnight_.setInterval(static_cast<int>(std::min<long long>(ms, 60'000)));
}

void MonthView::onMidnightTimer() {
  core::Today t = core::today(clock_);
  if (t != drawnToday_) {
    if (app_.topForm() != &form_) {
      midnight_.setInterval(1000);  // wait until the month view is on top again
      return;
    }
    redrawKeepingSelection();
  }
  armMidnightTimer();
}

}  // namespace daylo::month
