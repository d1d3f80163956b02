// One note as one iCalendar (RFC 5545) event, and back: the mapping that the
// export, the import and a mirror of the notes in a directory of .ics files share.
//
// A note becomes one VEVENT:
//   DTSTART;VALUE=DATE   the note's day, DTEND;VALUE=DATE the day after
//   RRULE:FREQ=YEARLY    a note for every year (flag '@' or '^'), nothing else in the rule
//   X-DAYLO-DISPLAY:FALSE a note only marked in the grid (flag ' ' or '^')
//   SUMMARY              the first line of the text
//   DESCRIPTION          the lines after it, only when there are any (the whole text
//                        when they begin with the first line again, or it is empty)
//   TRANSP:TRANSPARENT, UID, DTSTAMP
// Text that is not valid UTF-8 (a legacy file's code page 437 bytes) goes out as the
// characters the screen shows for it (displayText); a line break (CR LF, or a lone
// CR or LF) as the escaped "\n".
//
// UIDs: "daylo-YYYYMMDD" after the day of the note's key (the proleptic Gregorian
// date, four-digit year), and "daylo-YYYYMMDD-N" for the N-th record (N = 2, 3...)
// of the same day key in table order. A note keeps its UID across edits of its text
// and flags and across exports; only A-Z a-z 0-9 and '-' occur, so the UID is a safe
// file name. (Deleting the first of two records of one day gives the second the
// first one's UID: the day's notes are then one note to a peer.)
//
// An item coming in (VEVENT, VTODO, VJOURNAL) becomes notes by notesOf: see there.
//
// libical is private to this library: callers hold components through Component
// and the opaque icalcomponent pointer, and never include libical's headers. It is
// loaded when first needed (libicalProblem); writing the text forms needs no libical.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dates.h"
#include "ical/time_zones.h"

typedef struct icalcomponent_impl icalcomponent;  // libical's own declaration

namespace daylo::ical {

// A byte in capitals, ASCII letters only: the names and keywords of iCalendar are ASCII,
// and the locale's case of other bytes must not make one of them.
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Empty when libical could be loaded; else why not (then parseCalendar gives nothing
// and eventOf, updateEvent and componentText do nothing).
std::string libicalProblem();

// A note as the mapping sees it: the table record taken apart.
struct Note {
  core::Serial day = 0;              // the day of the record's key
  char flag = '*';                   // one of the four note flags of core/notes.h
  std::string text;                  // bytes as in the record, CR LF between lines

  bool yearly() const;               // '@' or '^'
  bool shown() const;                // '*' or '@'
  std::string record() const;        // key + flag + text (0xEE replaced, see core)
  bool operator==(const Note&) const = default;
};

// The note of a table record; nothing for a record that is never exported: its key
// names no day of the calendar's range, or it has no text (6 characters or less).
// A flag that is none of the four (a damaged file) reads as the grid takes it: a
// note for that date only, not shown (' ').
std::optional<Note> noteOfRecord(std::string_view record);

// ---- UIDs ----

// The UID of the `ordinal`-th (1 for the first) record with the key of `day`.
std::string noteUid(core::Serial day, int ordinal = 1);

// Gives the records of a table, walked in order, their UIDs: the same table gives
// the same UIDs every time.
class UidSequence {
 public:
  std::string next(core::Serial day);

 private:
  std::unordered_map<core::Serial, int> seen_;
};

// ---- writing ----

// The text of a DATE-TIME value in UTC for DTSTAMP ("20261225T081500Z").
std::string stampOf(std::time_t t);

// Text as the screen shows it, always valid UTF-8: every byte that is not valid
// UTF-8, and every control character but TAB, CR and LF, becomes its code page 437
// glyph (0x82 -> U+00E9, 0x01 -> U+263A).
std::string displayText(std::string_view bytes);
// True when displayText gives the bytes back as they are (valid UTF-8, no control
// character but TAB, CR and LF).
bool shownAsIs(std::string_view bytes);

// One note as VEVENT text: "BEGIN:VEVENT" to "END:VEVENT", every line ending in
// CR LF and folded at 75 octets without splitting a character.
std::string eventText(const Note& note, std::string_view uid, std::string_view stamp);

// The VCALENDAR around events given as text (VERSION:2.0 and DAYLO's PRODID).
std::string calendarText(std::string_view eventsText);
inline constexpr std::string_view kProductId = "-//DAYLO//DAYLO desk calendar//EN";

// Owning handle of a libical component (freed with its children).
struct ComponentFree {
  void operator()(icalcomponent* c) const;
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The same event as eventText, as a libical component.
Component eventOf(const Note& note, std::string_view uid, std::string_view stamp);

// Puts the note into an existing VEVENT in place: DTSTART, DTEND (a DURATION is
// removed), the rule (RRULE:FREQ=YEARLY or none; RDATE and EXDATE go with the old
// rule), SUMMARY, DESCRIPTION, X-DAYLO-DISPLAY (removed for a shown note) and DTSTAMP.
// Everything else (UID, VALARM, CATEGORIES, ATTENDEE, LOCATION, X- properties...)
// stays as it is.
void updateEvent(icalcomponent* event, const Note& note, std::string_view stamp);

// A component (VCALENDAR, VEVENT...) as text: CR LF line ends, folded at 75 octets
// without splitting a character. X-LIC-ERROR properties, which libical puts in the
// place of a property it could not read, are left out.
std::string componentText(const icalcomponent* c);

// ---- reading ----

// The ways a calendar is read more leniently than RFC 5545 asks, one bit each; the
// import names each once for a file.
enum Leniency : unsigned {
  kDateWithTime = 1u << 0,  // a DATE value with a time part: read as that date
  kEmptyRule = 1u << 1,     // an empty RRULE: no rule
  kBefore1753 = 1u << 2,    // a series that began before 1753: its dates from 1753 on
  kNotUtf8 = 1u << 3,       // a line that is not UTF-8: read as Windows-1252
};
// What each leniency of `set` did, in a fixed order ("a DATE value with a time part
// was read as that date").
std::vector<std::string> leniencyPhrases(unsigned set);

// The text of an all-day item that has none.
inline constexpr std::string_view kNoTitle = "(no title)";

// The calendar in `text` (one VCALENDAR, several, or bare components), or nothing
// when it is no iCalendar at all. Before libical sees it the text is read as RFC 5545
// allows and clients write it: lines ending in CR LF, LF or a lone CR, unfolded; an
// empty value is no value (libical would drop it with an error); a trailing blank of
// a SUMMARY or DESCRIPTION stays (libical would cut it); and leniently: a DATE value
// with a time part is that date, an empty RRULE none, a line that is not UTF-8
// Windows-1252. `leniencies` gets the bits of what was read leniently.
Component parseCalendar(std::string_view text, unsigned* leniencies = nullptr);

// The items (VEVENT, VTODO, VJOURNAL, not those inside another item) of a
// calendar's text, each as its lines from BEGIN to END and the number of its BEGIN
// line (1-based); and its VTIMEZONE components the same way. An import reads them
// one by one: a large calendar never has to be held by libical all at once.
struct ItemText {
  std::string_view text;
  int line = 0;
};
struct CalendarParts {
  std::vector<ItemText> items;
  std::vector<ItemText> zones;
};
CalendarParts calendarParts(std::string_view calendar);
std::vector<ItemText> itemTexts(std::string_view calendar);

// The text with every line break (CR LF, a CR or an LF alone) as CR LF.
std::string withCrLf(std::string_view text);

// One item of itemTexts, parsed for taking notes from it: only what notesOf and
// itemName read is kept (libical's reading of properties is most of an import's
// time), so never for an item that is written back. Nothing when libical finds no
// item in it.
Component parseItem(std::string_view itemText, unsigned* leniencies = nullptr);

// A calendar's VEVENT, VTODO and VJOURNAL components in file order (owned by it).
std::vector<icalcomponent*> itemsOf(icalcomponent* calendar);

// What an item gives. `notes` empty: the item was skipped, `skipped` says why.
struct ItemNotes {
  std::vector<Note> notes;
  std::string skipped;
  // Skipped although it could have given a note (unreadable, out of range...); false
  // when it was meant to give none: every date of its series excluded by its own
  // EXDATEs and moved occurrences, a timed item without text, or a to-do or journal
  // entry without a date.
  bool fault = true;
  std::vector<std::string> remarks;  // lines for the user about what was taken (a bound met...)
  unsigned leniencies = 0;           // Leniency bits
};

// At most this many notes come from one item (a weekly event without an end...).
inline constexpr int kMaxNotesPerItem = 1000;

// The occurrences of recurring items that other components of the same UID (with a
// RECURRENCE-ID: a moved or changed occurrence) replace, by UID. Only a component
// that gives a note of its own replaces one: an override that cannot be read leaves
// its date in the series.
using MovedOccurrences = std::map<std::string, std::vector<Moment>, std::less<>>;
MovedOccurrences movedOccurrences(const std::vector<icalcomponent*>& items, const TimeZones* zones = nullptr);
// Adds the occurrence that `item` (which gave notes) replaces, if it replaces one.
void addMovedOccurrence(MovedOccurrences& moved, icalcomponent* item, const TimeZones* zones = nullptr);
// True when the item has a RECURRENCE-ID: the only items movedOccurrences takes dates from.
bool replacesOccurrence(icalcomponent* item);

// The notes an item becomes:
// - an all-day VEVENT a note on its date, one on every day of a multi-day event;
//   a timed one a note on the user's date of its start, the text beginning with
//   the user's time of it ("9:30 Standup"), whatever zone it is written in;
// - RRULE:FREQ=YEARLY with nothing else (or only the BYMONTH and BYMONTHDAY of its
//   start) a note for every year; another rule (weekly, COUNT, UNTIL...) a note on
//   every date it gives inside 1753-2078, DTSTART always the first, with RDATE and
//   without EXDATE, up to kMaxNotesPerItem, a remark saying so when there were more;
//   UNTIL, EXDATE and RECURRENCE-ID are compared as instants in whatever zone each
//   is written; a component replacing an occurrence gives its own date alone, also
//   when it repeats its series' rule;
// - X-DAYLO-DISPLAY:FALSE a hidden note;
// - the text SUMMARY, then DESCRIPTION on the next line; a DESCRIPTION that repeats
//   the SUMMARY as its first line (the form in which both held the whole text), or
//   an empty SUMMARY, gives the DESCRIPTION alone; line breaks become CR LF, 0xEE
//   never stays; an all-day item without text kNoTitle, a timed one no note;
// - a VTODO a note "To do: " + its text on its DUE date (else its DTSTART), a
//   VJOURNAL a note on its DTSTART.
// Skipped (with the reason): no DTSTART or one that is not a valid date, an
// X-LIC-ERROR in its place, a date outside 1753-2078.
// `moved`: the calendar's replaced occurrences, which a recurring item then does not
// give (the component replacing one gives its own note). `zones`: the calendar's
// VTIMEZONEs (without them only the system's zones are known).
ItemNotes notesOf(icalcomponent* item, const MovedOccurrences& moved = {}, const TimeZones* zones = nullptr);

// How an item is named in a message: its UID, else its SUMMARY, else its kind.
std::string itemName(icalcomponent* item);

}  // namespace daylo::ical
