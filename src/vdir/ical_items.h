// The vdir's items in iCalendar, on the mapping of the export and the import
// (ical/note_event.h): one VEVENT per file, a note per event.
#pragma once

#include <ctime>
#include <functional>

#include "vdir/item_format.h"

namespace daylo::vdir {

class IcalItems final : public ItemFormat {
 public:
  // `now` gives the DTSTAMP of what is written.
  explicit IcalItems(std::function<std::time_t()> now) : now_(std::move(now)) {}

  // An item that holds one all-day VEVENT (with its time zones) giving one note is
  // that note; a timed one, one that gives notes on several dates (a rule other
  // than yearly, several days, a moved occurrence), a to-do or a journal entry gives
  // its notes read-only (the import's notes of it).
  ItemReading read(std::string_view bytes) const override;
  std::string create(const NoteParts& note, const std::string& uid) const override;
  std::optional<std::string> update(std::string_view bytes, const NoteParts& note) const override;
  std::string newUid(const NoteParts& note, int n) const override;

 private:
  std::function<std::time_t()> now_;
};

}  // namespace daylo::vdir
