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

const lib::Api& L() { return lib::api(); }
bool libicalMissing() { return !lib::api().problem.empty(); }

constexpr std::size_t kFoldOctets = 75;  // a content line's octets before its CR LF

bool yearlyFlag(char f) { return f == core::kYearlyShown || f == core::kYearlyHidden; }
bool shownFlag(char f) { return f == core::kOnceShown || f == core::kYearlyShown; }
char flagOf(bool yearly, bool shown) {
  if (yearly) return shown ? core::kYearlyShown : core::kYearlyHidden;
  return shown ? core::kOnceShown : core::kOnceHidden;
}

// "YYYYMMDD" of a day.
std::string dateText(core::Serial day) {
  year_month_day d{core::toSysDays(day)};
  char buf[16];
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
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    if (cut == 0) cut = room;  // not UTF-8 at all: octets are all a line can hold
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = kFoldOctets - 1;
  }
  out.append(line);
  out += "\r\n";
}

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

std::string_view firstLine(std::string_view text) {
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
// Where those would read as a repeated SUMMARY (they begin with the first line
// again) or the first line is empty, the whole text, which reads back the same.
std::optional<std::string_view> descriptionOf(std::string_view text) {
  std::optional<std::string_view> rest = laterLines(text);
  if (!rest) return std::nullopt;
  std::string_view first = firstLine(text);
  if (first.empty() || repeatsSummary(*rest, first)) return text;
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

// Line breaks of an imported text as the notepad writes them, CR LF.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// ---- reading dates ----

struct DateTime {
  int year = 0, month = 0, day = 0;
  bool isDate = true;
  int hour = 0, minute = 0;
};

int daysIn(int year, int month) {
  return static_cast<int>(static_cast<unsigned>(
      year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{static_cast<unsigned>(month)}}}.day()));
}

// The date (and time) of a DTSTART, DTEND, DUE, RDATE or EXDATE property, checked:
// libical takes 20010230 and turns a DATE with a time part into a date-time, so
// both are looked at here. Empty `why` when it is a real date.
DateTime readTime(icaltimetype t, bool dateWanted, std::string& why) {
  DateTime d;
  if (L().icaltime_is_null_time(t) || t.year <= 0 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > daysIn(t.year, t.month)) {
    why = "not a valid date";
    return d;
  }
  if (!t.is_date && (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)) {
    why = "not a valid time";
    return d;
  }
  if (dateWanted && !t.is_date) {
    why = "a DATE value with a time part";
    return d;
  }
  d.year = t.year;
  d.month = t.month;
  d.day = t.day;
  d.isDate = t.is_date != 0;
  d.hour = d.isDate ? 0 : t.hour;
  d.minute = d.isDate ? 0 : t.minute;
  return d;
}

bool valueIsDate(icalproperty* p) {
  icalparameter* v = L().icalproperty_get_first_parameter(p, ICAL_VALUE_PARAMETER);
  return v != nullptr && L().icalparameter_get_value(v) == ICAL_VALUE_DATE;
}

std::optional<core::Serial> serialOf(int y, int m, int d) {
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
  return t;
}

bool onlyStartOf(const short* by, int value) {
  if (by[0] == ICAL_RECURRENCE_ARRAY_MAX) return true;
  return by[0] == value && by[1] == ICAL_RECURRENCE_ARRAY_MAX;
}
bool emptyBy(const short* by) { return by[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// FREQ=YEARLY with nothing else, or only the BYMONTH and BYMONTHDAY of its start.
bool plainYearly(const icalrecurrencetype& r, const DateTime& start) {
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
  return s != nullptr ? s : "";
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
  std::free(v);
  return text;
}

// The properties of an item that its notes are made from, found in one walk.
struct ItemProperties {
  icalproperty *dtstart = nullptr, *due = nullptr, *dtend = nullptr, *duration = nullptr;
  icalproperty *summary = nullptr, *description = nullptr, *rrule = nullptr, *uid = nullptr;
  icalproperty* recurrenceId = nullptr;  // this component replaces one occurrence of its UID's rule
  std::vector<icalproperty*> rdates, exdates, errors;
  bool hidden = false;  // X-DAYLO-DISPLAY:FALSE
};

ItemProperties propertiesOf(icalcomponent* item) {
  ItemProperties ps;
  auto first = [](icalproperty*& slot, icalproperty* p) {
    if (slot == nullptr) slot = p;
  };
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
std::string Note::record() const { return core::dayKey(day) + flag + core::withoutRecordEnd(text); }

std::optional<Note> noteOfRecord(std::string_view record) {
  if (record.size() <= core::kKeyLength + 1) return std::nullopt;
  core::Serial s = core::keySerial(record);
  if (!core::inRange(s)) return std::nullopt;
  char f = record[core::kKeyLength];
  if (f != core::kOnceShown && f != core::kOnceHidden && f != core::kYearlyShown && f != core::kYearlyHidden)
    f = core::kOnceHidden;
  return Note{s, f, std::string(record.substr(core::kKeyLength + 1))};
}

std::string noteUid(core::Serial day, int ordinal) {
  std::string uid = "daylo-" + dateText(day);
  if (ordinal > 1) uid += "-" + std::to_string(ordinal);
  return uid;
}

std::string UidSequence::next(core::Serial day) { return noteUid(day, ++seen_[day]); }

// ---- writing ----

std::string stampOf(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::string displayText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t cp = 0;
    int n = core::decodeUtf8(bytes, cp);
    if (n > 0 && (cp >= 0x20 || cp == '\t' || cp == '\r' || cp == '\n') && cp != 0x7F) {
      out.append(bytes.substr(0, static_cast<std::size_t>(n)));
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    out += core::encodeUtf8(core::cp437Glyph(static_cast<std::uint8_t>(bytes[0])));
    bytes.remove_prefix(1);
  }
  return out;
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
  // An empty SUMMARY is no valid property: a text whose first line is empty has
  // none, and the whole text in DESCRIPTION.
  if (!firstLine(shown).empty()) appendTextProperty(out, "SUMMARY", firstLine(shown));
  if (std::optional<std::string_view> d = descriptionOf(shown)) appendTextProperty(out, "DESCRIPTION", *d);
  out += "TRANSP:TRANSPARENT\r\n";
  if (!note.shown()) out += "X-DAYLO-DISPLAY:FALSE\r\n";
  out += "END:VEVENT\r\n";
  return out;
}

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

Component eventOf(const Note& note, std::string_view uid, std::string_view stamp) {
  Component cal = parseCalendar(eventText(note, uid, stamp));
  if (!cal) return nullptr;
  if (L().icalcomponent_isa(cal.get()) == ICAL_VEVENT_COMPONENT) return cal;
  icalcomponent* ev = L().icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT);
  if (ev == nullptr) return nullptr;
  L().icalcomponent_remove_component(cal.get(), ev);
  return Component(ev);
}

void updateEvent(icalcomponent* event, const Note& note, std::string_view stamp) {
  // A timed event that stays on its day keeps its start, end and time: the text then
  // goes back without the start time that the import put in front of it.
  std::string text = note.text;
  bool keepTimes = false;
  if (icalproperty* p = L().icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY)) {
    std::string why;
    DateTime start = readTime(L().icalproperty_get_dtstart(p), false, why);
    if (why.empty() && !start.isDate && serialOf(start.year, start.month, start.day) == note.day) {
      keepTimes = true;
      std::string prefix = std::to_string(start.hour) + ":" + (start.minute < 10 ? "0" : "") +
                           std::to_string(start.minute);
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

// The text as libical is given it. libical reads "DTSTART;VALUE=DATE:20010101T100000"
// as a date-time and drops the VALUE parameter, so that nothing tells the item apart
// from a timed one: such a line of a date property becomes an X-LIC-ERROR line
// first; the property is then gone, as libical does with one it cannot read, and the
// error names it. `lean` also leaves out every property that notesOf and itemName
// never read (DTSTAMP, TRANSP, LOCATION...): the import of a large calendar spends
// most of its time in libical's reading of properties.
std::string prepared(std::string_view text, bool lean) {
  static constexpr std::array<std::string_view, 5> kDateProperties = {"DTSTART", "DTEND", "DUE", "RDATE", "EXDATE"};
  static constexpr std::array<std::string_view, 15> kRead = {
      "BEGIN", "END", "UID", "DTSTART", "DTEND", "DURATION", "DUE", "RRULE", "RDATE", "EXDATE",
      "RECURRENCE-ID", "SUMMARY", "DESCRIPTION", "X-DAYLO-DISPLAY", "X-LIC-ERROR"};
  auto among = [&](std::string_view name, auto& list) {
    for (std::string_view n : list)
      if (isUpper(name, n)) return true;
    return false;
  };
  std::string out;
  if (lean) out.reserve(text.size());
  std::size_t copied = 0;  // text before this is in `out` (or left out)
  bool changed = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    // The whole content line: continuation lines begin with a blank or a tab.
    std::size_t last = end;
    while (last + 1 < text.size() && (text[last + 1] == ' ' || text[last + 1] == '\t')) {
      last = text.find('\n', last + 1);
      if (last == std::string_view::npos) last = text.size();
    }
    std::string_view raw = text.substr(i, last - i);
    std::size_t colon = std::min(raw.find(':'), raw.size());
    std::string_view head = raw.substr(0, colon);
    std::string_view name = head.substr(0, std::min(head.find(';'), head.size()));
    if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
    std::size_t next = std::min(last + 1, text.size());
    if (lean && !among(name, kRead)) {
      out.append(text.substr(copied, i - copied));
      copied = next;
      changed = true;
    } else if (colon < raw.size() && among(name, kDateProperties)) {
      bool dateValue = false;
      for (std::size_t p = head.find(';'); p != std::string_view::npos; p = head.find(';', p + 1)) {
        std::string_view param = head.substr(p + 1, std::min(head.find(';', p + 1), head.size()) - p - 1);
        if (isUpper(param, "VALUE=DATE")) dateValue = true;
      }
      std::string_view value = raw.substr(colon + 1);
      if (dateValue && value.find_first_of("Tt") != std::string_view::npos) {
        out.append(text.substr(copied, i - copied));
        out += "X-LIC-ERROR:";
        for (char c : name) out += asciiUpper(c);
        out += " is a DATE value with a time part\r\n";
        copied = next;
        changed = true;
      }
    }
    i = next;
  }
  if (!changed) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

Component parseText(std::string_view text, bool lean) {
  if (libicalMissing()) return nullptr;
  std::string copy = prepared(text.substr(0, std::min(text.size(), text.find('\0'))), lean);
  icalcomponent* c = L().icalparser_parse_string(copy.c_str());
  L().icalerror_clear_errno();
  return Component(c);
}

}  // namespace

Component parseCalendar(std::string_view text) { return parseText(text, false); }

std::vector<ItemText> itemTexts(std::string_view calendar) {
  std::vector<ItemText> out;
  int number = 0, depth = 0, startLine = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < calendar.size();) {
    std::size_t end = calendar.find('\n', i);
    std::size_t next = end == std::string_view::npos ? calendar.size() : end + 1;
    std::string_view l = calendar.substr(i, next - i);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
    ++number;
    if (depth == 0) {
      if (isUpper(l, "BEGIN:VEVENT") || isUpper(l, "BEGIN:VTODO") || isUpper(l, "BEGIN:VJOURNAL")) {
        depth = 1;
        start = i;
        startLine = number;
      }
    } else if (l.size() > 6 && isUpper(l.substr(0, 6), "BEGIN:")) {
      ++depth;
    } else if (l.size() > 4 && isUpper(l.substr(0, 4), "END:") && --depth == 0) {
      out.push_back({calendar.substr(start, next - start), startLine});
    }
    i = next;
  }
  if (depth > 0) out.push_back({calendar.substr(start), startLine});  // no END: libical judges it
  return out;
}

Component parseItem(std::string_view itemText) {
  Component c = parseText(itemText, true);
  if (!c) return nullptr;
  icalcomponent_kind k = L().icalcomponent_isa(c.get());
  if (k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT || k == ICAL_VJOURNAL_COMPONENT) return c;
  std::vector<icalcomponent*> items = itemsOf(c.get());
  if (items.empty()) return nullptr;
  icalcomponent* parent = L().icalcomponent_get_parent(items[0]);
  if (parent != nullptr) L().icalcomponent_remove_component(parent, items[0]);
  return Component(items[0]);
}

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
      std::vector<icalcomponent*> inner = itemsOf(c);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

std::string itemName(icalcomponent* item) {
  const ItemProperties ps = propertiesOf(item);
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

MovedOccurrences movedOccurrences(const std::vector<icalcomponent*>& items) {
  MovedOccurrences out;
  for (icalcomponent* item : items) {
    const ItemProperties ps = propertiesOf(item);
    if (ps.recurrenceId == nullptr || ps.uid == nullptr) continue;
    const char* uid = L().icalproperty_get_uid(ps.uid);
    icalvalue* v = L().icalproperty_get_value(ps.recurrenceId);
    if (uid == nullptr || v == nullptr) continue;
    std::string why;
    DateTime d = readTime(L().icalvalue_get_datetime(v), false, why);
    if (!why.empty()) continue;
    if (std::optional<core::Serial> s = serialOf(d.year, d.month, d.day)) out[uid].insert(*s);
  }
  return out;
}

ItemNotes notesOf(icalcomponent* item, const MovedOccurrences& moved) {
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
  DateTime start = readTime(L().icalvalue_get_datetime(startValue), valueIsDate(startProp), why);
  if (!why.empty()) {
    out.skipped = std::string("its ") + startName + " " + valueText(startProp) + " is " + why;
    return out;
  }
  std::optional<core::Serial> first = serialOf(start.year, start.month, start.day);
  if (!first) {
    out.skipped = std::string("its ") + startName + " lies outside 1753-2078";
    return out;
  }

  // How many days an all-day event covers (DTEND is the day after its last).
  int span = 1;
  if (start.isDate && kind == ICAL_VEVENT_COMPONENT) {
    if (icalproperty* endProp = ps.dtend) {
      std::string endWhy;
      DateTime end = readTime(L().icalproperty_get_dtend(endProp), valueIsDate(endProp), endWhy);
      if (endWhy.empty() && end.isDate) {
        auto from = sys_days{year_month_day{std::chrono::year{start.year}, std::chrono::month{static_cast<unsigned>(start.month)},
                                            std::chrono::day{static_cast<unsigned>(start.day)}}};
        auto to = sys_days{year_month_day{std::chrono::year{end.year}, std::chrono::month{static_cast<unsigned>(end.month)},
                                          std::chrono::day{static_cast<unsigned>(end.day)}}};
        long days = (to - from).count();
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
  else if (!summary.empty() && !repeatsSummary(description, summary)) text = summary + "\r\n" + description;
  else text = description;
  text = withCrLf(text);
  if (!start.isDate) {
    std::string at = std::to_string(start.hour) + ":" + (start.minute < 10 ? "0" : "") + std::to_string(start.minute);
    text = text.empty() ? at : at + " " + text;
  }
  if (kind == ICAL_VTODO_COMPONENT && !text.empty()) text = "To do: " + text;
  if (std::vector<char32_t> unkept = core::unkeptCharacters(text); !unkept.empty())
    out.remarks.push_back(core::unkeptCharactersMessage(unkept));
  text = core::withoutRecordEnd(text);
  if (text.empty()) {
    out.skipped = "it has no text (no SUMMARY or DESCRIPTION)";
    return out;
  }

  const bool shown = !ps.hidden;

  // The dates: the start alone, every year, or each date of another rule.
  icalproperty* rruleProp = ps.rrule;
  const bool extraDates = !ps.rdates.empty() || !ps.exdates.empty();
  std::vector<core::Serial> days;
  bool yearly = false;
  if (rruleProp != nullptr) {
    icalrecurrencetype rule = L().icalproperty_get_rrule(rruleProp);
    if (rule.freq == ICAL_NO_RECURRENCE) {
      out.skipped = "its RRULE cannot be read";
      return out;
    }
    if (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
        rule.freq == ICAL_HOURLY_RECURRENCE) {
      out.skipped = "its RRULE repeats within a day, and a note is for a whole day";
      return out;
    }
    if (plainYearly(rule, start) && !extraDates) {
      yearly = true;
      days.push_back(*first);
    } else {
      // Bound the walk by the calendar's end, also for a rule that counts: a count
      // that is never reached must not walk on far past it.
      if (L().icaltime_is_null_time(rule.until) || rule.until.year > core::kLastYear) {
        DateTime last{core::kLastYear, 12, 31, start.isDate, 23, 59};
        rule.until = icalTimeOf(last);
      }
      icalrecur_iterator* it = L().icalrecur_iterator_new(rule, icalTimeOf(start));
      if (it == nullptr) {
        out.skipped = "its RRULE cannot be followed";
        return out;
      }
      for (icaltimetype t = L().icalrecur_iterator_next(it); !L().icaltime_is_null_time(t); t = L().icalrecur_iterator_next(it)) {
        if (t.year > core::kLastYear) break;
        std::optional<core::Serial> s = serialOf(t.year, t.month, t.day);
        if (s) days.push_back(*s);
        if (static_cast<int>(days.size()) > kMaxNotesPerItem) break;
      }
      L().icalrecur_iterator_free(it);
    }
  } else {
    days.push_back(*first);
  }
  if (!yearly) {
    std::set<core::Serial> all(days.begin(), days.end());
    for (icalproperty* p : ps.rdates) {
      icaldatetimeperiodtype r = L().icalproperty_get_rdate(p);
      icaltimetype t = L().icaltime_is_null_time(r.time) ? r.period.start : r.time;
      std::string w;
      DateTime d = readTime(t, false, w);
      if (!w.empty()) continue;
      if (std::optional<core::Serial> s = serialOf(d.year, d.month, d.day)) all.insert(*s);
    }
    for (icalproperty* p : ps.exdates) {
      std::string w;
      DateTime d = readTime(L().icalproperty_get_exdate(p), false, w);
      if (!w.empty()) continue;
      if (std::optional<core::Serial> s = serialOf(d.year, d.month, d.day)) all.erase(*s);
    }
    // The occurrences that components of their own replace are theirs to give.
    if (ps.recurrenceId == nullptr && ps.uid != nullptr && !moved.empty()) {
      const char* uid = L().icalproperty_get_uid(ps.uid);
      if (auto it = moved.find(uid != nullptr ? uid : ""); it != moved.end())
        for (core::Serial s : it->second) all.erase(s);
    }
    days.assign(all.begin(), all.end());
  }
  if (days.empty()) {
    out.skipped = "its rule gives no date inside 1753-2078";
    return out;
  }

  const char flag = flagOf(yearly, shown);
  const std::size_t wanted = days.size() * static_cast<std::size_t>(span);
  for (core::Serial d : days) {
    for (int i = 0; i < span && static_cast<int>(out.notes.size()) < kMaxNotesPerItem; ++i) {
      if (d + i > core::kLastSerial) break;
      out.notes.push_back(Note{d + i, flag, text});
    }
  }
  if (out.notes.size() == static_cast<std::size_t>(kMaxNotesPerItem) && wanted > out.notes.size())
    out.remarks.push_back("only its first " + std::to_string(out.notes.size()) + " dates were taken");
  return out;
}

}  // namespace daylo::ical
