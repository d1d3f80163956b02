// Compiled for speed (-O2): every timed occurrence of an import is placed through here.
#include "ical/time_zones.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "ical/libical.h"
#include "ical/note_event.h"

namespace daylo::ical {

namespace {

using namespace std::chrono;

const lib::Api& L() { return lib::api(); }

constexpr std::int64_t kDay = 86400;

// Rounds down where C++ division rounds toward zero, so a time before 1970 falls on the day it
// belongs to: -1 over 86400 gives -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The user's wall time of an instant, as the C library's local time gives it.
std::int64_t userWall(std::int64_t utc) {
  std::time_t t = static_cast<std::time_t>(utc);
  std::tm tm{};
  // A time the C library cannot convert keeps its UTC reading as the wall time.
  if (::localtime_r(&t, &tm) == nullptr) return utc;
  WallTime w{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, false};
  return wallSeconds(w);
}

}  // namespace

// Ignores isDate: a date counts as its midnight only while its time fields are 0. 1970-01-02 01:00
// gives 86400 + 3600 = 90000.
std::int64_t wallSeconds(const WallTime& w) {
  sys_days d{year_month_day{year{w.year}, month{static_cast<unsigned>(w.month)}, day{static_cast<unsigned>(w.day)}}};
  return static_cast<std::int64_t>(d.time_since_epoch().count()) * kDay + w.hour * 3600 + w.minute * 60 + w.second;
}

// Undoes wallSeconds, also before 1970: -1 gives day -1 and rest 86399, so 1969-12-31 23:59:59.
// The result is marked as timed; Moment::wall sets isDate afterwards.
WallTime wallOf(std::int64_t seconds) {
  std::int64_t days = floorDiv(seconds, kDay);
  std::int64_t rest = seconds - days * kDay;
  year_month_day d{sys_days{std::chrono::days{days}}};
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day())), static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60), false};
}

WallTime Moment::wall() const {
  WallTime w = wallOf(local);
  w.isDate = isDate;
  return w;
}

bool Moment::sameAs(const Moment& other) const {
  // One date is enough to compare by day, and by the written time: the user's local time could
  // already lie on a neighbouring day.
  if (isDate || other.isDate) return floorDiv(written, kDay) == floorDiv(other.written, kDay);
  if (!floating && !other.floating) return utc == other.utc;
  return local == other.local;
}

// `zones` owns each zone until the TimeZones ends; `byId` only points into it. A zone without a
// TZID, or with one already taken, stays in `zones` so that it is still freed.
struct TimeZones::Owned {
  std::vector<icaltimezone*> zones;
  std::map<std::string, icaltimezone*, std::less<>> byId;

  void take(icalcomponent* vtimezone) {
    icaltimezone* z = L().icaltimezone_new();
    if (z == nullptr) {
      L().icalcomponent_free(vtimezone);
      return;
    }
    if (L().icaltimezone_set_component(z, vtimezone) == 0) {  // not taken: still ours
      L().icalcomponent_free(vtimezone);
      L().icaltimezone_free(z, 1);
      return;
    }
    zones.push_back(z);
    const char* id = L().icaltimezone_get_tzid(z);
    if (id != nullptr) byId.emplace(id, z);  // the first of one TZID holds
  }

  // Copies of the VTIMEZONE components in and under `c`.
  void takeAll(icalcomponent* c) {
    icalcomponent_kind kind = L().icalcomponent_isa(c);
    if (kind == ICAL_VTIMEZONE_COMPONENT) {
      take(L().icalcomponent_new_clone(c));
      return;
    }
    if (kind != ICAL_VCALENDAR_COMPONENT && kind != ICAL_XROOT_COMPONENT) return;
    // The children are listed before any is visited, because libical keeps the position of such a
    // walk inside the component itself.
    std::vector<icalcomponent*> inner;
    for (icalcomponent* k = L().icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k != nullptr;
         k = L().icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
      inner.push_back(k);
    for (icalcomponent* k : inner) takeAll(k);
  }
};

TimeZones::TimeZones() : own_(std::make_unique<Owned>()) {}

TimeZones::~TimeZones() {
  if (!libicalProblem().empty()) return;
  for (icaltimezone* z : own_->zones) L().icaltimezone_free(z, 1);
}

void TimeZones::addFrom(const icalcomponent* calendar) {
  if (calendar == nullptr || !libicalProblem().empty()) return;
  std::lock_guard lock(mutex_);
  own_->takeAll(const_cast<icalcomponent*>(calendar));
  // Earlier answers, nullptr among them, may be wrong now that the calendar names more zones.
  found_.clear();
}

void TimeZones::addText(std::string_view vtimezoneText) {
  Component c = parseCalendar(vtimezoneText);
  if (!c) return;
  // A bare VTIMEZONE is handed over without a copy, and take() frees it if it fails. The lock
  // stays inside this branch because addFrom locks the same non-recursive mutex.
  if (L().icalcomponent_isa(c.get()) == ICAL_VTIMEZONE_COMPONENT) {
    std::lock_guard lock(mutex_);
    own_->take(c.release());
    found_.clear();
    return;
  }
  addFrom(c.get());
}

const icaltimezone* TimeZones::find(std::string_view tzid) const {
  if (tzid.empty() || !libicalProblem().empty()) return nullptr;
  std::lock_guard lock(mutex_);
  if (auto it = found_.find(tzid); it != found_.end()) return it->second;
  const icaltimezone* z = nullptr;
  if (auto it = own_->byId.find(tzid); it != own_->byId.end()) z = it->second;
  std::string id(tzid);
  if (z == nullptr && id.starts_with("/")) z = L().icaltimezone_get_builtin_timezone_from_tzid(id.c_str());
  // "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin", "/mozilla.org/20050126_1/Europe/Berlin":
  // the zone's name is the longest tail after a '/' that the database knows.
  for (std::size_t from = 0; z == nullptr && from < id.size(); from = id.find('/', from) + 1) {
    // For "/mozilla.org/20050126_1/Europe/Berlin" the tails start at 0, 1, 13 and 24; the last is
    // "Europe/Berlin".
    z = L().icaltimezone_get_builtin_timezone(id.c_str() + from);
    // Without this stop, npos + 1 would wrap to 0 and the search would begin again.
    if (id.find('/', from) == std::string::npos) break;
  }
  // A failed search is kept too, so an unknown TZID is searched for once.
  found_.emplace(std::move(id), z);
  return z;
}

Moment TimeZones::moment(const WallTime& w, const icaltimezone* zone, bool utc) const {
  Moment m;
  m.isDate = w.isDate;
  const std::int64_t written = wallSeconds(w);
  m.written = written;
  if (w.isDate || (zone == nullptr && !utc)) {
    m.utc = m.local = written;
    return m;
  }
  m.floating = false;
  // `utc` wins over a zone given with it.
  if (utc) {
    m.utc = written;
  } else {
    icaltimetype t;
    std::memset(&t, 0, sizeof t);
    t.year = w.year;
    t.month = w.month;
    t.day = w.day;
    t.hour = w.hour;
    t.minute = w.minute;
    t.second = w.second;
    int daylight = 0;
    std::lock_guard lock(mutex_);
    // The offset is seconds east of UTC, hence subtracted: 12:00 at +3600 is 11:00 UTC.
    m.utc = written - L().icaltimezone_get_utc_offset(const_cast<icaltimezone*>(zone), &t, &daylight);
  }
  m.local = userWall(m.utc);
  return m;
}

}  // namespace daylo::ical
