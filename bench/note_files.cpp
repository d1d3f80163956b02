/*
 * Turns a named recipe into file bytes. For an undamaged recipe both writers run the same seeded
 * generator and differ only in how they format each note it hands them, so note n of one output is
 * note n of the other. Draws advance a single random state, so one added, dropped or moved changes
 * the notes after it and with them the bytes measured.
 */
#include "note_files.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>

namespace daylo::bench {

namespace {

using namespace std::chrono;

// splitmix64: small, fast, and the same numbers on every platform (the standard
// library's distributions are not).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Zero is answered without a draw, which also keeps the modulo from dividing by zero.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 32> kWords = {
    "Dentist", "3pm",    "Call",     "Mum",    "meeting", "with",   "Anna",    "lunch",
    "pay",     "rent",   "car",      "service", "train",  "to",     "Leeds",   "10:30",
    "dinner",  "at",     "Café",     "Zürich", "birthday", "party", "school",  "closed",
    "review",  "budget", "pick",     "up",     "parcel",  "gym",    "concert", "tickets"};

struct Note {
  year_month_day date;
  char flag;
  std::string text;
};

void forEachNote(const NoteFileRecipe& recipe, const std::function<void(const Note&)>& use) {
  Random random(recipe.seed);
  const sys_days first = sys_days{year{1950} / January / 1};
  // The 1 counts the last day too: 36,525 days, drawn as offsets 0 to 36,524.
  const std::size_t span = static_cast<std::size_t>((sys_days{year{2049} / December / 31} - first).count() + 1);
  Note note;
  for (std::size_t i = 0; i < recipe.count; ++i) {
    note.date = year_month_day{first + days{static_cast<int>(random.below(span))}};
    std::size_t f = random.below(1000);
    // Of the 1,000 values 0-6 give '@' and 7-9 '^', the ten yearly ones; 10-299 give a blank and
    // the other 700 '*'.
    note.flag = f < 7 ? '@' : f < 10 ? '^' : f < 300 ? ' ' : '*';
    bool lines = random.below(10) == 0;
    // Words up to a length drawn evenly from [textBytes/2, 3*textBytes/2).
    std::size_t target = recipe.textBytes / 2 + random.below(recipe.textBytes);
    note.text.clear();
    // The word that reaches the target is kept whole, so a text may overshoot: with textBytes 9
    // the target is 4 to 12, and "birthday" alone passes 4. The empty test gives a note one word
    // even at target 0.
    while (note.text.size() < target || note.text.empty()) {
      if (!note.text.empty()) note.text += lines && random.below(3) == 0 ? "\r\n" : " ";
      note.text += kWords[random.below(kWords.size())];
    }
    use(note);
  }
}

}  // namespace

const std::vector<NoteFileRecipe>& noteFilePresets() {
  static const std::vector<NoteFileRecipe> presets = {
      {"empty", 0, 0, 0, 13},
      {"10k", 10'000, 9, 0, 13},
      {"100k", 100'000, 9, 0, 13},
      {"damaged", 0, 0, 50u << 20, 13},
      {"1M", 1'000'000, 44, 0, 13},
  };
  return presets;
}

std::optional<NoteFileRecipe> noteFilePreset(std::string_view name) {
  for (const auto& p : noteFilePresets())
    if (p.name == name) return p;
  return std::nullopt;
}

std::string calDatBytes(const NoteFileRecipe& recipe) {
  if (recipe.damagedBytes > 0) return std::string(recipe.damagedBytes, '\xEE');
  // Day 0 of the serials: 1 January 1950 is written as 18264.
  const sys_days epoch = sys_days{year{1899} / December / 30};
  std::string bytes;
  bytes.reserve(recipe.count * (recipe.textBytes + 12));
  forEachNote(recipe, [&](const Note& n) {
    // Days of 1950-2049 have five-digit serials: the key is the serial itself.
    bytes += std::to_string((sys_days{n.date} - epoch).count());
    bytes += n.flag;
    bytes += n.text;
    bytes += '\xEE';
  });
  return bytes;
}

// damagedBytes is not looked at here: the damaged preset comes out empty because its count is 0.
std::string calcurseApts(const NoteFileRecipe& recipe) {
  std::string lines;
  forEachNote(recipe, [&](const Note& n) {
    char date[32];
    std::snprintf(date, sizeof date, "%02u/%02u/%04d [1] ", unsigned(n.date.month()),
                  unsigned(n.date.day()), int(n.date.year()));
    lines += date;
    if (n.flag == '@' || n.flag == '^') lines += "{1Y} ";
    for (char c : n.text)  // one line: a CR LF becomes a blank
      if (c != '\r') lines += c == '\n' ? ' ' : c;
    lines += '\n';
  });
  return lines;
}

}  // namespace daylo::bench
