#include "vdir/ical_items.h"

#include <cstdint>

#include "core/notes.h"
#include "ical/item_uid.h"
#include "ical/note_event.h"

namespace daylo::vdir {

namespace {

ical::Note noteOf(const NoteParts& n) { return {core::keySerial(n.key), n.flag, n.text}; }

ItemReading unread(std::string reason) {
  ItemReading r;
  r.reason = std::move(reason);
  return r;
}

}  // namespace

ItemReading IcalItems::read(std::string_view bytes) const {
  ical::Component cal = ical::parseCalendar(bytes);
  if (!cal) {
    std::string why = ical::libicalProblem();
    return unread(why.empty() ? "it is not iCalendar" : why);
  }
  std::vector<icalcomponent*> items = ical::itemsOf(cal.get());
  if (items.empty()) return unread("it holds no event");
  ItemReading r;
  r.uid = ical::uidOf(items[0]);
  std::string skipped;
  ical::TimeZones zones;
  zones.addFrom(cal.get());
  const ical::MovedOccurrences moved = ical::movedOccurrences(items, &zones);
  for (icalcomponent* item : items) {
    ical::ItemNotes notes = ical::notesOf(item, moved, &zones);
    if (notes.notes.empty() && skipped.empty()) skipped = notes.skipped;
    for (const ical::Note& n : notes.notes) r.readOnly.push_back({core::dayKey(n.day), n.flag, n.text});
  }
  if (r.readOnly.empty()) return unread(skipped);
  r.ok = true;
  // Only an all-day event of one date, or of one date every year, is a note DAYLO
  // writes back. A timed event stays read-only: its time of day is no part of a
  // note, and a note's edit would move or drop it.
  if (items.size() == 1 && ical::isEvent(items[0]) && !ical::startsAtATime(items[0]) && r.readOnly.size() == 1) {
    r.note = std::move(r.readOnly[0]);
    r.readOnly.clear();
  }
  return r;
}

std::string IcalItems::create(const NoteParts& note, const std::string& uid) const {
  return ical::calendarText(ical::eventText(noteOf(note), uid, ical::stampOf(now_())));
}

std::optional<std::string> IcalItems::update(std::string_view bytes, const NoteParts& note) const {
  ical::Component cal = ical::parseCalendar(bytes);
  std::vector<icalcomponent*> items = ical::itemsOf(cal.get());
  if (items.size() != 1 || !ical::isEvent(items[0])) return std::nullopt;
  ical::updateEvent(items[0], noteOf(note), ical::stampOf(now_()));
  return ical::componentText(cal.get());
}

std::string IcalItems::newUid(const NoteParts& note, int n) const {
  // The day and what the note says: two machines that each add a note to one day
  // before they sync give two items, which both reach both (the same UID with other
  // texts would stop the sync as an item changed on both sides); the same note
  // mirrored on both gives one item. Kept by the item when its note is edited.
  std::uint64_t h = 14695981039346656037u;  // FNV-1a, the same on every machine
  auto mix = [&h](char c) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211u;
  };
  mix(note.flag);
  for (char c : note.text) mix(c);
  h ^= h >> 32;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string uid = ical::noteUid(core::keySerial(note.key)) + "-";
  for (int shift = 28; shift >= 0; shift -= 4) uid += kHex[(h >> shift) & 0xF];
  if (n > 0) uid += "-" + std::to_string(n + 1);
  return uid;
}

}  // namespace daylo::vdir
