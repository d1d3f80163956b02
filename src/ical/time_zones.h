// The time zones an item's times are written in, and the user's own: every timed
// event is placed and labelled in the user's zone (TZ, else /etc/localtime, as the C
// library reads them), whatever zone it was written in.
//
// A TZID names the calendar's own VTIMEZONE first, else a zone of the system's
// database ("Europe/Berlin", also with libical's "/freeassociation.sourceforge.net/"
// prefix). A TZID that names neither is read as the zone of the item's start; a start
// without a zone (a "floating" time) is the user's wall-clock time as written.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef struct icalcomponent_impl icalcomponent;  // libical's own declarations
typedef struct _icaltimezone icaltimezone;

namespace daylo::ical {

// A wall-clock time: a date, and for a timed value its time of day.
struct WallTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool isDate = true;
};

// One moment of an item's times, where the user lives: `local` is the user's wall
// time as seconds from 1970-01-01T00:00 of that wall clock; `utc` the instant (for a
// floating time or a date, the same as `local`).
struct Moment {
  std::int64_t utc = 0;
  std::int64_t local = 0;
  std::int64_t written = 0;  // the wall time as written, in its own zone
  bool floating = true;      // no zone: compared by its wall time
  bool isDate = false;

  WallTime wall() const;  // the user's date and time of day
  // The same occurrence: two instants are compared as instants, a floating time by
  // its wall time, a date by the date the other is written on (an all-day series's
  // EXDATE written as midnight in Berlin names that day for a user in New York too).
  bool sameAs(const Moment& other) const;
};

// Seconds of a wall time counted as if it were UTC (days from 1970 times 86400...).
std::int64_t wallSeconds(const WallTime& w);
WallTime wallOf(std::int64_t seconds);

class TimeZones {
 public:
  TimeZones();
  ~TimeZones();
  TimeZones(const TimeZones&) = delete;
  TimeZones& operator=(const TimeZones&) = delete;

  // The VTIMEZONE components of a calendar (taken as copies), or of its text.
  void addFrom(const icalcomponent* calendar);
  void addText(std::string_view vtimezoneText);

  // A zone of the calendar or of the system's database; nullptr for none known.
  const icaltimezone* find(std::string_view tzid) const;

  // The moment of a wall time in `zone` (nullptr with `utc`: UTC; nullptr without:
  // floating). Safe to call from several threads at once.
  Moment moment(const WallTime& w, const icaltimezone* zone, bool utc) const;

 private:
  struct Owned;
  std::unique_ptr<Owned> own_;
  mutable std::mutex mutex_;  // libical fills a zone's table of changes as it is asked
  mutable std::map<std::string, const icaltimezone*, std::less<>> found_;
};

}  // namespace daylo::ical
