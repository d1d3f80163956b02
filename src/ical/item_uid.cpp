/*
 * Answers questions about one parsed item through the run-time loaded libical, with an empty or
 * false answer when the library has a problem or the item is null. The problem is tested first
 * because the function pointers are usable only without one.
 */
#include "ical/item_uid.h"

#include "ical/libical.h"

namespace daylo::ical {

std::string uidOf(icalcomponent* item) {
  const lib::Api& L = lib::api();
  if (!L.problem.empty() || item == nullptr) return {};
  icalproperty* p = L.icalcomponent_get_first_property(item, ICAL_UID_PROPERTY);
  const char* uid = p != nullptr ? L.icalproperty_get_uid(p) : nullptr;
  return uid != nullptr ? uid : "";
}

}  // namespace daylo::ical

namespace daylo::ical {

bool isEvent(icalcomponent* item) {
  const lib::Api& L = lib::api();
  return L.problem.empty() && item != nullptr && L.icalcomponent_isa(item) == ICAL_VEVENT_COMPONENT;
}

bool startsAtATime(icalcomponent* item) {
  const lib::Api& L = lib::api();
  if (!L.problem.empty() || item == nullptr) return false;
  icalproperty* p = L.icalcomponent_get_first_property(item, ICAL_DTSTART_PROPERTY);
  // An item without DTSTART gives false, just as a whole-day one does.
  return p != nullptr && !L.icalproperty_get_dtstart(p).is_date;
}

}  // namespace daylo::ical
