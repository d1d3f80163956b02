/*
 * Checks the note store from its bytes outward: day keys, record parsing, the table with its
 * index, then saves to a real directory. A test usually fills a store with load, parse or store,
 * compares its records and lookups with a plain expected list, saves, and reads the file back byte
 * for byte. Storing changes memory alone until a save is asked for, so the path handed to store
 * matters just when memory runs out. Tests on permissions and disk limits do their saves in a
 * child process, and the parent then inspects the directory they share.
 */
#include "core/notes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/notes_fixture.h"

namespace daylo::core {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace test;

// Serials count days from 0 on 30 December 1899, and a serial from 10000 up is its own key, so
// this day's records begin with "35250".
constexpr Serial k4July1996 = 35250;
// Record end as a std::string, so that a literal can be joined to it with +. Where a literal holds
// the byte itself, the text after it may need a separate literal: in "\xEEb" the b would be read
// as a hex digit.
const std::string kEE = "\xEE";

// ---- keys ----

TEST(DayKey, EveryDayOfTheRangeHasItsOwnFiveCharacterKey) {
  // Collects the keys made so far; a failed insert means two days share a key, and one day's note
  // would then be found under the other.
  std::set<std::string> seen;
  for (Serial s = kFirstSerial; s <= kLastSerial; ++s) {
    std::string k = dayKey(s);
    // The length has to be constant because records have no separator between key and flag: the
    // flag is simply the byte after the fifth.
    ASSERT_EQ(k.size(), 5u) << s;
    ASSERT_EQ(keySerial(k), s) << k;
    ASSERT_TRUE(seen.insert(k).second) << k;
  }
}

// Short numbers are padded with zeros after the sign. From -10000 down the sign and the
// ten-thousands digit no longer fit side by side, so they merge into one letter, A for 1 up to E
// for 5: -53688 becomes E3688.
TEST(DayKey, KeysOfEachWidthOfSerial) {
  struct Case {
    Serial serial;
    const char* key;
  } cases[] = {
      {35250, "35250"},  {10000, "10000"}, {65380, "65380"},  {9999, "09999"},
      {123, "00123"},    {0, "00000"},     {-1, "-0001"},     {-999, "-0999"},
      {-1000, "-1000"},  {-9999, "-9999"}, {-10000, "A0000"}, {-19999, "A9999"},
      {-20000, "B0000"}, {-53688, "E3688"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayKey(c.serial), c.key) << c.serial;
    EXPECT_EQ(keySerial(c.key), c.serial) << c.key;
  }
}

// Reading is more lenient than writing. A number may end early, a fraction is rounded with a half
// going to the even side (12.5 gives 12, 123.5 gives 124), and a key that makes no number gives 0,
// as does a letter form that is too short or starts beyond E.
TEST(DayKey, RecordsFromOlderFilesReadTheirFirstFiveCharacters) {
  struct Case {
    const char* record;
    Serial serial;
  } cases[] = {
      {"9999*Old note", 9999},      // a four-digit key: '*' ends the number
      {"-53688*Old note", -5368},   // a six-digit key: only five are read
      {"35250*Dentist 3pm", 35250}, {"123.5*x", 124}, {"12.5*x", 12},
      {"12.51x", 13},               {"abcde*x", 0},   {"", 0},
      {"-", 0},                     {"E36", 0},       {"F0000*x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keySerial(c.record), c.serial) << c.record;
}

// ---- records and matching ----

TEST(NoteEntry, TheExampleRecord) {
  NoteEntry e = NoteEntry::fromRecord("35250*Dentist 3pm");
  // Five key bytes, one flag byte and eleven bytes of text.
  EXPECT_EQ(e.record.size(), 17u);
  EXPECT_EQ(e.month, 7);
  EXPECT_EQ(e.day, 4);
  EXPECT_EQ(e.year, 1996);
  EXPECT_EQ(e.flag(), '*');
  EXPECT_EQ(e.text(), "Dentist 3pm");
  EXPECT_TRUE(e.shown());
  EXPECT_FALSE(e.yearly());

  // A record may stop right after its key. Flag and text must then give a zero byte and an empty
  // string instead of reading past the end.
  NoteEntry shortOne = NoteEntry::fromRecord("35250");
  EXPECT_EQ(shortOne.flag(), '\0');
  EXPECT_EQ(shortOne.text(), "");
}

// The four known flags are the combinations of shown and yearly. An unknown flag counts as
// neither, yet its record still matches its own date, so matching must not depend on being shown.
TEST(NoteMatchesDay, YearlyAgainstOnceOnly) {
  struct Case {
    char flag;
    bool shown, yearly;
  } flags[] = {{'*', true, false}, {' ', false, false}, {'@', true, true}, {'^', false, true},
               {'x', false, false}};
  for (const auto& f : flags) {
    // The s suffix matters: adding a char to a plain literal would move a pointer instead of
    // appending the flag.
    NoteEntry e = NoteEntry::fromRecord("35250"s + f.flag + "Fireworks");
    EXPECT_EQ(e.shown(), f.shown) << f.flag;
    EXPECT_EQ(e.yearly(), f.yearly) << f.flag;
    EXPECT_TRUE(noteMatchesDay(e, 1996, 7, 4)) << f.flag;
    EXPECT_EQ(noteMatchesDay(e, 2001, 7, 4), f.yearly) << f.flag;
    // A yearly note reaches back as well: 1753 lies long before the year in its key.
    EXPECT_EQ(noteMatchesDay(e, 1753, 7, 4), f.yearly) << f.flag;
    EXPECT_FALSE(noteMatchesDay(e, 1996, 7, 5)) << f.flag;
    EXPECT_FALSE(noteMatchesDay(e, 1996, 8, 4)) << f.flag;
  }
}

TEST(NoteMatchesDay, YearlyNoteOn29FebruaryShowsOnlyInLeapYears) {
  NoteEntry e = NoteEntry::fromRecord(dayKey(*dateFromParts(1996, 2, 29)) + "@Leap");
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    // Day 0 of March is the last day of February, which gives the month's length without using the
    // leap rule that the next line spells out. For 1900 this is 28, and the note must match none
    // of those days.
    int lastDay = *dayOf(*dateFromParts(y, 3, 0));
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int matches = 0;
    for (int d = 1; d <= lastDay; ++d) matches += noteMatchesDay(e, y, 2, d);
    EXPECT_EQ(matches, leap ? 1 : 0) << y;
  }
}

// EE ends a record, so it may not stay in a text. EE with two continuation bytes is a whole
// character from U+E000 to U+EFFF: it becomes U+FFFD and is reported. Any other EE becomes the two
// bytes CE B5 and is not reported. For example EE 82 B0 is E000 + 2 * 40 + 30 in hex, so U+E0B0.
TEST(RecordEnd, ByteEEInATextIsReplacedWithoutBreakingUtf8) {
  struct Case {
    std::string in, out;
    // Lists a replaced character once, in order of first appearance: the text with U+E0B0, U+E0B2
    // and U+E0B0 again reports two.
    std::vector<char32_t> unkept;
  } cases[] = {
      {"plain text", "plain text", {}},
      {"a\xEE" "b", "a\xCE\xB5" "b", {}},                     // a lone byte: the glyph it shows as
      {"\xEE\x80\x80", "\xEF\xBF\xBD", {0xE000}},               // U+E000, whole
      {"x\xEE\xBF\xBFy", "x\xEF\xBF\xBDy", {0xEFFF}},          // U+EFFF, whole
      {"\xEE\x80" "z", "\xCE\xB5\x80" "z", {}},                 // a cut character: two bytes
      {"\xEE\xEE", "\xCE\xB5\xCE\xB5", {}},
      {"\xEE\x80\x80\x80", "\xEF\xBF\xBD\x80", {0xE000}},       // only two continuation bytes belong to it
      {"\xEE\x82\xB0 \xEE\x82\xB2\xEE\x82\xB0", "\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD", {0xE0B0, 0xE0B2}},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", {}},  // other UTF-8 untouched
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withoutRecordEnd(c.in), c.out) << c.in;
    EXPECT_EQ(unkeptCharacters(c.in), c.unkept) << c.in;
  }
  EXPECT_EQ(unkeptCharactersMessage({0xE0B0}),
            "CAL.DAT cannot keep the characters U+E000 to U+EFFF: U+E0B0 was replaced by U+FFFD.");
  EXPECT_EQ(unkeptCharactersMessage({0xE0B0, 0xE0B2}),
            "CAL.DAT cannot keep the characters U+E000 to U+EFFF: U+E0B0, U+E0B2 were replaced by U+FFFD.");
}

TEST(CalDatPath, JoinsWithSlash) {
  EXPECT_EQ(calDatPath("/opt/daylo/bin"), "/opt/daylo/bin/CAL.DAT");
  // An empty directory is not taken as the current one: the slash is added regardless, so the path
  // points to the root.
  EXPECT_EQ(calDatPath(""), "/CAL.DAT");
}

// ---- loading ----

TEST_F(NotesTest, LoadEdgeCases) {
  struct Case {
    const char* name;
    std::string file;
    // What loading must put in the table. Empty records and records of key and flag alone are kept
    // here, because positions in the table count them; bytes with no record end after them are
    // dropped.
    std::vector<std::string> records;
    // What saving that table must write. Records without text are left out, so "35250*" with its
    // six bytes is loaded but vanishes from the file, while "35250*a" would stay.
    std::string savedAgain;
  } cases[] = {
      {"empty file", "", {}, ""},
      {"the example", "35250*Dentist 3pm" + kEE, {"35250*Dentist 3pm"}, "35250*Dentist 3pm" + kEE},
      {"two adjacent separators", kEE + kEE, {"", ""}, ""},
      {"six characters", "35250*" + kEE + "35251@x" + kEE, {"35250*", "35251@x"}, "35251@x" + kEE},
      {"bytes after the last separator", "35250*a" + kEE + "35251*cut", {"35250*a"}, "35250*a" + kEE},
      {"no separator at all", "35250*never ended", {}, ""},
      {"byte 1A is ordinary", "35250*a\x1A" "b" + kEE + "35251 c" + kEE,
       {"35250*a\x1A" "b", "35251 c"}, "35250*a\x1A" "b" + kEE + "35251 c" + kEE},
      {"NUL bytes", "35250*a\0b"s + kEE, {"35250*a\0b"s}, "35250*a\0b"s + kEE},
      {"older key", "9999*Old" + kEE, {"9999*Old"}, "9999*Old" + kEE},
  };
  for (const auto& c : cases) {
    NoteStore s = loaded(c.file);
    EXPECT_EQ(records(s), c.records) << c.name;
    EXPECT_EQ(s.count(), static_cast<int>(c.records.size())) << c.name;
    // A direct save writes even when no note was stored, which is why the file that never had a
    // record end comes out empty here.
    ASSERT_TRUE(s.save(cal_).ok()) << c.name;
    EXPECT_EQ(readFile(cal_), c.savedAgain) << c.name;
  }
}

TEST_F(NotesTest, LoadedDatesComeFromTheKey) {
  // The second key has four digits, so the five bytes read as its number are "9999*" and the star
  // is lost as a flag. Position five then holds the O of the text.
  NoteStore s = loaded("35250*Dentist 3pm" + kEE + "9999*Old" + kEE + "E3688@First" + kEE);
  ASSERT_EQ(s.count(), 3);
  const auto& e = entries(s);
  EXPECT_EQ(std::vector<int>({e[0].year, e[0].month, e[0].day}), std::vector<int>({1996, 7, 4}));
  EXPECT_EQ(std::vector<int>({e[1].year, e[1].month, e[1].day}), std::vector<int>({1927, 5, 17}));
  EXPECT_EQ(std::vector<int>({e[2].year, e[2].month, e[2].day}), std::vector<int>({1753, 1, 1}));
  // The four-digit key of an older file is not the key written for that day now.
  EXPECT_EQ(e[1].flag(), 'O');
  // Lookup compares key bytes, not numbers: day 9999 is sought as "09999", which this record does
  // not start with, although its date was read as that day.
  EXPECT_FALSE(s.find(9999));
  EXPECT_EQ(s.find(-53688), 2);
}

TEST_F(NotesTest, UnreadableFilesGiveAnEmptyTable) {
  NoteStore s = loaded("35250*x" + kEE);
  // The store already holds a note here, so a count of 0 shows that a failed load clears the old
  // table rather than leaving it in place.
  s.load(dir_ / "nothing-here");
  EXPECT_EQ(s.count(), 0);
  s.load(dir_.string());  // a directory
  EXPECT_EQ(s.count(), 0);
}

TEST_F(NotesTest, LargeFileWithManyRecordsSurvivesLoadAndSave) {
  std::string file;
  for (int i = 0; i < 1000; ++i)
    file += dayKey(20000 + i) + "@Note number " + std::to_string(i) + " with some words in it" + kEE;
  ASSERT_GT(file.size(), 30000u);
  NoteStore s = loaded(file);
  EXPECT_EQ(s.count(), 1000);
  ASSERT_TRUE(s.save(cal_).ok());
  EXPECT_EQ(readFile(cal_), file);
  // Keys start at 20000 and rise by one per record, so the last of the thousand is day 20999 at
  // position 999.
  EXPECT_EQ(s.find(20999), 999);
}

// ---- the index against a scan of the table ----

// The table as a plain list of records, with the lookups done by scanning it in
// order: what the store's index must answer in every case.
struct ScannedTable {
  std::vector<std::string> records;

  // The first record with the key wins. A record shorter than five bytes compares unequal without
  // special care, since compare takes just the bytes that are there, even for an empty record.
  std::optional<int> find(Serial s) const {
    std::string key = dayKey(s);
    for (std::size_t i = 0; i < records.size(); ++i)
      if (key.size() == kKeyLength && records[i].compare(0, kKeyLength, key) == 0) return static_cast<int>(i);
    return std::nullopt;
  }
  // Empty text deletes the first record with the key, or does nothing if there is none. Other text
  // replaces that record in its place or goes to the end. Positions are part of the contract, so a
  // replacement must not move a note.
  void store(Serial s, char flag, const std::string& text) {
    std::optional<int> at = find(s);
    if (text.empty()) {
      if (at) records.erase(records.begin() + *at);
    } else if (at) {
      records[static_cast<std::size_t>(*at)] = dayKey(s) + flag + text;
    } else {
      records.push_back(dayKey(s) + flag + text);
    }
  }
  // Indexed by day of month, with slot 0 unused. Later records overwrite earlier ones, so the last
  // match wins here, while find takes the first.
  MonthNotes monthNotes(int year, int month) const {
    MonthNotes out{};
    for (std::size_t n = 0; n < records.size(); ++n) {
      NoteEntry e = NoteEntry::fromRecord(records[n]);
      // The range test on the day comes before its use as an index; a record whose key names no
      // day must not reach the array.
      if (e.month != month || e.day < 1 || e.day > 31 || !noteMatchesDay(e, year, month, e.day)) continue;
      out[static_cast<std::size_t>(e.day)].lastMatch = static_cast<int>(n);
      // Kept apart from lastMatch because a hidden note after a shown one moves lastMatch but must
      // leave lastShown where it was.
      if (e.shown()) out[static_cast<std::size_t>(e.day)].lastShown = static_cast<int>(n);
    }
    return out;
  }
  // The yearly lookup of every month and day at once.
  std::array<std::array<std::optional<int>, 32>, 13> lastYearly() const {
    // Thirteen by thirty-two, so that month and day index directly and row and column 0 stay
    // empty.
    std::array<std::array<std::optional<int>, 32>, 13> last{};
    for (std::size_t n = 0; n < records.size(); ++n) {
      NoteEntry e = NoteEntry::fromRecord(records[n]);
      if (e.yearly() && e.month >= 1) last[static_cast<std::size_t>(e.month)][static_cast<std::size_t>(e.day)] = static_cast<int>(n);
    }
    return last;
  }
  // A record needs at least one byte after key and flag to be written, which means seven bytes or
  // more.
  std::string serialize() const {
    std::string out;
    for (const std::string& r : records)
      if (r.size() > kKeyLength + 1) out += r + "\xEE";
    return out;
  }
};

// Needs days inside the supported range, as the results are dereferenced unchecked. Repeats are
// kept: 35250 and 35251 both give July 1996, which is then merely compared twice.
std::vector<std::pair<int, int>> monthsOf(const std::vector<Serial>& days) {
  std::vector<std::pair<int, int>> months;
  for (Serial d : days) months.emplace_back(*yearOf(d), *monthOf(d));
  return months;
}

// Runs the store and the scanned table side by side through the same random stores and compares
// their answers. An index entry left stale by a delete, which shifts the positions behind it,
// shows up at the following comparison.
TEST_F(NotesTest, TheIndexAnswersAsAScanOfTheTableInItsOrder) {
  // A few days that share a month, the same day in other years (yearly notes meet
  // there), the first and last day of the range, days of the short keys.
  const std::vector<Serial> days = {35250, 35251, 35279, 34885, 35615, 45000, 45031, kFirstSerial,
                                    kLastSerial, 0,    12,    -45,   9999,  -10000, 35249};
  // Records no store makes: keyless, key alone, key and flag, four-digit keys of old
  // files, keys of no day, other flags, empty records.
  const std::vector<std::string> odd = {"", "", "", "12", "+12", "-45", " 7", "35250", "35250*", "3525*x",
                                        "99999*Far", "70000@x", "E3688@First", "35250Qodd", "00000 z",
                                        "0.5", "-0045@Short key"};
  const char flags[] = {kOnceShown, kOnceHidden, kYearlyShown, kYearlyHidden};
  const auto months = monthsOf(days);
  // The seed is fixed, so the round and step named in a failure can be run again.
  std::mt19937 rng(13);
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto text = [&]() -> std::string {
    // The empty word is here to make about one store in six a deletion.
    const char* words[] = {"", "Dentist 3pm", " lead", "x", "one two three four", "a\r\nb"};
    return words[pick(std::size(words))];
  };

  for (int round = 0; round < 8; ++round) {
    ScannedTable want;
    std::size_t n = 20 + pick(80);
    for (std::size_t i = 0; i < n; ++i) {
      // About a third of the records are odd ones, so the index is built with unusual keys lying
      // between ordinary notes.
      if (pick(3) == 0) want.records.push_back(odd[pick(odd.size())]);
      else want.records.push_back(dayKey(days[pick(days.size())]) + flags[pick(4)] + "Note " + std::to_string(i));
    }
    if (round == 0) want.records.clear();  // the first round starts with no file
    std::string bytes;
    for (const std::string& r : want.records) bytes += r + "\xEE";
    NoteStore got;
    // The added tail has no record end and is missing from the expected table, so parsing has to
    // drop it.
    if (round > 0) got.parse(bytes + "tail");

    // Comparison comes first and the change last, so step 0 of a round checks the freshly parsed
    // table before a store has touched its index.
    for (int step = 0; step < 120; ++step) {
      SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(step));
      ASSERT_EQ(got.count(), static_cast<int>(want.records.size()));
      ASSERT_EQ(records(got), want.records);
      ASSERT_EQ(got.serialize(), want.serialize());
      for (Serial d : days) ASSERT_EQ(got.find(d), want.find(d)) << d;
      auto yearly = want.lastYearly();
      for (auto [y, m] : months) {
        MonthNotes g = got.monthNotes(y, m), w = want.monthNotes(y, m);
        for (int d = 1; d <= 31; ++d) {
          ASSERT_EQ(g[static_cast<std::size_t>(d)].lastMatch, w[static_cast<std::size_t>(d)].lastMatch) << y << "-" << m << "-" << d;
          ASSERT_EQ(g[static_cast<std::size_t>(d)].lastShown, w[static_cast<std::size_t>(d)].lastShown) << y << "-" << m << "-" << d;
          ASSERT_EQ(got.lastYearly(m, d), yearly[static_cast<std::size_t>(m)][static_cast<std::size_t>(d)]) << m << "-" << d;
        }
      }
      // Fetching single notes by position is sampled at every seventh one; the full list was
      // already compared above.
      for (int i = 0; i < got.count(); i += 7) ASSERT_EQ(got.note(i).record, want.records[static_cast<std::size_t>(i)]);

      // Day, flag and text are drawn once and handed to both tables. Drawing them inside the two
      // calls would let the tables drift apart.
      Serial d = days[pick(days.size())];
      char flag = flags[pick(4)];
      std::string t = text();
      got.store(d, flag, t, cal_);
      want.store(d, flag, t);
    }
  }
}

TEST_F(NotesTest, AFileOfOnlyRecordEndsIsThatManyEmptyRecords) {
  // Every empty record reads as day 0, 30 December 1899: it marks that day, is never
  // found and never written.
  NoteStore s = loaded(std::string(100003, '\xEE'));
  EXPECT_EQ(s.count(), 100003);
  EXPECT_EQ(s.note(77777).record, "");
  EXPECT_EQ(s.monthNotes(1899, 12)[30].lastMatch, 100002);
  EXPECT_EQ(s.monthNotes(1899, 12)[30].lastShown, -1);
  EXPECT_FALSE(s.find(0));
  EXPECT_EQ(s.serialize(), "");
  // The file holds 100003 bytes and the store would write none, yet it counts as unchanged:
  // dropping records without text is not an edit.
  EXPECT_FALSE(s.changed());
  // Day 0 has the key "00000", which an empty record lacks although it reads as that day. The note
  // is therefore appended at position 100003 instead of replacing an empty record.
  s.store(0, kOnceShown, "Found", cal_);
  EXPECT_EQ(s.count(), 100004);
  EXPECT_EQ(s.monthNotes(1899, 12)[30].lastShown, 100003);
  EXPECT_EQ(s.serialize(), "00000*Found\xEE");
}

TEST_F(NotesTest, RunsOfEmptyRecordsAmongNotesAtEveryOffset) {
  // Runs of record ends that fill whole blocks of the reader or stop just short of
  // them, starting at every offset: each record is still found in its place, and the
  // notes after the runs are read whole.
  for (std::size_t lead = 1; lead < 70; lead += 3) {
    // Run lengths sit just below, at and just above 64, and then a little past two and three times
    // that. The first record end lies at byte 6 + lead, so the outer loop moves it from byte 7 to
    // byte 73.
    for (std::size_t run : {std::size_t{62}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{130}, std::size_t{200}}) {
      SCOPED_TRACE("lead " + std::to_string(lead) + ", run " + std::to_string(run));
      std::vector<std::string> want = {"35250*" + std::string(lead, 'a')};
      for (std::size_t i = 0; i < run; ++i) want.push_back("");
      want.push_back("35251@After");
      for (std::size_t i = 0; i < run / 2; ++i) want.push_back("");
      want.push_back("35252 Last" + std::string(lead % 17, 'z'));
      std::string bytes;
      for (const std::string& r : want) bytes += r + kEE;
      NoteStore s;
      s.parse(bytes);
      ASSERT_EQ(s.count(), static_cast<int>(want.size()));
      for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(s.note(static_cast<int>(i)).record, want[i]) << i;
      // Just the three records with text are written; the empty ones between them go.
      EXPECT_EQ(s.serialize(), want.front() + kEE + "35251@After" + kEE + want.back() + kEE);
      MonthNotes m = s.monthNotes(1996, 7);
      EXPECT_EQ(m[4].lastShown, 0);
      // The first note and the run come before it: with a run of 62 this note is at position 63,
      // the table has 1 + 62 + 1 + 31 + 1 = 96 records, and the last note is at 95.
      EXPECT_EQ(m[5].lastShown, static_cast<int>(run) + 1);
      // The last note has the hidden flag, so lastMatch is the value that finds it.
      EXPECT_EQ(m[6].lastMatch, static_cast<int>(want.size()) - 1);
      // The final empty record stands right before the last note.
      EXPECT_EQ(s.monthNotes(1899, 12)[30].lastMatch, static_cast<int>(want.size()) - 2);
    }
  }
}

// ---- storing ----

TEST_F(NotesTest, EveryFlagAndMultiLineTextsRoundTripByteForByte) {
  NoteStore s;
  s.load(cal_);
  struct Case {
    Serial day;
    char flag;
    std::string text;
  } cases[] = {
      {k4July1996, '*', "Dentist 3pm"},
      {k4July1996 + 1, ' ', "Line one\r\nLine two\r\n\r\nLine four"},
      {k4July1996 + 2, '@', "Birthday\r\n"},
      {k4July1996 + 3, '^', "\r\nTabs\there, bytes \x01\x7F\xFF and \x1A"},
      {-53688, '@', "First day"}, {0, '*', "Day zero"}, {-999, ' ', "short key"},
  };
  std::string expected;
  for (const auto& c : cases) {
    // The days are out of date order on purpose: the file must follow the order of storing, since
    // nothing sorts the table.
    StoreOutcome o = s.store(c.day, c.flag, c.text, cal_);
    EXPECT_EQ(o.action, StoreAction::Appended) << c.text;
    EXPECT_TRUE(o.messages.empty());
    EXPECT_TRUE(o.redrawGrid() && o.closeNotepad() && o.clearText());
    expected += dayKey(c.day) + c.flag + c.text + kEE;
  }
  ASSERT_TRUE(s.save(cal_).ok());
  EXPECT_EQ(readFile(cal_), expected);

  NoteStore again;
  again.load(cal_);
  EXPECT_EQ(records(again), records(s));
  for (const auto& c : cases) {
    auto i = again.find(c.day);
    ASSERT_TRUE(i) << c.text;
    const NoteEntry& e = entries(again)[static_cast<size_t>(*i)];
    EXPECT_EQ(e.flag(), c.flag);
    EXPECT_EQ(e.text(), c.text);
  }
}

TEST_F(NotesTest, NoFileAndOneNoteGivesExactlyThatRecord) {
  NoteStore s;
  s.load(cal_);
  EXPECT_EQ(s.count(), 0);
  EXPECT_EQ(s.store(k4July1996, '*', "Dentist 3pm", cal_).action, StoreAction::Appended);
  // An empty result means that the quit save had nothing to report; on failure it would hold the
  // error text.
  EXPECT_FALSE(quitSave(s, cal_));
  EXPECT_EQ(readFile(cal_), "35250*Dentist 3pm\xEE");
  // Also shows that a save leaves no helper file beside the notes.
  EXPECT_EQ(filesIn(dir_), std::set<std::string>{"CAL.DAT"});
}

TEST_F(NotesTest, ReplaceDeleteAndNothing) {
  NoteStore s;
  for (Serial d : {100, 200, 300}) s.store(d, '*', "Note " + std::to_string(d), cal_);

  StoreOutcome r = s.store(200, '^', "Changed", cal_);
  EXPECT_EQ(r.action, StoreAction::Replaced);
  EXPECT_TRUE(r.redrawGrid() && r.closeNotepad() && r.clearText());
  EXPECT_EQ(records(s), (std::vector<std::string>{"00100*Note 100", "00200^Changed", "00300*Note 300"}));

  StoreOutcome d = s.store(100, '*', "", cal_);  // deleting the first of three
  EXPECT_EQ(d.action, StoreAction::Deleted);
  EXPECT_TRUE(d.redrawGrid() && d.closeNotepad());
  EXPECT_EQ(s.count(), 2);
  EXPECT_EQ(records(s), (std::vector<std::string>{"00200^Changed", "00300*Note 300"}));
  // The decoded date has to move down together with its record when an earlier one is deleted, and
  // the positions found below drop by one as well.
  EXPECT_EQ(entries(s)[1].day, *dayOf(300));
  EXPECT_EQ(s.find(200), 0);
  EXPECT_EQ(s.find(300), 1);
  EXPECT_FALSE(s.find(100));

  // Deleting a note that is not there is no error: the notepad still closes, but the grid has no
  // reason to be redrawn.
  StoreOutcome n = s.store(100, '*', "", cal_);
  EXPECT_EQ(n.action, StoreAction::Unchanged);
  EXPECT_FALSE(n.redrawGrid());
  EXPECT_TRUE(n.closeNotepad());
  EXPECT_EQ(s.count(), 2);
  EXPECT_FALSE(fs::exists(cal_));  // nothing is written during the run
}

TEST_F(NotesTest, FindTakesTheFirstOfTwoRecordsWithOneKey) {
  NoteStore s = loaded("35250*first" + kEE + "35250@second" + kEE);
  EXPECT_EQ(s.find(k4July1996), 0);
  // Deletes one record, not both. The second one with the same key then becomes the note of that
  // day, and the index must point to it at its new position 0.
  s.store(k4July1996, '*', "", cal_);
  EXPECT_EQ(records(s), std::vector<std::string>{"35250@second"});
  EXPECT_EQ(s.find(k4July1996), 0);
}

TEST_F(NotesTest, AYearlyNoteIsNotTheNoteOfAnotherYear) {
  NoteStore s;
  s.store(k4July1996, '@', "Fireworks", cal_);
  Serial july1997 = *dateFromParts(1997, 7, 4);
  // The key includes the year, so a yearly note is shown in 1997 but is edited or deleted through
  // its own day in 1996 alone. The empty store below must leave it untouched.
  EXPECT_FALSE(s.find(july1997));
  EXPECT_EQ(s.store(july1997, '*', "", cal_).action, StoreAction::Unchanged);
  EXPECT_EQ(s.store(july1997, '*', "Parade", cal_).action, StoreAction::Appended);
  EXPECT_EQ(s.count(), 2);
}

TEST_F(NotesTest, ANoteOnEveryDayOfTheRangeIsFoundAfterSaveAndLoad) {
  NoteStore s;
  const char flags[] = {'*', ' ', '@', '^'};
  for (Serial d = kFirstSerial; d <= kLastSerial; ++d)
    ASSERT_EQ(s.store(d, flags[(d - kFirstSerial) % 4], std::to_string(d), cal_).action,
              StoreAction::Appended)
        << d;
  ASSERT_EQ(s.count(), kLastSerial - kFirstSerial + 1);
  // From 1 January 1753 at -53688 to 65380 there are 65380 + 53688 + 1 days.
  ASSERT_EQ(s.count(), 119069);
  ASSERT_TRUE(s.save(cal_).ok());

  NoteStore again;
  again.load(cal_);
  ASSERT_EQ(again.count(), 119069);
  for (Serial d = kFirstSerial; d <= kLastSerial; ++d) {
    auto i = again.find(d);
    // Notes were stored in day order from the first serial, so a day's distance from it is its
    // position. The same distance picks the flag; the plain serial would give a negative remainder
    // before day 0.
    ASSERT_EQ(i, d - kFirstSerial) << d;
    const NoteEntry& e = entries(again)[static_cast<size_t>(*i)];
    ASSERT_EQ(e.text(), std::to_string(d)) << d;
    ASSERT_EQ(e.flag(), flags[(d - kFirstSerial) % 4]) << d;
    ASSERT_EQ(e.year, *yearOf(d)) << d;
    ASSERT_EQ(e.month, *monthOf(d)) << d;
    ASSERT_EQ(e.day, *dayOf(d)) << d;
    ASSERT_TRUE(noteMatchesDay(e, e.year, e.month, e.day)) << d;
  }
}

TEST_F(NotesTest, ByteEEInAStoredTextNeverSplitsTheNote) {
  NoteStore s;
  StoreOutcome o = s.store(k4July1996, '*', "one\xEEtwo \xEE\x80\x81 three", cal_);
  EXPECT_EQ(o.action, StoreAction::Appended);
  // Set for both kinds of replacement, while the message below names just U+E001: the lone byte is
  // changed without being listed.
  EXPECT_TRUE(o.textReplaced);
  ASSERT_TRUE(s.save(cal_).ok());
  std::string file = readFile(cal_);
  // The one EE left is the record's own end.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\xEE'), 1);

  NoteStore again;
  again.load(cal_);
  ASSERT_EQ(again.count(), 1);
  EXPECT_EQ(entries(again)[0].text(), "one\xCE\xB5two \xEF\xBF\xBD three");
  EXPECT_EQ(o.messages, std::vector<std::string>{unkeptCharactersMessage({0xE001})});
  // The mark belongs to a single store and does not carry over to the next.
  EXPECT_FALSE(s.store(k4July1996, '*', "clean", cal_).textReplaced);
}

// A note that would make CAL.DAT larger than a start loads is refused and changes
// nothing; up to the last byte it is stored, and so is a note that makes it smaller.
TEST_F(NotesTest, AStoreThatWouldOutgrowAStartIsRefused) {
  writeLargeCalDat(cal_, kMaxNotesFileSize - 10);
  NoteStore s;
  s.load(cal_);
  ASSERT_EQ(s.count(), 1);
  ASSERT_EQ(s.serializedSize(), kMaxNotesFileSize - 10);
  // Ten bytes are free and this record needs 5 + 1 + 4 + 1 = 11.
  StoreOutcome o = s.store(k4July1996, '*', "four", cal_);  // 11 bytes with key, flag and end
  EXPECT_EQ(o.action, StoreAction::TooLarge);
  EXPECT_EQ(o.messages, std::vector<std::string>{"With this note CAL.DAT would be larger than 256 MiB, "
                                                 "more than can be loaded at the next start. The note is "
                                                 "not being stored."});
  EXPECT_FALSE(o.redrawGrid());
  EXPECT_FALSE(o.closeNotepad());
  // The text stays in the notepad, so the user can still shorten it instead of losing it.
  EXPECT_FALSE(o.clearText());
  EXPECT_EQ(s.count(), 1);
  EXPECT_FALSE(s.changed());
  // One letter less makes ten bytes, which fills the file exactly to its limit; the limit itself
  // is allowed.
  EXPECT_EQ(s.store(k4July1996, '*', "thr", cal_).action, StoreAction::Appended);
  EXPECT_EQ(s.serializedSize(), kMaxNotesFileSize);
  // Now a replacement, judged by the size that would result: one byte more than the text it
  // replaces is already too much.
  EXPECT_EQ(s.store(k4July1996, '*', "four", cal_).action, StoreAction::TooLarge);
  EXPECT_EQ(s.store(35260, '*', "the large note made short", cal_).action, StoreAction::Replaced);
  // The new text has 25 bytes, so its record takes 25 + 7 = 32, next to the 10 of the other note.
  EXPECT_EQ(s.serializedSize(), 32u + 10u);
  EXPECT_EQ(s.serializedSize(), s.serialize().size());
}

// ---- the emergency save ----

TEST_F(NotesTest, EmergencySaveWhenStoringRunsOutOfMemory) {
  const std::string kOld = "35250*Dentist 3pm" + kEE + "35251@Birthday" + kEE;
  struct Case {
    const char* name;
    std::string path;  // where the emergency save goes
    Serial day;        // 35250 replaces, 40000 appends
    StoreAction action;
    std::vector<std::string> messages;
  } cases[] = {
      {"append, saved", cal_, 40000, StoreAction::Failed,
       {"Out of memory Error.   We will save your work up to this point to disk."}},
      {"replace, saved", cal_, k4July1996, StoreAction::Failed,
       {"Out of memory Error.   We will save your work up to this point to disk."}},
      {"append, open fails", (dir_ / "missing" / "CAL.DAT").string(), 40000,
       StoreAction::FailedUnsaved,
       {"Out of memory Error.   We will save your work up to this point to disk.",
        "Path not found Problem opening CAL.DAT."}},
  };
  for (const auto& c : cases) {
    bool fail = false;
    // The store asks this function before it takes memory, and a failing status stands for running
    // out. The flag is captured by reference so that loading and the first store succeed and the
    // failure starts later.
    NoteStore s([&fail](std::size_t) { return fail ? Status(Error{kOutOfMemory}) : Status(); });
    writeFile(cal_, kOld);
    s.load(cal_);
    // This note exists in memory alone until the emergency save, so finding it in the file proves
    // that the save wrote the current table and not the loaded one.
    ASSERT_EQ(s.store(1000, '*', "stored before the failure", cal_).action, StoreAction::Appended);
    std::vector<std::string> before = records(s);

    fail = true;
    StoreOutcome o = s.store(c.day, '*', "does not fit", c.path);
    EXPECT_EQ(o.action, c.action) << c.name;
    EXPECT_EQ(o.messages, c.messages) << c.name;
    EXPECT_EQ(records(s), before) << c.name;  // the failed note is never added
    bool saved = c.action == StoreAction::Failed;
    EXPECT_EQ(o.redrawGrid(), saved) << c.name;
    EXPECT_EQ(o.closeNotepad(), saved) << c.name;
    // Cleared even when the save failed, unlike for a note refused for its size.
    EXPECT_TRUE(o.clearText()) << c.name;
    // If the emergency save could not open its path, the file in the test directory must still
    // hold its old bytes.
    EXPECT_EQ(readFile(cal_), saved ? s.serialize() : kOld) << c.name;
  }
}

// ---- saves that fail, links and modes ----

// A file that this user may not write, in a directory this user may not write.
TEST_F(NotesTest, SaveIntoADirectoryThatCannotBeWrittenLeavesTheOldFile) {
  DAYLO_NEEDS_ROOT("to run as user nobody");
  const std::string kOld = "35250*Dentist 3pm" + kEE;
  fs::create_directory(dir_ / "prog");
  std::string path = calDatPath((dir_ / "prog").string());
  writeFile(path, kOld);
  // Without write permission on the directory no file in it can be created, renamed or removed by
  // nobody.
  fs::permissions(dir_ / "prog", fs::perms(0555));
  NoteStore s = loaded("35250*Changed" + kEE);
  s.store(35251, '*', "New", path);

  std::string got = inChild(
      [&] {
        auto quit = quitSave(s, path);
        // Works as a check on the quit save too: had the failed attempt marked the notes as saved,
        // this call would find nothing to do and report "saved".
        auto sig = signalSave(s, path);
        return quit.value_or("saved") + "|" + sig.value_or("saved");
      },
      /*asNobody=*/true);
  EXPECT_EQ(got, "Permission denied|daylo: the notes could not be saved to " + path +
                     ": Permission denied\n");
  EXPECT_EQ(Error{70}.text(), "Permission denied");
  EXPECT_EQ(readFile(path), kOld);
  EXPECT_EQ(filesIn(dir_ / "prog"), std::set<std::string>{"CAL.DAT"});
}

TEST_F(NotesTest, SaveOnAFullDiskLeavesTheOldFile) {
  const std::string kOld = "35250*Dentist 3pm" + kEE;
  writeFile(cal_, kOld);
  NoteStore s;
  // A hundred records of 5 + 1 + 27 + 1 = 34 bytes make 3400, well over the 1024 that the child
  // may write to one file, so the save breaks off partway.
  for (Serial d = 30000; d < 30100; ++d) s.store(d, '*', "A note that takes some room", cal_);

  std::string got = inChild(
      [&] {
        Status st = s.save(cal_);
        return st.ok() ? "saved" : std::to_string(st.error().number) + " " + std::string(st.error().text());
      },
      /*asNobody=*/false, /*fileSizeLimit=*/1024);
  EXPECT_EQ(got, "61 Disk full");
  EXPECT_EQ(readFile(cal_), kOld);
  // The partly written data must be gone as well, not just kept out of the notes file.
  EXPECT_EQ(filesIn(dir_), std::set<std::string>{"CAL.DAT"});
}

TEST_F(NotesTest, ASymlinkedFileStaysALink) {
  fs::create_directories(dir_ / "data");
  fs::create_directories(dir_ / "prog");
  writeFile(dir_ / "data" / "notes.dat", "35250*Old" + kEE);
  // A relative target counts from the directory of the link, not from the working directory, so a
  // save has to resolve it that way.
  fs::create_symlink("../data/notes.dat", dir_ / "prog" / "CAL.DAT");
  fs::create_symlink(dir_ / "data" / "absent.dat", dir_ / "dangling");  // a link to no file yet
  std::string path = calDatPath((dir_ / "prog").string());

  NoteStore s;
  s.load(path);
  ASSERT_EQ(s.count(), 1);
  s.store(k4July1996, '@', "New", path);
  ASSERT_TRUE(s.save(path).ok());
  // Saving through a link whose target is absent creates the target and keeps the link.
  ASSERT_TRUE(s.save((dir_ / "dangling").string()).ok());

  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(fs::read_symlink(path), "../data/notes.dat");
  EXPECT_EQ(readFile(dir_ / "data" / "notes.dat"), "35250@New" + kEE);
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(readFile(dir_ / "data" / "absent.dat"), "35250@New" + kEE);
  EXPECT_EQ(filesIn(dir_ / "prog"), std::set<std::string>{"CAL.DAT"});
  // No helper file may remain in the target's directory either.
  EXPECT_EQ(filesIn(dir_ / "data"), (std::set<std::string>{"notes.dat", "absent.dat"}));
}

TEST_F(NotesTest, PermissionBitsAreKept) {
  NoteStore s = loaded("35250*x" + kEE);
  // Mode 0664 is the telling one: under a common umask of 022 a newly created file would lose its
  // group write bit, so the old mode has to be set explicitly.
  for (auto mode : {fs::perms(0604), fs::perms(0600), fs::perms(0664)}) {
    fs::permissions(cal_, mode);
    ASSERT_TRUE(s.save(cal_).ok());
    EXPECT_EQ(fs::status(cal_).permissions(), mode) << static_cast<int>(mode);
  }
  // A new file is the user's alone, whatever the umask: no other user reads the notes.
  mode_t mask = ::umask(0);
  fs::remove(cal_);
  ASSERT_TRUE(s.save(cal_).ok());
  ::umask(mask);
  EXPECT_EQ(fs::status(cal_).permissions(), fs::perms(0600));
}

TEST_F(NotesTest, OnlyAFileIsReplaced) {
  NoteStore s;
  // Stays in memory, which leaves the name CAL.DAT free for the link made in the loop.
  s.store(k4July1996, '*', "x", cal_);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    fs::file_type type;
  } cases[] = {
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
      {"pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, fs::file_type::fifo},
  };
  for (const auto& c : cases) {
    fs::path other = dir_ / "other";
    c.make(other);
    fs::create_symlink(other, cal_);
    // Tried directly and through the link, since following the link must not get around the check.
    // For the pipe the type has to be known before a blocking open for writing, which would wait
    // for a reader that never comes.
    for (const std::string& path : {other.string(), cal_}) {
      Status st = s.save(path);
      EXPECT_FALSE(st.ok()) << c.name << " " << path;
      EXPECT_EQ(st.error().text(), "Path/File access error") << c.name;
    }
    // Looks at the object without following links, so a directory or pipe swapped for something
    // else would be noticed.
    EXPECT_EQ(fs::symlink_status(other).type(), c.type) << c.name;
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"CAL.DAT", "other"})) << c.name;
    fs::remove(cal_);
    fs::remove(other);
  }
}

TEST_F(NotesTest, AFileThatCouldNotBeReadIsNeverReplaced) {
  const std::string kOld = "35250*Dentist 3pm" + kEE + "35251@Fireworks" + kEE;
  fs::create_directory(dir_ / "prog");
  std::string path = calDatPath((dir_ / "prog").string());
  writeFile(path, kOld);
  // Owned by nobody, who may write it but not read it.
  ASSERT_EQ(::chown((dir_ / "prog").c_str(), 65534, 65534), 0);
  // Directory and file both belong to the child's user, so the file system would let it replace
  // the file. The refusal therefore has to come from the store.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  fs::permissions(path, fs::perms(0200));

  std::string got = inChild(
      [&] {
        NoteStore s;
        s.load(path);
        std::string r = std::to_string(s.count());
        // The table looks empty after the failed load, so a save at this point would leave this
        // one note in place of the two on disk.
        s.store(k4July1996 + 1, '*', "Added in this run", path);
        r += "|" + quitSave(s, path).value_or("saved");
        r += "|" + signalSave(s, path).value_or("saved");
        return r;
      },
      /*asNobody=*/true);
  EXPECT_EQ(got, "0|Permission denied|daylo: the notes could not be saved to " + path +
                     ": Permission denied\n");
  fs::permissions(path, fs::perms(0644));
  EXPECT_EQ(readFile(path), kOld);

  // A file that is simply missing is created as before.
  NoteStore fresh;
  fresh.load(calDatPath(dir_.string()));
  fresh.store(k4July1996, '*', "New", calDatPath(dir_.string()));
  EXPECT_TRUE(fresh.save(calDatPath(dir_.string())).ok());
}

TEST_F(NotesTest, TheSignalSaveLineShowsNoControlBytes) {
  NoteStore s;
  s.store(k4July1996, '*', "Dentist 3pm", cal_);
  // C0 and C1 controls (ESC, BEL, CSI both as raw byte and as UTF-8 U+009B) in the
  // program directory's name; the euro sign is valid UTF-8 and stays.
  std::string path = (dir_ / "no\x1b[2Jsuch\x07\x9B" "1m\xC2\x9B" "2J\xE2\x82\xAC" "dir" / "CAL.DAT").string();
  // The directory does not exist, so the save fails and the path appears in the message.
  auto line = signalSave(s, path);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->find('\x1b'), std::string::npos) << *line;
  EXPECT_EQ(line->find('\x07'), std::string::npos) << *line;
  EXPECT_EQ(line->find('\x9B'), std::string::npos) << *line;
  // A control character becomes one question mark however many bytes it has: the raw 9B and the
  // pair C2 9B give one each. The printable rest of an escape sequence, such as [2J, stays.
  EXPECT_NE(line->find("no?[2Jsuch??1m?2J\xE2\x82\xAC" "dir/CAL.DAT: Path not found\n"), std::string::npos)
      << *line;
}

// Quitting and signals save only when the bytes the file would get changed.
TEST_F(NotesTest, ChangedOnlyWhenTheFileWouldGetOtherBytes) {
  // Loading drops the tail, and saving would drop the record of key and flag, so an unneeded save
  // is visible as a shorter file.
  const std::string kFile = "35250*Dentist 3pm" + kEE + "35251*" + kEE + "tail";
  struct Case {
    const char* name;
    std::function<void(NoteStore&)> act;
    // Measured against what the store would have written right after loading, not against the
    // bytes on disk. Deleting "35251*" is thus no change, while giving it a text is one.
    bool changed;
  } cases[] = {
      {"nothing", [](NoteStore&) {}, false},
      {"the same text again", [&](NoteStore& s) { s.store(k4July1996, '*', "Dentist 3pm", cal_); }, false},
      {"a record of key and flag deleted", [&](NoteStore& s) { s.store(35251, '*', "", cal_); }, false},
      {"nothing to delete", [&](NoteStore& s) { s.store(35252, '*', "", cal_); }, false},
      {"another flag", [&](NoteStore& s) { s.store(k4July1996, '@', "Dentist 3pm", cal_); }, true},
      {"another text", [&](NoteStore& s) { s.store(k4July1996, '*', "Dentist 4pm", cal_); }, true},
      {"a note deleted", [&](NoteStore& s) { s.store(k4July1996, '*', "", cal_); }, true},
      {"a note added", [&](NoteStore& s) { s.store(35252, ' ', "x", cal_); }, true},
      {"a record of key and flag given a text", [&](NoteStore& s) { s.store(35251, '*', "x", cal_); }, true},
      {"added and saved",
       [&](NoteStore& s) {
         s.store(35252, ' ', "x", cal_);
         s.save(cal_);
       },
       false},
  };
  for (const Case& c : cases) {
    NoteStore s = loaded(kFile);
    c.act(s);
    EXPECT_EQ(s.changed(), c.changed) << c.name;
    // Read after the action and before the quit save, so the case that saves by itself is compared
    // with its own result.
    std::string file = readFile(cal_);
    EXPECT_FALSE(quitSave(s, cal_)) << c.name;
    EXPECT_FALSE(signalSave(s, cal_)) << c.name;
    // An unchanged store must leave the file as it was, tail included.
    EXPECT_EQ(readFile(cal_), c.changed ? s.serialize() : file) << c.name;
    // A successful save resets the comparison, so quitting after a signal save would not write
    // again.
    EXPECT_FALSE(s.changed()) << c.name;
  }
  // Unchanged, nothing is written at all: not even a missing file is made again.
  NoteStore s = loaded(kFile);
  fs::remove(cal_);
  EXPECT_FALSE(quitSave(s, cal_));
  EXPECT_FALSE(fs::exists(cal_));
}

}  // namespace
}  // namespace daylo::core
