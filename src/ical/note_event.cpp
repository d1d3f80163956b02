// Compiled for speed (-O2): every item of an imported calendar is read through here.
#include "ical/note_event.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/cp437.h"
#include "core/notes.h"
#include "core/utf8.h"
#include "ical/libical.h"

namespace daylo::ical {

namespace {

using namespace std::chrono;

// The table's pointers start out null, so a call through this needs a loaded library. parseText
// asks libicalMissing() before its first call; the other functions here work on components that
// came out of a parse.
const lib::Api& L() { return lib::api(); }
bool libicalMissing() { return !lib::api().problem.empty(); }

constexpr std::size_t kFoldOctets = 75;  // a content line's octets before its CR LF

// Put after a trailing blank of a SUMMARY or DESCRIPTION before libical reads it,
// which cuts blanks at the end of a line, and taken away again when the text is read
// or written: U+FDD0, a noncharacter, which no text for interchange holds.
constexpr std::string_view kBlankKeeper = "\xEF\xB7\x90";

bool yearlyFlag(char f) { return f == core::kYearlyShown || f == core::kYearlyHidden; }
bool shownFlag(char f) { return f == core::kOnceShown || f == core::kYearlyShown; }
// Inverse of yearlyFlag and shownFlag: the four flag characters are the four combinations of
// yearly or once with shown or hidden.
char flagOf(bool yearly, bool shown) {
  if (yearly) return shown ? core::kYearlyShown : core::kYearlyHidden;
  return shown ? core::kOnceShown : core::kOnceHidden;
}

// "YYYYMMDD" of a day.
std::string dateText(core::Serial day) {
  year_month_day d{core::toSysDays(day)};
  char buf[16];
  // The month and day are padded to two digits, so 5 March 2001 gives 20010305, the eight digits a
  // DATE value must have.
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return buf;
}

// The TEXT value of RFC 5545: backslash, semicolon and comma escaped, a line break
// (CR LF, or a lone CR or LF) as "\n".
void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ';': out += "\\;"; break;
      case ',': out += "\\,"; break;
      case '\r':
        // Steps over the LF of a CR LF pair, so that the pair gives one escaped break and not two.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "\\n";
        break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
}

// Appends one content line, folded: at most 75 octets a line, a continuation line
// beginning with a blank; a break never falls inside a UTF-8 sequence.
void appendFolded(std::string& out, std::string_view line) {
  std::size_t room = kFoldOctets;
  // While this holds, line[room] exists, so the test of the octet after the cut below stays inside
  // the line. A line of 80 ASCII octets comes out as 75, then a blank and the last 5.
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    // Without this a run of continuation octets would cut nothing off, and the loop would not end.
    if (cut == 0) cut = room;  // not UTF-8 at all: octets are all a line can hold
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    // The blank that begins a continuation line counts towards its 75 octets, which leaves 74 for
    // the text.
    room = kFoldOctets - 1;
  }
  out.append(line);
  out += "\r\n";
}

// Folds the name, parameters, colon and value as one line, since the limit holds for all of them
// together. The value is written as given; a TEXT value has to come through appendTextProperty,
// which escapes it first.
void appendProperty(std::string& out, std::string_view nameAndParams, std::string_view value) {
  std::string line(nameAndParams);
  line += ':';
  line += value;
  appendFolded(out, line);
}

void appendTextProperty(std::string& out, std::string_view name, std::string_view text) {
  std::string value;
  appendEscaped(value, text);
  appendProperty(out, name, value);
}

// What SUMMARY says of a text: its first line that holds more than blanks, or the
// whole text when none does (an empty SUMMARY is no SUMMARY to a reader).
std::string_view summaryOf(std::string_view text) {
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = std::min(text.find_first_of("\r\n", from), text.size());
    std::string_view line = text.substr(from, end - from);
    if (line.find_first_not_of(" \t") != std::string_view::npos) return line;
    from = end + 1;
  }
  return text;
}

// A text's first line (the whole text when it is one line).
std::string_view firstLine(std::string_view text) {
  // A text without a line break gives npos from both searches, and substr then returns the whole
  // of it.
  return text.substr(0, std::min(text.find('\r'), text.find('\n')));
}

// The lines after the first one, or nothing when the text is one line.
std::optional<std::string_view> laterLines(std::string_view text) {
  std::size_t end = std::min(text.find('\r'), text.find('\n'));
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return text.substr(next);
}

// Whether a DESCRIPTION repeats its SUMMARY as its first line (or whole): the
// form in which both held the whole text, read as the DESCRIPTION alone.
bool repeatsSummary(std::string_view description, std::string_view summary) {
  if (!description.starts_with(summary)) return false;
  return description.size() == summary.size() || description[summary.size()] == '\r' ||
         description[summary.size()] == '\n';
}

// The DESCRIPTION of a note's text: the lines after the first, none for one line.
// Where the SUMMARY is not the first line (that one holds only blanks), or the
// lines after it would read as a repeated SUMMARY, the whole text, which reads
// back the same.
std::optional<std::string_view> descriptionOf(std::string_view text) {
  std::string_view first = firstLine(text);
  if (summaryOf(text) != first) return text;
  std::optional<std::string_view> rest = laterLines(text);
  if (!rest) return std::nullopt;
  if (repeatsSummary(*rest, first) || summaryOf(*rest) == first) return text;
  return rest;
}

// Case-blind equality with a name or keyword written in capitals.
bool isUpper(std::string_view s, std::string_view upper) {
  if (s.size() != upper.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (asciiUpper(s[i]) != upper[i]) return false;
  return true;
}
bool isUpper(const char* s, std::string_view upper) { return s != nullptr && isUpper(std::string_view(s), upper); }

bool isDisplayProperty(icalproperty* p) {
  return L().icalproperty_isa(p) == ICAL_X_PROPERTY && isUpper(L().icalproperty_get_x_name(p), "X-DAYLO-DISPLAY");
}

}  // namespace

// Line breaks of an imported text as the notepad writes them, CR LF.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR LF pair is taken as one break; a lone CR or a lone LF becomes CR LF too, so the
      // result can be longer than the input.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// True when `bytes` are valid UTF-8 and `keep` holds for each of their characters.
template <typename Keep>
bool everyCharacter(std::string_view bytes, Keep keep) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = static_cast<unsigned char>(bytes[i]);
    int n = 1;
    if (cp >= 0x80 && (n = core::decodeUtf8(bytes.substr(i), cp)) <= 0) return false;
    if (!keep(cp)) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

// ---- reading dates ----

using DateTime = WallTime;

// The month must be 1 to 12 already; readTime tests that before it asks. February gives 28 for
// 2001 and 29 for 2000.
int daysIn(int year, int month) {
  return static_cast<int>(static_cast<unsigned>(
      year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{static_cast<unsigned>(month)}}}.day()));
}

// The date (and time) of a DTSTART, DTEND, DUE, RDATE, EXDATE or RECURRENCE-ID
// value, checked: libical takes 20010230. Empty `why` when it is a real date.
DateTime readTime(icaltimetype t, std::string& why) {
  DateTime d;
  if (L().icaltime_is_null_time(t) || t.year <= 0 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > daysIn(t.year, t.month)) {
    why = "not a valid date";
    return d;
  }
  if (!t.is_date && (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)) {
    why = "not a valid time";
    return d;
  }
  d.year = t.year;
  d.month = t.month;
  d.day = t.day;
  d.isDate = t.is_date != 0;
  d.hour = d.isDate ? 0 : t.hour;
  d.minute = d.isDate ? 0 : t.minute;
  d.second = d.isDate ? 0 : std::min(t.second, 59);
  return d;
}

std::optional<core::Serial> serialOf(int y, int m, int d) {
  // The year is tested before the conversion, so a serial is made for years of the note calendar
  // alone. The month and day have to be valid already, which readTime checks.
  if (y < core::kFirstYear || y > core::kLastYear) return std::nullopt;
  return core::fromSysDays(sys_days{year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                                   std::chrono::day{static_cast<unsigned>(d)}}});
}

// A zeroed time of the date (and time): never icaltime_null_date(), whose hour,
// minute and second of -1 make the recurrence iterator start a day early.
icaltimetype icalTimeOf(const DateTime& d) {
  icaltimetype t;
  std::memset(&t, 0, sizeof t);
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  t.is_date = d.isDate ? 1 : 0;
  t.hour = d.hour;
  t.minute = d.minute;
  t.second = d.second;
  return t;
}

// The zone a time property is written in: its TZID's, UTC, or, for a time without
// a zone and one whose TZID no zone answers to, `otherwise`.
struct Placing {
  const icaltimezone* zone = nullptr;
  bool utc = false;
};
Placing placingOf(icalproperty* p, icaltimetype t, const TimeZones& zones, Placing otherwise) {
  if (t.is_date) return {};
  if (L().icaltime_is_utc(t)) return {nullptr, true};
  if (icalparameter* tz = L().icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
    const char* id = L().icalparameter_get_tzid(tz);
    if (id != nullptr)
      if (const icaltimezone* z = zones.find(id)) return {z, false};
  }
  return otherwise;
}

// A zone table of the system's zones alone, for items read without their calendar's.
const TimeZones& systemZones() {
  static const TimeZones zones;
  return zones;
}

// "9:30": the user's time of a timed occurrence.
std::string timeLabel(const Moment& m) {
  WallTime w = m.wall();
  return std::to_string(w.hour) + ":" + (w.minute < 10 ? "0" : "") + std::to_string(w.minute);
}

// The moment of an item's DTSTART (of its DUE for `due`).
std::optional<Moment> startMoment(icalcomponent* item, const TimeZones& zones, bool due = false) {
  icalproperty* p = L().icalcomponent_get_first_property(item, due ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY);
  if (p == nullptr) return std::nullopt;
  icalvalue* v = L().icalproperty_get_value(p);
  if (v == nullptr) return std::nullopt;
  icaltimetype t = L().icalvalue_get_datetime(v);
  std::string why;
  DateTime d = readTime(t, why);
  if (!why.empty()) return std::nullopt;
  Placing at = placingOf(p, t, zones, {});
  return zones.moment(d, at.zone, at.utc);
}

// libical ends its BY arrays with ICAL_RECURRENCE_ARRAY_MAX, so a first entry of that value means
// the part was not given. For a start in March, BYMONTH=3 passes and BYMONTH=3,9 does not.
bool onlyStartOf(const short* by, int value) {
  if (by[0] == ICAL_RECURRENCE_ARRAY_MAX) return true;
  return by[0] == value && by[1] == ICAL_RECURRENCE_ARRAY_MAX;
}
bool emptyBy(const short* by) { return by[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// FREQ=YEARLY with nothing else, or only the BYMONTH and BYMONTHDAY of its start.
bool plainYearly(const icalrecurrencetype& r, const DateTime& start) {
  // The yearly flag is a single character with no room for an interval, a count or an end, so a
  // rule with one of these must fail here. FREQ=YEARLY;COUNT=5 has a count of 5 and is therefore
  // followed date by date in notesOf.
  return r.freq == ICAL_YEARLY_RECURRENCE && r.interval <= 1 && r.count == 0 && L().icaltime_is_null_time(r.until) &&
         emptyBy(r.by_second) && emptyBy(r.by_minute) && emptyBy(r.by_hour) && emptyBy(r.by_day) &&
         emptyBy(r.by_year_day) && emptyBy(r.by_week_no) && emptyBy(r.by_set_pos) &&
         onlyStartOf(r.by_month, start.month) && onlyStartOf(r.by_month_day, start.day);
}

std::string textOf(icalproperty* p) {
  if (p == nullptr) return {};
  icalvalue* v = L().icalproperty_get_value(p);
  if (v == nullptr || L().icalvalue_isa(v) != ICAL_TEXT_VALUE) return {};
  const char* s = L().icalvalue_get_text(v);
  std::string text = s != nullptr ? s : "";
  if (text.ends_with(kBlankKeeper)) text.resize(text.size() - kBlankKeeper.size());
  return text;
}

// The names of the properties libical could not read, from its X-LIC-ERROR texts
// ("DTSTART: Invalid value...", "Parse error in property name: ..."): the first one
// that names a property the notes are made from, or nothing.
std::optional<std::string> errorInReadProperty(const std::vector<icalproperty*>& errors) {
  static constexpr std::array<std::string_view, 10> kRead = {
      "DTSTART", "DTEND", "DURATION", "DUE", "RRULE", "RDATE", "EXDATE", "SUMMARY", "DESCRIPTION", "X-DAYLO-DISPLAY"};
  for (icalproperty* p : errors) {
    const char* s = L().icalproperty_get_xlicerror(p);
    std::string text = s != nullptr ? s : "";
    std::string upper = text;
    for (char& c : upper) c = asciiUpper(c);
    for (std::string_view name : kRead)
      if (upper.find(name) != std::string::npos) return text;
  }
  return std::nullopt;
}

// A property's value as text (libical's own copy, not one of its ring of buffers).
std::string valueText(icalproperty* p) {
  char* v = L().icalproperty_get_value_as_string_r(p);
  std::string text = v != nullptr ? v : "";
  // The _r functions hand over memory that the caller must free; free accepts the null of a failed
  // call.
  std::free(v);
  return text;
}

// The properties of an item that its notes are made from, found in one walk.
struct ItemProperties {
  // These pointers are borrowed from the component and are valid only while it lives and keeps the
  // property. A null pointer means that the item has no such property.
  icalproperty *dtstart = nullptr, *due = nullptr, *dtend = nullptr, *duration = nullptr;
  icalproperty *summary = nullptr, *description = nullptr, *rrule = nullptr, *uid = nullptr;
  icalproperty* recurrenceId = nullptr;  // this component replaces one occurrence of its UID's rule
  std::vector<icalproperty*> rdates, exdates, errors;
  bool hidden = false;  // X-DAYLO-DISPLAY:FALSE
};

ItemProperties propertiesOf(icalcomponent* item) {
  ItemProperties ps;
  // Of a property that occurs twice the first one counts; RDATE, EXDATE and the error lines may
  // repeat and are collected instead.
  auto first = [](icalproperty*& slot, icalproperty* p) {
    if (slot == nullptr) slot = p;
  };
  // The walk covers the item's own properties and not those of components inside it, so the
  // DESCRIPTION of an alarm is not taken for the event's. libical keeps the position of the walk
  // in the component, so nothing in the loop may start another walk over the same item.
  for (icalproperty* p = L().icalcomponent_get_first_property(item, ICAL_ANY_PROPERTY); p != nullptr;
       p = L().icalcomponent_get_next_property(item, ICAL_ANY_PROPERTY)) {
    switch (L().icalproperty_isa(p)) {
      case ICAL_DTSTART_PROPERTY: first(ps.dtstart, p); break;
      case ICAL_DUE_PROPERTY: first(ps.due, p); break;
      case ICAL_DTEND_PROPERTY: first(ps.dtend, p); break;
      case ICAL_DURATION_PROPERTY: first(ps.duration, p); break;
      case ICAL_SUMMARY_PROPERTY: first(ps.summary, p); break;
      case ICAL_DESCRIPTION_PROPERTY: first(ps.description, p); break;
      case ICAL_RRULE_PROPERTY: first(ps.rrule, p); break;
      case ICAL_UID_PROPERTY: first(ps.uid, p); break;
      case ICAL_RECURRENCEID_PROPERTY: first(ps.recurrenceId, p); break;
      case ICAL_RDATE_PROPERTY: ps.rdates.push_back(p); break;
      case ICAL_EXDATE_PROPERTY: ps.exdates.push_back(p); break;
      case ICAL_XLICERROR_PROPERTY: ps.errors.push_back(p); break;
      case ICAL_X_PROPERTY:
        if (isDisplayProperty(p)) {
          // FALSE in any case hides the note; another value leaves it shown, like a missing
          // property.
          if (isUpper(valueText(p), "FALSE")) ps.hidden = true;
        }
        break;
      default: break;
    }
  }
  return ps;
}

const char* kindName(icalcomponent_kind k) {
  switch (k) {
    case ICAL_VTODO_COMPONENT: return "VTODO";
    case ICAL_VJOURNAL_COMPONENT: return "VJOURNAL";
    default: return "VEVENT";
  }
}

}  // namespace

// ---- the note ----

std::string libicalProblem() { return lib::api().problem; }

bool Note::yearly() const { return yearlyFlag(flag); }
bool Note::shown() const { return shownFlag(flag); }
// Key of the day, one flag character, then the text: the layout that noteOfRecord takes apart
// again.
std::string Note::record() const { return core::dayKey(day) + flag + core::withoutRecordEnd(text); }

std::optional<Note> noteOfRecord(std::string_view record) {
  // A record needs at least one character of text after the key and the flag; a shorter one gives
  // no note.
  if (record.size() <= core::kKeyLength + 1) return std::nullopt;
  core::Serial s = core::keySerial(record);
  if (!core::inRange(s)) return std::nullopt;
  char f = record[core::kKeyLength];
  // An unknown flag character does not lose the note: it is read as a hidden note of a single day.
  if (f != core::kOnceShown && f != core::kOnceHidden && f != core::kYearlyShown && f != core::kYearlyHidden)
    f = core::kOnceHidden;
  return Note{s, f, std::string(record.substr(core::kKeyLength + 1))};
}

// The first note of 1 January 2001 gets daylo-20010101 and the second daylo-20010101-2.
std::string noteUid(core::Serial day, int ordinal) {
  std::string uid = "daylo-" + dateText(day);
  if (ordinal > 1) uid += "-" + std::to_string(ordinal);
  return uid;
}

// Counts the notes of each day from 1. The UID thus depends on the order in which a day's notes
// are asked for, and the same order is needed to get the same UIDs again.
std::string UidSequence::next(core::Serial day) { return noteUid(day, ++seen_[day]); }

// ---- writing ----

std::string stampOf(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  // The trailing Z marks UTC, which is why the time is split with gmtime_r and not as local time.
  // Zero gives 19700101T000000Z.
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string displayText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t cp = 0;
    int n = core::decodeUtf8(bytes, cp);
    // A valid UTF-8 sequence is copied whole unless it is a control character other than tab, CR
    // and LF.
    if (n > 0 && (cp >= 0x20 || cp == '\t' || cp == '\r' || cp == '\n') && cp != 0x7F) {
      out.append(bytes.substr(0, static_cast<std::size_t>(n)));
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // A single octet is replaced by its code page 437 glyph and decoding starts afresh at the next
    // one. Old notes in that code page and UTF-8 text can thus stand in the same note, and control
    // octets do not reach the calendar file.
    out += core::encodeUtf8(core::cp437Glyph(static_cast<std::uint8_t>(bytes[0])));
    bytes.remove_prefix(1);
  }
  return out;
}

bool shownAsIs(std::string_view bytes) {
  return everyCharacter(bytes,
                        [](char32_t cp) { return (cp >= 0x20 && cp != 0x7F) || cp == '\t' || cp == '\r' || cp == '\n'; });
}

std::string eventText(const Note& note, std::string_view uid, std::string_view stamp) {
  std::string shown = displayText(note.text);
  std::string out;
  out.reserve(shown.size() * 2 + 256);
  out += "BEGIN:VEVENT\r\n";
  appendProperty(out, "UID", uid);
  appendProperty(out, "DTSTAMP", stamp);
  appendProperty(out, "DTSTART;VALUE=DATE", dateText(note.day));
  appendProperty(out, "DTEND;VALUE=DATE", dateText(note.day + 1));
  if (note.yearly()) out += "RRULE:FREQ=YEARLY\r\n";
  // SUMMARY the first line (the first that holds more than blanks), DESCRIPTION
  // the lines after it (see descriptionOf).
  appendTextProperty(out, "SUMMARY", summaryOf(shown));
  if (std::optional<std::string_view> d = descriptionOf(shown)) appendTextProperty(out, "DESCRIPTION", *d);
  out += "TRANSP:TRANSPARENT\r\n";
  if (!note.shown()) out += "X-DAYLO-DISPLAY:FALSE\r\n";
  out += "END:VEVENT\r\n";
  return out;
}

// The events are inserted as they are, so they must be complete, folded components that end in CR
// LF, as eventText and componentText give them.
std::string calendarText(std::string_view eventsText) {
  std::string out;
  out.reserve(eventsText.size() + 128);
  out += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  appendProperty(out, "PRODID", kProductId);
  out += "CALSCALE:GREGORIAN\r\n";
  out += eventsText;
  out += "END:VCALENDAR\r\n";
  return out;
}

void ComponentFree::operator()(icalcomponent* c) const {
  if (c != nullptr) L().icalcomponent_free(c);
}

// Builds the event by parsing the output of eventText, so the properties of a note are laid down
// in one place. Null when libical is not loaded or the text does not parse to an event.
Component eventOf(const Note& note, std::string_view uid, std::string_view stamp) {
  Component cal = parseCalendar(eventText(note, uid, stamp));
  if (!cal) return nullptr;
  if (L().icalcomponent_isa(cal.get()) == ICAL_VEVENT_COMPONENT) return cal;
  icalcomponent* ev = L().icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT);
  if (ev == nullptr) return nullptr;
  // Freeing a calendar frees its children too, so the event is detached before `cal` goes out of
  // scope.
  L().icalcomponent_remove_component(cal.get(), ev);
  return Component(ev);
}

void updateEvent(icalcomponent* event, const Note& note, std::string_view stamp) {
  // A timed event that stays on its day keeps its start, end and time: the text then
  // goes back without the start time that the import put in front of it.
  std::string text = note.text;
  bool keepTimes = false;
  TimeZones zones;
  for (icalcomponent* c = event; c != nullptr; c = L().icalcomponent_get_parent(c))
    if (L().icalcomponent_get_parent(c) == nullptr) zones.addFrom(c);
  if (std::optional<Moment> start = startMoment(event, zones); start && !start->isDate) {
    WallTime w = start->wall();
    if (serialOf(w.year, w.month, w.day) == note.day) {
      keepTimes = true;
      std::string prefix = timeLabel(*start);
      if (text.starts_with(prefix + " ")) text.erase(0, prefix.size() + 1);
      else if (text == prefix) text.clear();
    }
  }
  Note written = note;
  written.text = text;
  Component fresh = eventOf(written, "x", stamp);
  if (!fresh) return;

  auto replaced = [&](icalproperty* p) {
    switch (L().icalproperty_isa(p)) {
      case ICAL_DTSTART_PROPERTY:
      case ICAL_DTEND_PROPERTY:
      case ICAL_DURATION_PROPERTY:
        return !keepTimes;
      case ICAL_RRULE_PROPERTY:
      case ICAL_RDATE_PROPERTY:
      case ICAL_EXDATE_PROPERTY:
      case ICAL_SUMMARY_PROPERTY:
      case ICAL_DESCRIPTION_PROPERTY:
      case ICAL_DTSTAMP_PROPERTY:
      case ICAL_XLICERROR_PROPERTY:
        return true;
      default:
        return isDisplayProperty(p);
    }
  };
  std::vector<icalproperty*> old;
  for (icalproperty* p = L().icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY); p != nullptr;
       p = L().icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY))
    if (replaced(p)) old.push_back(p);
  for (icalproperty* p : old) {
    L().icalcomponent_remove_property(event, p);
    L().icalproperty_free(p);
  }
  std::vector<icalproperty*> moved;
  for (icalproperty* p = L().icalcomponent_get_first_property(fresh.get(), ICAL_ANY_PROPERTY); p != nullptr;
       p = L().icalcomponent_get_next_property(fresh.get(), ICAL_ANY_PROPERTY)) {
    icalproperty_kind k = L().icalproperty_isa(p);
    if (k == ICAL_UID_PROPERTY || k == ICAL_TRANSP_PROPERTY) continue;  // the event's own stay
    if (keepTimes && (k == ICAL_DTSTART_PROPERTY || k == ICAL_DTEND_PROPERTY)) continue;
    moved.push_back(p);
  }
  for (icalproperty* p : moved) {
    L().icalcomponent_remove_property(fresh.get(), p);
    L().icalcomponent_add_property(event, p);
  }
}

std::string componentText(const icalcomponent* c) {
  if (c == nullptr) return {};
  char* raw = L().icalcomponent_as_ical_string_r(const_cast<icalcomponent*>(c));
  if (raw == nullptr) return {};
  std::string_view all(raw);
  std::string out;
  out.reserve(all.size() + all.size() / 32);
  // libical's lines, unfolded, then folded again here (libical folds by octets).
  std::string line;
  auto flush = [&] {
    if (line.empty()) return;
    for (std::size_t k = line.find(kBlankKeeper); k != std::string::npos; k = line.find(kBlankKeeper, k))
      line.erase(k, kBlankKeeper.size());
    if (!(line.size() >= 11 && isUpper(std::string_view(line).substr(0, 11), "X-LIC-ERROR") &&
          (line.size() == 11 || line[11] == ':' || line[11] == ';')))
      appendFolded(out, line);
    line.clear();
  };
  std::size_t i = 0;
  while (i < all.size()) {
    std::size_t end = all.find('\n', i);
    if (end == std::string_view::npos) end = all.size();
    std::string_view piece = all.substr(i, end - i);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (!piece.empty() && (piece[0] == ' ' || piece[0] == '\t')) {
      line.append(piece.substr(1));
    } else {
      flush();
      line.assign(piece);
    }
    i = end + 1;
  }
  flush();
  std::free(raw);
  return out;
}

// ---- reading ----

namespace {

// Calls `take(line, number)` for each content line of `text`, unfolded, with the
// number of its first physical line (1-based), and `begin` and `next`, the offsets of
// its first octet and of the line after it. Lines end in CR LF, LF or a lone CR; a
// line beginning with a blank or a tab continues the one before. Linear in the
// length of the text, however long a line is.
template <typename Take>
void forEachContentLine(std::string_view text, Take take) {
  std::string joined;
  auto endOf = [&](std::size_t from, std::size_t& next) {
    std::size_t e = text.find_first_of("\r\n", from);
    if (e == std::string_view::npos) {
      next = text.size();
      return text.size();
    }
    next = e + 1 + (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 1 : 0);
    return e;
  };
  auto continues = [&](std::size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); };
  int number = 1;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = 0;
    std::size_t end = endOf(i, next);
    const int first = number++;
    if (!continues(next)) {
      take(text.substr(i, end - i), first, i, next);
    } else {
      joined.assign(text.substr(i, end - i));
      while (continues(next)) {
        std::size_t after = 0;
        std::size_t e = endOf(next, after);
        joined.append(text.substr(next + 1, e - next - 1));
        next = after;
        ++number;
      }
      take(std::string_view(joined), first, i, next);
    }
    i = next;
  }
}

bool validUtf8(std::string_view s) {
  return everyCharacter(s, [](char32_t) { return true; });
}

// Windows-1252 (Latin-1 with the printable characters of 0x80-0x9F) as UTF-8; its
// five unassigned bytes become the C1 controls of their numbers.
std::string fromWindows1252(std::string_view s) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) out += c;
    else out += core::encodeUtf8(b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

// The text as libical is given it (see parseCalendar). `lean` also leaves out every
// property that notesOf and itemName never read (DTSTAMP, TRANSP, LOCATION...): the
// import of a large calendar spends most of its time in libical's reading of
// properties.
std::string prepared(std::string_view text, bool lean, unsigned& leniencies) {
  static constexpr std::array<std::string_view, 6> kDateProperties = {"DTSTART", "DTEND", "DUE",
                                                                      "RDATE",   "EXDATE", "RECURRENCE-ID"};
  static constexpr std::array<std::string_view, 15> kRead = {
      "BEGIN", "END", "UID", "DTSTART", "DTEND", "DURATION", "DUE", "RRULE", "RDATE", "EXDATE",
      "RECURRENCE-ID", "SUMMARY", "DESCRIPTION", "X-DAYLO-DISPLAY", "X-LIC-ERROR"};
  auto among = [&](std::string_view name, auto& list) {
    for (std::string_view n : list)
      if (isUpper(name, n)) return true;
    return false;
  };
  // Each line that is not UTF-8 is read as Windows-1252: the others of a file that
  // one pasted text spoilt stay as they are.
  const bool allUtf8 = validUtf8(text);
  std::string converted;
  std::string out;
  out.reserve(text.size() + 64);
  forEachContentLine(text, [&](std::string_view l, int, std::size_t, std::size_t) {
    if (l.empty()) return;
    if (!allUtf8 && !validUtf8(l)) {
      converted = fromWindows1252(l);
      l = converted;
      leniencies |= kNotUtf8;
    }
    std::size_t nameEnd = std::min(l.find_first_of(";:"), l.size());
    std::string_view name = l.substr(0, nameEnd);
    std::size_t colon = std::string_view::npos;  // the first one outside a quoted parameter value
    bool quoted = false;
    for (std::size_t k = nameEnd; k < l.size(); ++k) {
      if (l[k] == '"') quoted = !quoted;
      else if (l[k] == ':' && !quoted) {
        colon = k;
        break;
      }
    }
    if (lean && !among(name, kRead)) return;
    if (colon == std::string_view::npos) {  // libical names it as an error
      out.append(l);
      out += "\r\n";
      return;
    }
    std::string_view value = l.substr(colon + 1);
    const bool text = isUpper(name, "SUMMARY") || isUpper(name, "DESCRIPTION");
    if (!isUpper(name, "BEGIN") && !isUpper(name, "END") &&
        (value.empty() || (!text && value.find_first_not_of(" \t") == std::string_view::npos))) {
      if (isUpper(name, "RRULE")) leniencies |= kEmptyRule;
      return;  // no value: as if the property were not there
    }
    if (text && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t')) {
      // libical drops the blanks a value begins and ends with, which are the text's
      // own (a note's leading tab): those in front reach it escaped, as it reads
      // them back; those at the end are kept by a mark taken off after it.
      out.append(l.substr(0, colon + 1));
      std::size_t lead = 0;
      for (; lead < value.size() && (value[lead] == ' ' || value[lead] == '\t'); ++lead)
        out += value[lead] == ' ' ? "\\ " : "\\t";
      out.append(value.substr(lead));
      if (value.back() == ' ' || value.back() == '\t') out += kBlankKeeper;
      out += "\r\n";
      return;
    }
    if (among(name, kDateProperties)) {
      bool dateValue = false;
      std::string_view head = l.substr(nameEnd, colon - nameEnd);
      for (std::size_t p = head.find(';'); p != std::string_view::npos; p = head.find(';', p + 1)) {
        std::string_view param = head.substr(p + 1, std::min(head.find(';', p + 1), head.size()) - p - 1);
        if (isUpper(param, "VALUE=DATE")) dateValue = true;
      }
      if (dateValue && value.find_first_of("Tt") != std::string_view::npos) {
        // "20010101T100000" with VALUE=DATE: the date, each of a list.
        out.append(l.substr(0, colon + 1));
        for (std::size_t from = 0; from <= value.size();) {
          std::size_t comma = std::min(value.find(',', from), value.size());
          std::string_view one = value.substr(from, comma - from);
          if (from > 0) out += ',';
          out.append(one.substr(0, std::min(one.find_first_of("Tt"), one.size())));
          from = comma + 1;
        }
        out += "\r\n";
        leniencies |= kDateWithTime;
        return;
      }
    }
    out.append(l);
    out += "\r\n";
  });
  return out;
}

// libical reads a long line in pieces and looks through all it has of the line
// again for each piece, so that its time grows with the square of the line's
// length (minutes for a SUMMARY of 40 MB on one line); the same line folded is read
// in one pass. Every line longer than this is folded here, which a reader unfolds
// to the same text.
constexpr std::size_t kFoldLongerThan = 4096;

std::string foldedLongLines(std::string text) {
  bool any = false;
  for (std::size_t i = 0, end; i < text.size() && !any; i = end + 1) {
    end = std::min(text.find('\n', i), text.size());
    any = end - i > kFoldLongerThan;
  }
  if (!any) return text;
  std::string out;
  out.reserve(text.size() + text.size() / kFoldLongerThan * 3 + 3);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = std::min(text.find('\n', i), text.size());
    // The line without its CR LF, in pieces, each but the first after CR LF and a blank.
    std::size_t stop = end > i && text[end - 1] == '\r' ? end - 1 : end;
    for (std::size_t at = i; at < stop; at += kFoldLongerThan) {
      if (at > i) out += "\r\n ";
      out.append(text, at, std::min(kFoldLongerThan, stop - at));
    }
    out.append(text, stop, std::min(end + 1, text.size()) - stop);
    i = end + 1;
  }
  return out;
}

Component parseText(std::string_view text, bool lean, unsigned* leniencies) {
  if (libicalMissing()) return nullptr;
  unsigned found = 0;
  std::string copy =
      foldedLongLines(prepared(text.substr(0, std::min(text.size(), text.find('\0'))), lean, found));
  if (leniencies != nullptr) *leniencies |= found;
  icalcomponent* c = L().icalparser_parse_string(copy.c_str());
  L().icalerror_clear_errno();
  return Component(c);
}

bool isItemName(std::string_view kind) {
  return isUpper(kind, "VEVENT") || isUpper(kind, "VTODO") || isUpper(kind, "VJOURNAL");
}

}  // namespace

std::vector<std::string> leniencyPhrases(unsigned set) {
  std::vector<std::string> out;
  if (set & kDateWithTime) out.emplace_back("a DATE value with a time part was read as that date");
  if (set & kEmptyRule) out.emplace_back("an empty RRULE was read as no rule");
  if (set & kBefore1753) out.emplace_back("a series that began before 1753 gave its dates from 1753 on");
  if (set & kNotUtf8) out.emplace_back("text that is not UTF-8 was read as Windows-1252");
  return out;
}

Component parseCalendar(std::string_view text, unsigned* leniencies) { return parseText(text, false, leniencies); }

CalendarParts calendarParts(std::string_view calendar) {
  CalendarParts out;
  int depth = 0, startLine = 0;
  bool zone = false;
  std::size_t start = 0;
  forEachContentLine(calendar, [&](std::string_view l, int number, std::size_t begin, std::size_t next) {
    if (depth == 0) {
      if (l.size() > 6 && isUpper(l.substr(0, 6), "BEGIN:")) {
        std::string_view kind = l.substr(6);
        zone = isUpper(kind, "VTIMEZONE");
        if (zone || isItemName(kind)) {
          depth = 1;
          start = begin;
          startLine = number;
        }
      }
    } else if (l.size() > 6 && isUpper(l.substr(0, 6), "BEGIN:")) {
      ++depth;
    } else if (l.size() > 4 && isUpper(l.substr(0, 4), "END:") && --depth == 0) {
      (zone ? out.zones : out.items).push_back({calendar.substr(start, next - start), startLine});
    }
  });
  if (depth > 0) (zone ? out.zones : out.items).push_back({calendar.substr(start), startLine});  // no END: libical judges it
  return out;
}

std::vector<ItemText> itemTexts(std::string_view calendar) { return calendarParts(calendar).items; }

Component parseItem(std::string_view itemText, unsigned* leniencies) {
  Component c = parseText(itemText, true, leniencies);
  if (!c) return nullptr;
  icalcomponent_kind k = L().icalcomponent_isa(c.get());
  if (k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT || k == ICAL_VJOURNAL_COMPONENT) return c;
  std::vector<icalcomponent*> items = itemsOf(c.get());
  if (items.empty()) return nullptr;
  icalcomponent* parent = L().icalcomponent_get_parent(items[0]);
  if (parent != nullptr) L().icalcomponent_remove_component(parent, items[0]);
  return Component(items[0]);
}

// Gives items in their order in the calendar, as pointers that the calendar still owns. A
// component that is an item itself gives a list of one, and null gives an empty list.
std::vector<icalcomponent*> itemsOf(icalcomponent* calendar) {
  std::vector<icalcomponent*> out;
  if (calendar == nullptr) return out;
  auto isItem = [](icalcomponent_kind k) {
    return k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT || k == ICAL_VJOURNAL_COMPONENT;
  };
  icalcomponent_kind k = L().icalcomponent_isa(calendar);
  if (isItem(k)) {
    out.push_back(calendar);
    return out;
  }
  for (icalcomponent* c = L().icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c != nullptr;
       c = L().icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
    icalcomponent_kind ck = L().icalcomponent_isa(c);
    if (isItem(ck)) {
      out.push_back(c);
    } else if (ck == ICAL_VCALENDAR_COMPONENT || ck == ICAL_XROOT_COMPONENT) {
      // The walk position is kept per component, so the inner call does not disturb this loop.
      std::vector<icalcomponent*> inner = itemsOf(c);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

std::string itemName(icalcomponent* item) {
  const ItemProperties ps = propertiesOf(item);
  // For messages to the user: the UID if there is a filled one, then the quoted summary, then the
  // kind of the item.
  if (ps.uid != nullptr) {
    const char* uid = L().icalproperty_get_uid(ps.uid);
    if (uid != nullptr && *uid != '\0') return std::string("UID ") + uid;
  }
  std::string summary = textOf(ps.summary);
  if (!summary.empty()) return "\"" + summary + "\"";
  return std::string("a ") + kindName(L().icalcomponent_isa(item)) + " without UID or SUMMARY";
}

bool replacesOccurrence(icalcomponent* item) {
  return L().icalcomponent_get_first_property(item, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

namespace {

// The moment a property's value names, placed as placingOf says.
std::optional<Moment> momentOf(icalproperty* p, icaltimetype t, const TimeZones& zones, Placing otherwise) {
  std::string why;
  DateTime d = readTime(t, why);
  if (!why.empty()) return std::nullopt;
  Placing at = placingOf(p, t, zones, otherwise);
  return zones.moment(d, at.zone, at.utc);
}

}  // namespace

void addMovedOccurrence(MovedOccurrences& moved, icalcomponent* item, const TimeZones* zonesGiven) {
  const TimeZones& zones = zonesGiven != nullptr ? *zonesGiven : systemZones();
  const ItemProperties ps = propertiesOf(item);
  if (ps.recurrenceId == nullptr || ps.uid == nullptr) return;
  const char* uid = L().icalproperty_get_uid(ps.uid);
  icalvalue* v = L().icalproperty_get_value(ps.recurrenceId);
  if (uid == nullptr || v == nullptr) return;
  // A RECURRENCE-ID without a zone is in the zone of the component's own start.
  Placing own;
  if (ps.dtstart != nullptr) {
    icaltimetype t = L().icalproperty_get_dtstart(ps.dtstart);
    own = placingOf(ps.dtstart, t, zones, {});
  }
  if (std::optional<Moment> m = momentOf(ps.recurrenceId, L().icalvalue_get_datetime(v), zones, own))
    moved[uid].push_back(*m);
}

MovedOccurrences movedOccurrences(const std::vector<icalcomponent*>& items, const TimeZones* zones) {
  MovedOccurrences out;
  for (icalcomponent* item : items)
    if (replacesOccurrence(item) && !notesOf(item, {}, zones).notes.empty()) addMovedOccurrence(out, item, zones);
  return out;
}

ItemNotes notesOf(icalcomponent* item, const MovedOccurrences& moved, const TimeZones* zonesGiven) {
  const TimeZones& zones = zonesGiven != nullptr ? *zonesGiven : systemZones();
  ItemNotes out;
  const icalcomponent_kind kind = L().icalcomponent_isa(item);
  const ItemProperties ps = propertiesOf(item);
  if (std::optional<std::string> err = errorInReadProperty(ps.errors)) {
    out.skipped = "a property of it cannot be read: " + *err;
    return out;
  }
  // The date: DTSTART, for a to-do its DUE first.
  icalproperty* startProp = kind == ICAL_VTODO_COMPONENT && ps.due != nullptr ? ps.due : ps.dtstart;
  if (startProp == nullptr) {
    out.skipped = kind == ICAL_VTODO_COMPONENT ? "it has neither DUE nor DTSTART" : "it has no DTSTART";
    // A to-do or a journal entry without a date is one RFC 5545 allows: no day to
    // put it on, and no fault. An event must have one.
    out.fault = kind == ICAL_VEVENT_COMPONENT;
    return out;
  }
  const char* startName = L().icalproperty_isa(startProp) == ICAL_DUE_PROPERTY ? "DUE" : "DTSTART";
  icalvalue* startValue = L().icalproperty_get_value(startProp);
  if (startValue == nullptr ||
      (L().icalvalue_isa(startValue) != ICAL_DATE_VALUE && L().icalvalue_isa(startValue) != ICAL_DATETIME_VALUE)) {
    out.skipped = std::string("its ") + startName + " is not a date";
    return out;
  }
  std::string why;
  const icaltimetype startTime = L().icalvalue_get_datetime(startValue);
  DateTime start = readTime(startTime, why);
  if (!why.empty()) {
    out.skipped = std::string("its ") + startName + " " + valueText(startProp) + " is " + why;
    return out;
  }
  const Placing startZone = placingOf(startProp, startTime, zones, {});
  const Moment startAt = zones.moment(start, startZone.zone, startZone.utc);

  // How many days an all-day event covers (DTEND is the day after its last).
  int span = 1;
  if (start.isDate && kind == ICAL_VEVENT_COMPONENT) {
    if (icalproperty* endProp = ps.dtend) {
      std::string endWhy;
      DateTime end = readTime(L().icalproperty_get_dtend(endProp), endWhy);
      if (endWhy.empty() && end.isDate) {
        long days = static_cast<long>((wallSeconds(end) - wallSeconds(start)) / 86400);
        if (days > 1) span = static_cast<int>(std::min<long>(days, kMaxNotesPerItem));
      }
    } else if (icalproperty* durProp = ps.duration) {
      icaldurationtype d = L().icalproperty_get_duration(durProp);
      if (!d.is_neg) {
        long days = static_cast<long>(d.weeks) * 7 + d.days;
        if (days > 1) span = static_cast<int>(std::min<long>(days, kMaxNotesPerItem));
      }
    }
  }

  // The text.
  std::string summary = textOf(ps.summary);
  std::string description = textOf(ps.description);
  std::string text;
  if (description.empty()) text = summary;
  else if (!summary.empty() && !repeatsSummary(description, summary) && summaryOf(withCrLf(description)) != summary)
    text = summary + "\r\n" + description;
  else text = description;
  text = withCrLf(text);
  if (text.empty()) {
    if (!start.isDate) {
      out.skipped = "it has no text (no SUMMARY or DESCRIPTION), and a note of its time alone would say nothing";
      out.fault = false;
      return out;
    }
    text = kNoTitle;
  }
  if (std::vector<char32_t> unkept = core::unkeptCharacters(text); !unkept.empty())
    out.remarks.push_back(core::unkeptCharactersMessage(unkept));
  text = core::withoutRecordEnd(text);
  const std::string prefix = kind == ICAL_VTODO_COMPONENT ? "To do: " : "";

  const bool shown = !ps.hidden;
  // A component that replaces one occurrence gives that one alone: a rule of its own
  // (clients copy their series' rule into it) is no series.
  const bool single = ps.recurrenceId != nullptr;

  // The occurrences: the start alone, every year, or each of another rule.
  std::vector<Moment> occurrences;
  bool yearly = false;
  const std::vector<Moment>* replaced = nullptr;
  if (!single && ps.uid != nullptr && !moved.empty()) {
    const char* uid = L().icalproperty_get_uid(ps.uid);
    if (auto it = moved.find(uid != nullptr ? uid : ""); it != moved.end()) replaced = &it->second;
  }
  const bool startInRange = start.year >= core::kFirstYear;
  if (ps.rrule != nullptr && !single) {
    icalrecurrencetype rule = L().icalproperty_get_rrule(ps.rrule);
    if (rule.freq == ICAL_NO_RECURRENCE) {
      out.skipped = "its RRULE cannot be read";
      return out;
    }
    if (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
        rule.freq == ICAL_HOURLY_RECURRENCE) {
      out.skipped = "its RRULE repeats within a day, and a note is for a whole day";
      return out;
    }
    if (!startInRange) out.leniencies |= kBefore1753;
    if (plainYearly(rule, start) && ps.rdates.empty() && ps.exdates.empty() && replaced == nullptr) {
      yearly = true;
      DateTime first = start;
      while (first.year < core::kFirstYear || first.day > daysIn(first.year, first.month)) {
        first.year = std::max(first.year + 1, core::kFirstYear);
        first.day = start.day;
      }
      occurrences.push_back(first.year == start.year ? startAt : zones.moment(first, startZone.zone, startZone.utc));
    } else {
      // UNTIL is followed here, as an instant when it is one: libical would compare it
      // with the wall time of the start's zone.
      std::optional<Moment> until;
      std::optional<DateTime> untilDate;
      if (!L().icaltime_is_null_time(rule.until)) {
        std::string w;
        DateTime u = readTime(rule.until, w);
        if (w.empty() && (u.isDate || start.isDate)) {
          // A series of dates ends on the date its UNTIL names, also one written
          // with a time ("UNTIL=20240110T235959Z", where RFC 5545 asks for a DATE).
          untilDate = DateTime{u.year, u.month, u.day};
        } else if (w.empty()) {
          // In UTC, as RFC 5545 asks of a zoned start; else in the start's own zone.
          Placing at = L().icaltime_is_utc(rule.until) ? Placing{nullptr, true} : startZone;
          until = zones.moment(u, at.zone, at.utc);
        }
      }
      // The walk ends with the calendar, also for a rule that counts: a count that
      // is never reached must not walk on far past it.
      rule.until = icalTimeOf(DateTime{core::kLastYear + 1, 12, 31, 23, 59, 59, start.isDate});
      icalrecur_iterator* it = L().icalrecur_iterator_new(rule, icalTimeOf(start));
      if (it == nullptr) {
        out.skipped = "its RRULE cannot be followed";
        return out;
      }
      if (!startInRange && rule.count == 0) {
        DateTime from = start;
        from.year = core::kFirstYear - 1;
        from.month = 12;
        from.day = 1;
        L().icalrecur_iterator_set_start(it, icalTimeOf(from));
      }
      const std::size_t enough = static_cast<std::size_t>(kMaxNotesPerItem) + 1 + ps.exdates.size() +
                                 (replaced != nullptr ? replaced->size() : 0);
      for (icaltimetype t = L().icalrecur_iterator_next(it); !L().icaltime_is_null_time(t);
           t = L().icalrecur_iterator_next(it)) {
        std::string w;
        DateTime d = readTime(t, w);
        if (!w.empty() || d.year > core::kLastYear + 1) break;
        if (untilDate && wallSeconds({d.year, d.month, d.day}) > wallSeconds(*untilDate)) break;
        Moment m = zones.moment(d, startZone.zone, startZone.utc);
        if (until && (!m.floating && !until->floating ? m.utc > until->utc : m.local > until->local)) break;
        if (d.year < core::kFirstYear - 1) continue;
        occurrences.push_back(m);
        if (occurrences.size() > enough) break;
      }
      L().icalrecur_iterator_free(it);
      // DTSTART is the first occurrence, also when its rule does not give it.
      if (startInRange &&
          std::none_of(occurrences.begin(), occurrences.end(), [&](const Moment& m) { return m.sameAs(startAt); }))
        occurrences.insert(occurrences.begin(), startAt);
    }
  } else {
    occurrences.push_back(startAt);
  }
  auto inRange = [](const Moment& m) {
    WallTime w = m.wall();
    return w.year >= core::kFirstYear && w.year <= core::kLastYear;
  };
  std::size_t given = 0;  // dates in the calendar's range before any was excluded
  if (!yearly && !single) {
    for (icalproperty* p : ps.rdates) {
      icaldatetimeperiodtype r = L().icalproperty_get_rdate(p);
      icaltimetype t = L().icaltime_is_null_time(r.time) ? r.period.start : r.time;
      std::optional<Moment> m = momentOf(p, t, zones, startZone);
      if (m && std::none_of(occurrences.begin(), occurrences.end(), [&](const Moment& o) { return o.sameAs(*m); }))
        occurrences.push_back(*m);
    }
    given = static_cast<std::size_t>(std::count_if(occurrences.begin(), occurrences.end(), inRange));
    std::vector<Moment> excluded;
    for (icalproperty* p : ps.exdates)
      if (std::optional<Moment> m = momentOf(p, L().icalproperty_get_exdate(p), zones, startZone)) excluded.push_back(*m);
    // The occurrences that components of their own replace are theirs to give.
    if (replaced != nullptr) excluded.insert(excluded.end(), replaced->begin(), replaced->end());
    std::erase_if(occurrences, [&](const Moment& o) {
      return std::any_of(excluded.begin(), excluded.end(), [&](const Moment& x) { return x.sameAs(o); });
    });
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Moment& a, const Moment& b) { return a.local < b.local; });
  }
  // The user's days of them.
  std::vector<std::pair<core::Serial, const Moment*>> days;
  for (const Moment& m : occurrences) {
    WallTime w = m.wall();
    if (std::optional<core::Serial> s = serialOf(w.year, w.month, w.day)) days.emplace_back(*s, &m);
  }
  if (days.empty()) {
    if (given > 0) {
      out.skipped = "every date of its series is excluded (by EXDATE or a moved occurrence)";
      out.fault = false;
    } else if (ps.rrule == nullptr || single) {
      out.skipped = std::string("its ") + startName + " lies outside 1753-2078";
    } else {
      out.skipped = "its rule gives no date inside 1753-2078";
    }
    return out;
  }

  const char flag = flagOf(yearly, shown);
  const std::size_t wanted = days.size() * static_cast<std::size_t>(span);
  for (const auto& [d, m] : days) {
    std::string noteText = prefix + (m->isDate ? text : timeLabel(*m) + " " + text);
    for (int i = 0; i < span && static_cast<int>(out.notes.size()) < kMaxNotesPerItem; ++i) {
      if (d + i > core::kLastSerial) break;
      out.notes.push_back(Note{d + i, flag, noteText});
    }
  }
  if (out.notes.size() == static_cast<std::size_t>(kMaxNotesPerItem) && wanted > out.notes.size())
    out.remarks.push_back("only its first " + std::to_string(out.notes.size()) + " dates were taken");
  return out;
}

}  // namespace daylo::ical
