// Fuzzes the reading of CAL.DAT: whatever a file holds, once it has been saved,
// loading and saving it again gives the same bytes. The input is also stored as a
// note text, which must come back whole (its 0xEE bytes replaced) after a save and
// a load.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/notes.h"
#include "fuzz_checks.h"
#include "support/note_entries.h"

using namespace daylo::core;
using daylo::test::entries;
using daylo::test::NoteEntry;
using daylo::test::noteMatchesDay;

namespace {

void check(bool ok, const char* what) { daylo::fuzz::check(ok, "load_notes_fuzz", what); }

using daylo::fuzz::validUtf8;

// The month's notes and the yearly lookup of a day as a scan of the table in its
// order finds them: the last match wins.
void checkIndex(const NoteStore& s, Serial day) {
  const int year = yearOf(day).value(), month = monthOf(day).value(), mday = dayOf(day).value();
  MonthNotes want{};
  int yearly = -1;
  for (int n = 0; n < s.count(); ++n) {
    const NoteEntry e = entries(s)[static_cast<std::size_t>(n)];
    if (e.yearly() && e.month == month && e.day == mday) yearly = n;
    if (e.month != month || e.day < 1 || !noteMatchesDay(e, year, month, e.day)) continue;
    want[static_cast<std::size_t>(e.day)].lastMatch = n;
    if (e.shown()) want[static_cast<std::size_t>(e.day)].lastShown = n;
  }
  MonthNotes got = s.monthNotes(year, month);
  for (std::size_t d = 1; d < got.size(); ++d)
    check(got[d].lastMatch == want[d].lastMatch && got[d].lastShown == want[d].lastShown,
          "the month's notes are not those a scan of the table finds");
  check(s.lastYearly(month, mday).value_or(-1) == yearly, "the yearly lookup is not a scan's");
}

std::size_t recordsWritten(const NoteStore& s) {
  std::size_t n = 0;
  for (const auto& e : entries(s)) n += e.record.size() > kKeyLength + 1;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  NoteStore first;
  first.parse(bytes);
  const std::string saved = first.serialize();

  NoteStore second;
  second.parse(saved);
  check(second.serialize() == saved, "load and save changed a saved file");
  check(static_cast<std::size_t>(second.count()) == recordsWritten(first),
        "a saved file lost or gained records");
  for (int i = 0; i < second.count(); ++i) {
    const NoteEntry& e = entries(second)[static_cast<std::size_t>(i)];
    Serial s = keySerial(e.record);
    if (!inRange(s)) {
      check(e.year == 0 && e.month == 0 && e.day == 0, "a key outside the range got a date");
      continue;
    }
    check(e.year == yearOf(s).value() && e.month == monthOf(s).value() && e.day == dayOf(s).value(),
          "a record's date is not its key's");
    if (e.record.compare(0, kKeyLength, dayKey(s)) == 0) {
      auto found = second.find(s);
      check(found && *found <= i, "a record with a day's key was not found");
    }
  }

  if (bytes.empty()) return 0;
  // Store the input as the note of a day picked by its first bytes.
  unsigned pick = static_cast<unsigned char>(bytes[0]) * 256u +
                  static_cast<unsigned char>(bytes[size > 1 ? 1 : 0]);
  Serial day = kFirstSerial + static_cast<Serial>(pick * 2u % (kLastSerial - kFirstSerial + 1));
  const char flags[] = {kOnceShown, kOnceHidden, kYearlyShown, kYearlyHidden};
  char flag = flags[pick % 4];
  checkIndex(first, day);
  StoreOutcome o = second.store(day, flag, bytes, "/nonexistent-daylo-dir/CAL.DAT");
  check(o.action == StoreAction::Replaced || o.action == StoreAction::Appended,
        "storing a text failed");
  checkIndex(second, day);

  NoteStore third;
  third.parse(second.serialize());
  auto found = third.find(day);
  check(found.has_value(), "a stored note was not found after save and load");
  const NoteEntry& e = entries(third)[static_cast<std::size_t>(*found)];
  check(e.flag() == flag, "a stored note lost its flag");
  check(e.text() == withoutRecordEnd(bytes), "a stored note came back changed");
  check(e.text().find(kRecordEnd) == std::string_view::npos, "a stored text kept a byte 0xEE");
  if (validUtf8(bytes)) check(validUtf8(e.text()), "storing made valid UTF-8 invalid");
  return 0;
}
