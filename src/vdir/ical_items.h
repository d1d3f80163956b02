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

  // An item is read when it holds one VEVENT (with its time zones) that gives one
  // note: a to-do, a journal entry, a recurring or multi-day event is left to the
  // clients that know it.
  ItemReading read(std::string_view bytes) const override;
  std::string create(const NoteParts& note, const std::string& uid) const override;
  std::optional<std::string> update(std::string_view bytes, const NoteParts& note) const override;
  std::string newUid(const NoteParts& note, int n) const override;

 private:
  std::function<std::time_t()> now_;
};

}  // namespace daylo::vdir
