// What keeps the items of a vdir apart: their UID and their kind.
#pragma once

#include <string>

#include "ical/note_event.h"

namespace daylo::ical {

// The item's UID property, or "" when it has none.
std::string uidOf(icalcomponent* item);

// True for a VEVENT.
bool isEvent(icalcomponent* item);

}  // namespace daylo::ical
