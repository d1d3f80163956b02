// What the mirror needs of iCalendar: an item's bytes as a note and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace daylo::vdir {

// A note as the three parts of its record.
struct NoteParts {
  std::string key;  // five characters
  char flag = '*';
  std::string text;
  bool operator==(const NoteParts&) const = default;
};

// What an item's file gives: its UID and its note, or why it gives none.
struct ItemReading {
  bool ok = false;
  std::string uid;
  NoteParts note;
  // An item DAYLO shows but never writes back, as its rule or its kind cannot be a
  // note's (a recurring or multi-day event, a to-do, a journal entry): the notes of
  // its dates, in place of `note`.
  std::vector<NoteParts> readOnly;
  std::string reason;  // when not ok: for the line that names the file
};

class ItemFormat {
 public:
  virtual ~ItemFormat() = default;
  virtual ItemReading read(std::string_view bytes) const = 0;
  // A new item holding the note under that UID.
  virtual std::string create(const NoteParts& note, const std::string& uid) const = 0;
  // The item with the note's date, rule, text and display flag, and everything
  // else it holds as it was; nothing when the bytes are no item.
  virtual std::optional<std::string> update(std::string_view bytes, const NoteParts& note) const = 0;
  // The UID for a new item of the note; `n` counts the names already taken.
  virtual std::string newUid(const NoteParts& note, int n) const = 0;
};

}  // namespace daylo::vdir
