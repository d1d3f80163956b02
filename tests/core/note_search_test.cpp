#include "core/note_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
// marked in the grid, an empty one, two notes of one day, ASCII notes with control
// bytes (which are compared without a folded copy).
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
    rec(2018, 5, 5, '*', "Gro\xE1" "e Stra\xE1" "e 12") +                    // 10
    rec(2017, 3, 3, '*', "Tickets\tLEEDS\x7F" "x") +                         // 11
    rec(2016, 4, 4, '*', "ZURICH");                                         // 12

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
      {"leeds TICKETS", {11}},                      // ASCII notes: capitals, a tab
      {"leedsx", {}},                               // DEL is a blank between words
      {"s", {2, 11, 10, 9, 5, 8, 3, 0, 4}},         // one letter, in both kinds of note
      {"z\xC3\xBCrich", {12}},                      // a word with an accent, a note without
      {"zurich", {12}},
      {"zurichs", {}},                              // longer than the note
      {"\xCE\xB1", {6}},                            // no ASCII note holds a Greek word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(entriesFound(notes, c.words), c.entries);
  }
}

// The table walked in turn is the table entry by entry, also after records were
// added, changed and removed (runs in both buffers), and a search finds there what
// it finds in a table loaded with the same records.
TEST(NoteSearch, TheWalkOverTheTableAfterChangesIsTheTable) {
  NoteStore notes;
  notes.parse(kNotes);
  notes.appendRecord(rec(2027, 1, 1, '*', "passport added").substr(0, 6 + 14));
  notes.setRecord(3, rec(2024, 1, 5, '*', "Passport changed").substr(0, 6 + 16));
  notes.eraseEntry(9);
  notes.appendRecord(rec(2000, 1, 1, '@', "another passport").substr(0, 6 + 16));
  notes.eraseEntry(0);
  std::vector<std::string> walked, indexed;
  notes.forEachNote([&](int i, NoteView e) {
    EXPECT_EQ(i, static_cast<int>(walked.size()));
    walked.emplace_back(e.record);
  });
  for (int i = 0; i < notes.count(); ++i) indexed.emplace_back(notes.note(i).record);
  EXPECT_EQ(walked, indexed);
  // The same notes loaded (where the empty note, which a save drops, is gone).
  NoteStore loaded;
  loaded.parse(notes.serialize());
  auto texts = [](const NoteStore& n) {
    std::vector<std::string> out;
    for (const FoundNote& f : findNotes(n, NoteSearch("passport"))) out.emplace_back(n.note(f.entry).record);
    return out;
  };
  EXPECT_EQ(texts(notes), texts(loaded));
  EXPECT_EQ(texts(notes).size(), 3u);
}

// ASCII notes are compared in place, the others folded first: both ways agree with
// the folded text searched for the folded words, over notes of every length around
// the eight bytes compared at a time, and words at their start, middle and end.
TEST(NoteSearch, ASCIINotesMatchAsTheirFoldedText) {
  // Letters and the signs one case bit from them, controls, and é (a note to fold).
  const std::vector<std::string> pieces = {"a", "A", "b", "B", "@", "`", "[", "{", "c", "C",
                                           ".", "\t", "\x01", "\x7F", "-", "1", "\xC3\xA9"};
  std::uint32_t seed = 20270104;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto randomText = [&](std::size_t n) {
    std::string t;
    while (t.size() < n) t += pieces[next() % pieces.size()];
    return t;
  };
  int compared = 0, found = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string text = randomText(next() % 24);
    std::string words = randomText(1 + next() % 3);
    if (!text.empty() && next() % 2 == 0) {  // a word the note holds, in other cases
      std::size_t from = next() % text.size();
      words = text.substr(from, 1 + next() % (text.size() - from));
      for (char& c : words)
        if (next() % 2 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    NoteSearch search(words);
    if (search.empty()) continue;
    std::string folded;
    appendFolded(text, folded);
    bool want = std::all_of(search.keys().begin(), search.keys().end(),
                            [&](const std::string& k) { return folded.find(k) != std::string::npos; });
    SCOPED_TRACE(testing::PrintToString(text) + " / " + testing::PrintToString(words));
    EXPECT_EQ(search.matches(text), want);
    ++compared;
    found += want;
  }
  EXPECT_GT(compared, 3000);
  EXPECT_GT(found, 1000);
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
