#include "vdir/ical_items.h"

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
  for (icalcomponent* item : items) {
    ical::ItemNotes notes = ical::notesOf(item);
    if (notes.notes.empty() && skipped.empty()) skipped = notes.skipped;
    for (const ical::Note& n : notes.notes) r.readOnly.push_back({core::dayKey(n.day), n.flag, n.text});
  }
  if (r.readOnly.empty()) return unread(skipped);
  r.ok = true;
  // A timed event stays the other client's too: its time of day is no part of a
  // note but the first words of its text.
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
  return ical::noteUid(core::keySerial(note.key), n + 1);
}

}  // namespace daylo::vdir
