#include "core/note_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace daylo::core {
namespace {

std::string rec(int y, int m, int d, char flag, std::string_view text) {
  return dayKey(*dateFromParts(y, m, d)) + flag + std::string(text) + '\xEE';
}

// The notes every search below runs over, by entry: several lines, accents written
// as one character and as a letter with a combining accent, code page 437 bytes
// (0x82 "é", 0xE1 "ß"), Greek and Cyrillic capitals, a yearly note, a note only
// marked in the grid, an empty one, two notes of one day.
const std::string kNotes =
    rec(2026, 10, 14, '*', "Passport number: X1234567\r\nRenew in 2030") +  // 0
    rec(2025, 3, 2, ' ', "Caf\xC3\xA9 with Zo\xC3\xAB at the Cr\xC3\xA8me") +   // 1
    rec(1990, 5, 3, '@', "Mum's birthday") +                                // 2
    rec(2024, 1, 5, '*', "R\x82sum\x82 for the job") +                      // 3
    rec(2026, 10, 14, '*', "Dentist 3pm") +                                 // 4
    rec(2020, 2, 29, '*', "STRASSE renovation") +                           // 5
    rec(2023, 6, 1, '^', "\xCE\x91\xCE\x98\xCE\x97\xCE\x9D\xCE\x91 trip, then \xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90") +  // 6
    rec(2021, 12, 31, '*', "") +                                            // 7
    rec(2022, 8, 8, '*', "Cafe\xCC\x81 decomposed") +                       // 8
    rec(2019, 1, 1, '*', "passport photo\nbring \xE2\x80\x9Cold\xE2\x80\x9D one") +  // 9
    rec(2018, 5, 5, '*', "Gro\xE1" "e Stra\xE1" "e 12");                     // 10

std::vector<int> entriesFound(const NoteStore& notes, std::string_view words) {
  std::vector<int> out;
  for (const FoundNote& f : findNotes(notes, NoteSearch(words))) out.push_back(f.entry);
  return out;
}

TEST(NoteSearch, FindsTheNotesHoldingEveryWordInDateOrder) {
  NoteStore notes;
  notes.parse(kNotes);
  const struct {
    std::string words;
    std::vector<int> entries;
  } cases[] = {
      {"passport", {9, 0}},                         // date order: 2019 before 2026
      {"PASSPORT number", {0}},
      {"number passport", {0}},                     // any order
      {"passport dentist", {}},                     // every word in one note
      {"renew", {0}},                               // a later line
      {"in 2030", {0}},
      {"3", {0, 4}},                                // one day: the table's order
      {"cafe", {8, 1}},                             // combining accent, precomposed
      {"CAF\xC3\x89 zoe", {1}},                     // only marked in the grid: found too
      {"cr\xC3\xA8me", {1}},
      {"r\xC3\xA9sum\xC3\xA9", {3}},                // code page 437 bytes as their glyphs
      {"resume JOB", {3}},
      {"mum birthday", {2}},                        // every year: once
      {"mum\xE2\x80\x99s", {2}},                    // a typographic apostrophe
      {"\"old\"", {9}},                             // typographic quotes
      {"stra\xC3\x9F" "e", {10, 5}},                // ß as ss, also a code page 437 byte
      {"strasse", {10, 5}},
      {"gro\xC3\x9F" "e", {10}},
      {"\xCE\xB1\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xB1", {6}},  // αθηνα
      {"\xCE\x86\xCE\x98\xCE\x97\xCE\x9D\xCE\x91", {6}},  // Άθηνα: without the tonos
      {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", {6}},  // москва
      {"", {}},
      {"   ", {}},
      {"nothing-like-it", {}},
      {"photo\nbring", {9}},                        // a line break between words
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(entriesFound(notes, c.words), c.entries);
  }
}

TEST(NoteSearch, AFoundNoteNamesItsDayAndRecord) {
  NoteStore notes;
  notes.parse(kNotes);
  std::vector<FoundNote> found = findNotes(notes, NoteSearch("birthday"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].day, *dateFromParts(1990, 5, 3));  // a yearly note: its first year
  EXPECT_EQ(notes.note(found[0].entry).text(), "Mum's birthday");
  EXPECT_EQ(firstLine(notes.note(0).text()), "Passport number: X1234567");
  EXPECT_EQ(firstLine("one\ntwo"), "one");
  EXPECT_EQ(firstLine("one line"), "one line");
}

TEST(NoteSearch, ANarrowerSearchNeedsOnlyWhatTheWiderFound) {
  const struct {
    std::string narrower, wider;
    bool narrows;
  } cases[] = {
      {"passport", "pass", true},
      {"pass", "passport", false},
      {"passport number", "passport", true},
      {"number passport", "port", true},
      {"number", "passport number", false},
      {"passport", "", false},
      {"", "passport", false},
  };
  NoteStore notes;
  notes.parse(kNotes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.narrower + " / " + c.wider);
    NoteSearch narrower(c.narrower), wider(c.wider);
    EXPECT_EQ(narrower.narrows(wider), c.narrows);
    if (!c.narrows) continue;
    std::vector<FoundNote> among = findNotes(notes, wider);
    EXPECT_EQ(findNotes(notes, narrower, among), findNotes(notes, narrower));
  }
}

TEST(NoteSearch, FoldingAsAReaderSeesTheText) {
  const struct {
    std::string text, folded;
  } cases[] = {
      {"ABC xyz", "abc xyz"},
      {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C\xC3\x87\xC3\x91", "aeiouc" "n"},
      {"\xC3\x86sop \xC5\x92uvre \xC5\x81\xC3\xB3" "d\xC5\xBA", "aesop oeuvre lodz"},
      {"\xC3\x97\xC3\xB7", "\xC3\x97\xC3\xB7"},  // the signs stay
      {"a\r\nb\tc", "a  b c"},
      {"\x82\x90\xE1", "eess"},  // é, É and ß in code page 437
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    appendFolded(c.text, out);
    EXPECT_EQ(out, c.folded);
  }
}

}  // namespace
}  // namespace daylo::core
