// Taking notes into a table without losing or doubling one: what an import (and a
// first mirror of a directory) does with each note an item gives.
//
// A note lands on the day's note of the same kind: for a note of one date, the
// first note of that date only ('*' or ' ', what the notepad opens); for a yearly
// note, the last yearly note of that month and day (what the notepad shows). Its
// text already there (the whole note, or one of its paragraphs, compared as the
// screen shows them): nothing changes. A different text: it follows the day's text
// after a blank line, and the day's note keeps its flag. No note of that kind: the
// note is appended.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ical/note_event.h"

namespace daylo::ical {

class NoteMerger {
 public:
  enum class Outcome { Added, Joined, Present };

  // The table's records in order (key + flag + text, as the store holds them).
  explicit NoteMerger(std::vector<std::string> records);

  Outcome add(const Note& note);

  const std::vector<std::string>& records() const { return records_; }
  // The records as the notes file's bytes (only records of more than 6 characters,
  // each followed by 0xEE).
  std::string fileBytes() const;

 private:
  void index(std::size_t i);
  std::vector<std::string> records_;
  std::vector<char> asIs_;                               // the record's text is shown as it is
  std::unordered_map<core::Serial, std::size_t> once_;  // first once-only note of a day
  std::unordered_map<int, std::size_t> yearly_;         // last yearly note of month * 32 + day
};

// True when `text` is `part`, or one of its paragraphs (parts between blank lines)
// is, both compared as displayText shows them.
bool holdsText(std::string_view text, std::string_view part);

}  // namespace daylo::ical
