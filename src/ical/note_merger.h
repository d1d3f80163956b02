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

#include <cstdint>
#include <string>
#include <string_view>
#include <set>
#include <unordered_map>
#include <utility>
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
  // The length of fileBytes(), without making it.
  std::uint64_t fileSize() const { return fileSize_; }
  // The most that adding the note can make the file grow by.
  static std::uint64_t mostAdded(const Note& note);

 private:
  void index(std::size_t i);
  // Whether record i holds the text as one of its paragraphs (holdsText), through
  // the record's paragraphs kept as hashes: the cost of a day's many notes grows
  // with their number, not its square.
  bool holds(std::size_t i, std::string_view text);
  void addParagraphs(std::set<std::pair<std::uint64_t, std::uint64_t>>& into, std::string_view shown);
  std::vector<std::string> records_;
  // The paragraphs of the records looked in so far, as two 64-bit hashes of their
  // displayText each.
  std::unordered_map<std::size_t, std::set<std::pair<std::uint64_t, std::uint64_t>>> paragraphs_;
  std::uint64_t fileSize_ = 0;
  std::vector<char> asIs_;                               // the record's text is shown as it is
  std::unordered_map<core::Serial, std::size_t> once_;  // first once-only note of a day
  std::unordered_map<int, std::size_t> yearly_;         // last yearly note of month * 32 + day
};

// True when `text` is `part`, or one of its paragraphs (parts between blank lines)
// is, both compared as displayText shows them.
bool holdsText(std::string_view text, std::string_view part);

}  // namespace daylo::ical
