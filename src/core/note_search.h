// Finding notes by their words: the notes whose text holds every word of a search,
// anywhere and in any order, compared as a reader sees the text (lower case, without
// accents, each byte that is not UTF-8 as its code page 437 glyph).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/notes.h"

namespace daylo::core {

// Appends `text` to `out` folded for comparing: every character as the glyph the
// screen shows for it, in lower case, its accents left off ("É" and "e" + U+0301 as
// "e", "ß" as "ss", "Œ" as "oe", Greek and Cyrillic capitals as small letters, a
// typographic quote as the plain one); control bytes and line breaks as a blank.
void appendFolded(std::string_view text, std::string& out);

// One note found: the day its key names (a yearly note's first year) and its entry
// in the table, which names the record.
struct FoundNote {
  Serial day;
  int entry;
  bool operator==(const FoundNote&) const = default;
};

// The words of a search, folded. Words are separated by blanks (and any other
// character that folds to one); a search with no word finds nothing.
class NoteSearch {
 public:
  NoteSearch() = default;
  explicit NoteSearch(std::string_view words);

  bool empty() const { return keys_.empty(); }
  const std::vector<std::string>& keys() const { return keys_; }

  // Whether the text holds every word.
  bool matches(std::string_view text) const;
  // Whether every note this search finds is one `wider` finds too (each of its
  // words lies inside one of these), so that this one need only look at those.
  bool narrows(const NoteSearch& wider) const;

 private:
  std::vector<std::string> keys_;
  bool asciiKeys_ = false;      // every word is ASCII (else no ASCII note holds them)
  mutable std::string folded_;  // the text being compared, reused
};

// The notes whose text the search matches, in date order (the table's order within
// a day); a note with no text, or a key outside the calendar, is left out. A yearly
// note comes once, on its own key's date. `among`: only those notes are looked at
// (a search that narrows the one that found them), in their order.
std::vector<FoundNote> findNotes(const NoteStore& notes, const NoteSearch& search);
// The same notes with their text, for showing them at once: a view into the table,
// good until the table changes.
struct FoundText {
  FoundNote note;
  std::string_view text;
};
std::vector<FoundText> findNoteTexts(const NoteStore& notes, const NoteSearch& search);
std::vector<FoundNote> findNotes(const NoteStore& notes, const NoteSearch& search,
                                 std::span<const FoundNote> among);

// The first line of a note's text (up to its first CR or LF).
std::string_view firstLine(std::string_view text);

}  // namespace daylo::core
