#include "year/half_year_form.h"

#include <algorithm>

#include "core/dates.h"
#include "toolkit/design.h"

namespace daylo::year {

using namespace daylo::tk;

namespace {

// Where the calendars of slots 1-6 stand in the client area: left to right, top
// row first.
struct Anchor {
  int x, y;
};
constexpr Anchor kAnchors[6] = {{3, 1}, {29, 1}, {54, 1}, {3, 11}, {29, 11}, {54, 11}};

constexpr std::string_view kWeekdayInitials = "S  M  T  W  T  F  S";
constexpr std::string_view kMondayInitials = "M  T  W  T  F  S  S";
constexpr int kCalendarWidth = 19;  // of the initials, over which the name is centred

// A day number and the blanks that fill its cell to three characters.
std::string dayCell(int day) {
  std::string text = std::to_string(day);
  text.resize(3, ' ');
  return text;
}

}  // namespace

int zoomMonth(int firstMonth, int x, int y) {
  int column = x < 27 ? 1 : x < 54 ? 2 : 3;
  int month = y <= 12 ? column : column + 3;
  return firstMonth - 1 + month;
}

HalfYearForm::HalfYearForm(App& app, std::string name, int firstMonth)
    : firstMonth_(firstMonth),
      form_(app, std::move(name)),
      switchButton_("Command1", firstMonth == 1 ? "&Display July-Dec" : "&Display Jan-June") {
  layOut();
}

void HalfYearForm::layOut() {
  // The window's design; it is shown maximised, which covers the screen.
  form_.borderStyle = BorderStyle::twin;
  for (CommandButton* b : {&minusTenButton_, &prevButton_, &switchButton_, &nextButton_,
                           &plusTenButton_, &exitButton_})
    form_.adopt(*b);
  // Black on grey; the buttons in one row below the calendars, left to right.
  const bool first = firstMonth_ == 1;
  const DesignRow design[] = {
      {form_, 2, first ? 15 : 8, 23, first ? 65 : 70, 0},
      {minusTenButton_, 20, 9, 3, 6, 5},
      {prevButton_, 20, 16, 3, 6, 4},
      {switchButton_, 20, 28, 3, 20, 0},
      {nextButton_, 20, 54, 3, 6, 3},
      {plusTenButton_, 20, 61, 3, 6, 2},
      {exitButton_, 20, 71, 3, 6, 1},
  };
  applyDesign(design);
}

CommandButton& HalfYearForm::button(int n) {
  CommandButton* all[] = {&switchButton_,  &exitButton_,    &nextButton_,
                          &prevButton_,    &plusTenButton_, &minusTenButton_};
  return *all[n - 1];
}

int HalfYearForm::monthAt(int x, int y) const { return zoomMonth(firstMonth_, x, y); }

void HalfYearForm::printCalendars(int year, const core::MonthLengths& lengths, int chosen, int weekStart) {
  for (int slot = 0; slot < 6; ++slot)
    printCalendar(year, firstMonth_ + slot, kAnchors[slot].x, kAnchors[slot].y, lengths,
                  firstMonth_ + slot == chosen, weekStart);
}

void HalfYearForm::printCalendar(int year, int month, int x, int y,
                                 const core::MonthLengths& lengths, bool chosen, int weekStart) {
  auto first = core::dateFromParts(year, month, 1);
  auto layout = core::monthLayout(year, month, lengths);
  if (!first || !layout) return;  // a year outside the range is never drawn
  form_.setCaption(core::formatDate(*first, "yyyy").valueOr(""));
  std::string name = core::formatDate(*first, "MMMM").valueOr("");

  form_.setCurrentX(x);
  form_.setCurrentY(y);
  int blanks = core::halfToEven(kCalendarWidth - static_cast<int>(name.size()));
  if (chosen) {
    // The choice: the name with a blank on either side, white on black.
    form_.print(std::string(static_cast<size_t>(std::max(blanks - 1, 0)), ' '), false);
    Color fore = form_.foreColor;
    form_.foreColor = colors::White;
    form_.printBackColor = colors::Black;
    form_.print(" " + name + " ", false);
    form_.printBackColor.reset();
    form_.foreColor = fore;
    form_.print("");
  } else {
    form_.print(std::string(static_cast<size_t>(blanks), ' ') + name);
  }
  form_.print("");
  form_.setCurrentX(x);
  form_.print(weekStart == core::kMondayFirst ? kMondayInitials : kWeekdayInitials);
  form_.setCurrentX(x);

  // Week row 1: blanks up to the first; rows 2-4 are always full (row 4 ends at
  // day 28 at the latest); rows 5 and 6 stop after the last day, no line end.
  auto endRow = [&] {
    form_.print("");
    form_.setCurrentX(x);
  };
  int day = 1;
  for (int column = 1; column <= 7; ++column)
    form_.print(column < core::weekColumn(layout->firstWeekday, weekStart) ? std::string("   ") : dayCell(day++), false);
  endRow();
  for (int row = 2; row <= 4; ++row) {
    for (int column = 1; column <= 7; ++column) form_.print(dayCell(day++), false);
    endRow();
  }
  for (int row = 5; row <= 6; ++row) {
    for (int column = 1; column <= 7; ++column) {
      if (day > layout->days) return;
      form_.print(dayCell(day++), false);
    }
    endRow();
  }
}

}  // namespace daylo::year
