/*
 * Finds a group afresh from the parent's children at each use, so there is no membership to keep
 * up to date. Keys and clicks that select end in setValue, which decides which buttons change;
 * assign then stores each value and raises the events.
 */
#include "toolkit/option_button.h"

#include <algorithm>

namespace daylo::tk {

namespace {
constexpr char32_t kSelectedMark = U'\u2022';  // byte 7 of the PC set
}

std::vector<OptionButton*> OptionButton::group() const {
  std::vector<OptionButton*> out;
  // Without a parent the button is a group of one, so a search for it in the result still finds
  // it.
  if (!parent()) {
    out.push_back(const_cast<OptionButton*>(this));
    return out;
  }
  for (Control* c : parent()->children())
    if (auto* o = dynamic_cast<OptionButton*>(c)) out.push_back(o);
  // Stable, so buttons with equal TabIndex keep the order of the parent's children.
  std::stable_sort(out.begin(), out.end(),
                   [](const OptionButton* a, const OptionButton* b) { return a->tabIndex < b->tabIndex; });
  return out;
}

void OptionButton::assign(bool v) {
  if (v == value_) return;
  // Stored before the events, so a handler reads the new value, and setting that same value again
  // from there returns at once.
  value_ = v;
  raiseChange();
  if (v && onClick) onClick();
}

void OptionButton::setValue(bool v) {
  if (v == value_) return;
  auto members = group();
  if (v) {
    // The others are cleared first, so the old button's Change comes before this one's Change and
    // Click.
    for (OptionButton* o : members)
      if (o != this) o->assign(false);
    assign(true);
    return;
  }
  // The next button of the group takes the selection (which clears this one).
  if (members.size() > 1) {
    auto it = std::find(members.begin(), members.end(), this);
    size_t i = static_cast<size_t>(it - members.begin());
    // Wraps round: the last of three (i = 2) hands over to member 0.
    members[(i + 1) % members.size()]->setValue(true);
  } else {
    assign(false);
  }
}

bool OptionButton::inTabOrder() const {
  if (!tabStop) return false;
  if (value_) return true;
  // No stop on an unselected button, unless its group has no selection that Tab
  // could reach: then its first button that can take the focus.
  OptionButton* first = nullptr;
  for (OptionButton* o : group()) {
    if (!o->tabStop || !o->focusable()) continue;
    if (o->value_) return false;
    if (!first) first = o;
  }
  return first == this;
}

OptionButton* OptionButton::neighbour(int direction) const {
  auto members = group();
  auto n = static_cast<int>(members.size());
  int at = static_cast<int>(std::find(members.begin(), members.end(), this) - members.begin());
  for (int step = 1; step < n; ++step) {
    // In C++ the remainder of a negative number is not positive, hence the added n: from 0 going
    // back in a group of 3, -1 becomes 2.
    OptionButton* o = members[static_cast<size_t>(((at + direction * step) % n + n) % n)];
    if (o->focusable()) return o;
  }
  return nullptr;
}

bool OptionButton::handleKey(const KeyEvent& k) {
  if (k.shift & (shift::Ctrl | shift::Alt)) return false;
  int direction = 0;
  switch (k.code) {
    case keys::Up:
    case keys::Left:
      direction = -1;
      break;
    case keys::Down:
    case keys::Right:
      direction = +1;
      break;
    case keys::Space:
      setValue(true);
      return true;
    default:
      return false;
  }
  if (OptionButton* o = neighbour(direction)) {
    o->setFocus();
    o->setValue(true);
  }
  // An arrow counts as handled even when no other button can take the focus.
  return true;
}

std::optional<Point> OptionButton::cursor() const {
  Rect r = screenRect();
  return Point{r.x + 1, r.y + (r.h - 1) / 2};
}

void OptionButton::paint(Canvas& c) const {
  Rect r = screenRect();
  Color fg = enabled ? foreColor : colors::DarkGrey;
  c.fill(r, U' ', fg, backColor);
  int row = r.y + (r.h - 1) / 2;
  c.put(r.x, row, U'(', fg, backColor);
  c.put(r.x + 1, row, value_ ? kSelectedMark : U' ', fg, backColor);
  c.put(r.x + 2, row, U')', fg, backColor);
  drawCaption(c, r.x + 4, row, r.w - 4, caption(), fg, backColor, enabled);
}

}  // namespace daylo::tk
