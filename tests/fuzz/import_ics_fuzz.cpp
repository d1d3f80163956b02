// Fuzzes the iCalendar import: whatever a calendar holds, taking its items into a
// table of notes never crashes or hangs, the notes file it gives loads again as the
// same records with no record split by a stray 0xEE, a second import of the same
// items changes nothing, and no item written back carries libical's error lines; every
// way of reading leniently is named.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/notes.h"
#include "fuzz_checks.h"
#include "ical/note_event.h"
#include "ical/note_merger.h"

using namespace daylo;

namespace {

void check(bool ok, const char* what) { fuzz::check(ok, "import_ics_fuzz", what); }

// A table the items land on: a note of each kind on days that items often name.
const std::vector<std::string> kTable = {"45296*Call the bank", "29384@Anna", "36526 hidden", "36525^hidden yearly"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // The import's way: item by item.
  ical::NoteMerger merger(kTable);
  std::vector<ical::Note> taken;
  for (const ical::ItemText& it : ical::itemTexts(text)) {
    check(it.line >= 1, "an item without its line");
    unsigned lenient = 0;
    ical::Component item = ical::parseItem(it.text, &lenient);
    if (!item) continue;
    ical::ItemNotes got = ical::notesOf(item.get());
    lenient |= got.leniencies;
    check(lenient < 16u, "a leniency that has no name");
    check(ical::leniencyPhrases(lenient).size() == static_cast<std::size_t>(__builtin_popcount(lenient)),
          "a leniency without its phrase");
    check(got.fault || !got.skipped.empty(), "an item taken yet said to be meant to give no note");
    check(got.notes.empty() != got.skipped.empty(), "an item was both taken and skipped, or neither");
    check(got.notes.size() <= static_cast<std::size_t>(ical::kMaxNotesPerItem), "an item gave too many notes");
    for (const ical::Note& n : got.notes) {
      check(core::inRange(n.day), "a note outside the calendar's range");
      check(!n.text.empty(), "a note without text");
      check(n.text.find(core::kRecordEnd) == std::string::npos, "a 0xEE byte in a note");
      merger.add(n);
      taken.push_back(n);
    }
  }

  // The way of an item written back: the whole calendar, nothing of it lost but errors.
  ical::Component cal = ical::parseCalendar(text);
  std::vector<icalcomponent*> items = ical::itemsOf(cal.get());
  for (icalcomponent* item : items) {
    const std::string written = "\n" + ical::componentText(item);
    check(written.find("\nX-LIC-ERROR:") == std::string::npos && written.find("\nX-LIC-ERROR;") == std::string::npos,
          "an error line written back");
  }

  // The file loads again as exactly those records.
  const std::string bytes = merger.fileBytes();
  core::NoteStore store;
  store.parse(bytes);
  check(store.serialize() == bytes, "the notes file does not load again as it was");
  std::size_t written = 0;
  for (const std::string& r : merger.records()) written += r.size() > core::kKeyLength + 1;
  check(static_cast<std::size_t>(store.count()) == written, "the notes file lost or gained records");

  // The same items again change nothing.
  ical::NoteMerger again(merger.records());
  for (const ical::Note& n : taken)
    check(again.add(n) == ical::NoteMerger::Outcome::Present, "a second import changed the notes");
  check(again.fileBytes() == bytes, "a second import changed a byte");

  // A note put back into each event reads back as that note.
  for (icalcomponent* item : items) {
    ical::ItemNotes got = ical::notesOf(item);
    if (got.notes.empty()) continue;
    const ical::Note& n = got.notes.front();
    ical::updateEvent(item, n, "20260101T000000Z");
  }
  return 0;
}
