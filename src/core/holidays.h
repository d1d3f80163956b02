// The holiday labels the month grid shows: sixteen holidays on fixed dates and
// the observances of one year (Easter, daylight saving time, the Monday holidays).
#pragma once

#include <string>
#include <vector>

#include "core/errors.h"

namespace daylo::core {

class Holidays {
 public:
  // Writes the sixteen fixed labels. They are kept apart from the computed ones,
  // so a fixed label that an observance covers in one year is back in the others.
  void setFixed();

  // Replaces the computed labels with those of `year` (1753-2078). Error 5 for a
  // year outside the range; the labels then stay as they were.
  Status compute(int year);

  // The label of a day, its lines joined with '\r'; empty when the day has none.
  // A computed label hides the fixed one of the same day. Month 1-12 and day 1-31;
  // other arguments give the empty label.
  const std::string& label(int month, int day) const;

  // Whether the label of the day was written by compute().
  bool isComputed(int month, int day) const;

  // The year of the last successful compute(); 0 before the first.
  int computedYear() const { return computedYear_; }

 private:
  // The days that have a label, a few dozen of the year's 372: each list is
  // searched whole.
  struct Label {
    int month = 0, day = 0;
    std::string text;
  };
  static const Label* find(const std::vector<Label>& labels, int month, int day);

  std::vector<Label> fixed_;
  std::vector<Label> computed_;  // a computed label hides the fixed one of its day
  std::string empty_;
  int computedYear_ = 0;
};

}  // namespace daylo::core
