// What keeps the items of a vdir apart: their UID, their kind, and whether they
// start at a time of day.
#pragma once

#include <string>

#include "ical/note_event.h"

namespace daylo::ical {

// The item's UID property, or "" when it has none.
std::string uidOf(icalcomponent* item);

// True for a VEVENT.
bool isEvent(icalcomponent* item);

// True when the item's DTSTART is a date and a time (not a DATE value).
bool startsAtATime(icalcomponent* item);

}  // namespace daylo::ical
