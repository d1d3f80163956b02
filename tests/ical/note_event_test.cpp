/*
 * Checks the conversion between notes and iCalendar text in both directions. Notes of the app's
 * own go out through eventText and calendarText and come back through readBack, which must return
 * them equal; calendars written as other programs write them enter at readBack directly and are
 * compared with lists of expected notes, reasons, remarks or leniency flags. A last group edits a
 * parsed event in place and reads the result again. The tests share one piece of state, the
 * process's TZ variable, which decides the day and clock time of timed items; it is Berlin except
 * while a ZoneScope lives.
 */
#include "ical/note_event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/notes.h"

namespace daylo::ical {
namespace {

using namespace std::chrono;

// The user's zone of these tests, unless a test says another (ZoneScope).
void useZone(const char* tz) {
  ::setenv("TZ", tz, 1);
  ::tzset();
}
// The comma operator gives the initializer a value, so the call can run at namespace scope, ahead
// of the tests registered below. Without it, the expected clock times would depend on the zone of
// the machine.
[[maybe_unused]] const bool kBerlinUser = (useZone("Europe/Berlin"), true);

// Sets another zone for the length of a block. The zone is process-wide, so it also holds for
// every function called inside the block.
struct ZoneScope {
  explicit ZoneScope(const char* tz) { useZone(tz); }
  // Goes back to Berlin by name, not to whatever was set before. A scope nested in another would
  // therefore leave Berlin, not the outer zone, behind.
  ~ZoneScope() { useZone("Europe/Berlin"); }
};

core::Serial day(int y, unsigned m, unsigned d) {
  // This function's own name hides the chrono type, hence the full std::chrono::day; year and
  // month need no such prefix.
  return core::fromSysDays(sys_days{year{y} / month{m} / std::chrono::day{d}});
}

// A fixed DTSTAMP in UTC keeps the output free of the current time, so two texts made from the
// same note can be compared whole.
constexpr std::string_view kStamp = "20261225T081500Z";

// Splits at CR LF pairs and drops them. "a\r\nb" gives "a" and "b<no CR LF>": the mark makes an
// unterminated last line visible in the result. A lone CR or LF does not split and stays inside
// its line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find("\r\n", i);
    if (end == std::string::npos) {
      lines.push_back(text.substr(i) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(i, end - i));
    // Steps over both octets of the break. If the text ends there, the loop stops, so a closing CR
    // LF adds no empty line.
    i = end + 2;
  }
  return lines;
}

// The items of a calendar text, each read back as the vdir reads a file: with the
// calendar's zones and moved occurrences.
std::vector<ItemNotes> readBack(const std::string& text, unsigned* leniencies = nullptr) {
  // Owns the whole tree. The item pointers below point into it, so it has to outlive the loop.
  Component cal = parseCalendar(text, leniencies);
  TimeZones zones;
  // The zones come first, since both the moved occurrences and the items may name a TZID that only
  // this calendar defines.
  zones.addFrom(cal.get());
  std::vector<icalcomponent*> items = itemsOf(cal.get());
  // Gathered over all items before any is read: a series must leave out the dates that a separate
  // item with a RECURRENCE-ID replaces, and that item stands after its series in the cases below.
  const MovedOccurrences moved = movedOccurrences(items, &zones);
  std::vector<ItemNotes> out;
  for (icalcomponent* item : items) {
    out.push_back(notesOf(item, moved, &zones));
    // Adds the item's flags to those the parser reported. Some leniencies concern the raw text,
    // others a single property, and the caller wants one sum.
    if (leniencies != nullptr) *leniencies |= out.back().leniencies;
  }
  return out;
}

// Wraps properties in a one-event calendar. Each property in body has to bring its own CR LF,
// because END:VEVENT follows directly. There is no DTSTART here, so a body without one tests
// exactly that case.
std::string vevent(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:t1\r\nDTSTAMP:20240101T000000Z\r\n" +
         body + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST(NoteEvent, LibicalIsThere) { EXPECT_EQ(libicalProblem(), ""); }

// The notes of the export test: each kind, awkward text, the ends of the range.
const std::vector<Note> kNotes = {
    {day(1996, 7, 4), '*', "Dentist 3pm, bring card; pay \\ cash\r\nsecond line"},
    {day(1980, 6, 12), '@', "Anna's birthday"},
    {day(2000, 1, 1), ' ', "hidden once"},
    {day(1999, 12, 31), '^', "hidden yearly\r\n\r\nafter a blank line"},
    {day(2001, 3, 3), '*', "Same\r\nSame\r\nthird"},   // its second line repeats its first
    {day(2001, 3, 4), '*', "\r\nafter an empty first line"},
    {day(2024, 2, 29), '@', "Leap day"},
    {core::kFirstSerial, '*', "first day of the range"},
    {core::kLastSerial, '*', "last day of the range"},
    // A first line that is empty or blank, a leading tab: SUMMARY takes the first
    // line with text, and the text comes back whole.
    {day(2011, 3, 1), '*', "\r\nafter an empty first line"},
    {day(2011, 3, 2), '@', "  \t\r\n\r\n\tafter blank lines"},
    {day(2011, 3, 3), '*', "\tindented\r\nsecond"},
    {day(2011, 3, 4), '*', "\r\n"},
    {day(2010, 5, 5), '*', std::string(40, 'x') + "\xE2\x82\xAC" + std::string(200, 'y') + "\xE2\x82\xAC\xE2\x82\xAC"},
};

TEST(NoteEvent, EveryLineIsFoldedAt75OctetsAndEndsInCrLf) {
  std::string events;
  UidSequence uids;
  // All events go into one calendar, so the UIDs come from one sequence; notes sharing a day would
  // otherwise share a UID.
  for (const Note& n : kNotes) events += eventText(n, uids.next(n.day), kStamp);
  std::string text = calendarText(events);
  ASSERT_TRUE(text.ends_with("END:VCALENDAR\r\n"));
  for (const std::string& l : linesOf(text)) {
    // The limit counts octets, not characters, and leaves out the line break, which linesOf has
    // already removed.
    EXPECT_LE(l.size(), 75u) << l;
    // Since linesOf splits only at the pair, a bare CR or LF from a note's text would still be in
    // the line and fail here.
    EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
    // A folded line never begins inside a UTF-8 sequence.
    std::string_view body = std::string_view(l).substr(l.starts_with(" ") ? 1 : 0);
    if (!body.empty()) {
      // The top two bits 10 mark a UTF-8 continuation byte. The euro sign is E2 82 AC: a line may
      // begin with E2 (E2 & C0 = C0) but not with 82 (82 & C0 = 80).
      EXPECT_NE(static_cast<unsigned char>(body[0]) & 0xC0, 0x80) << l;
    }
  }
  // Comma, semicolon and backslash each get a backslash in front, as iCalendar text values
  // require.
  EXPECT_NE(text.find("SUMMARY:Dentist 3pm\\, bring card\\; pay \\\\ cash\r\n"), std::string::npos);
  // DESCRIPTION holds the lines after the first only, and only when there are any.
  EXPECT_NE(text.find("SUMMARY:Dentist 3pm\\, bring card\\; pay \\\\ cash\r\nDESCRIPTION:second line\r\n"), std::string::npos);
  // TRANSP right after SUMMARY shows that a one-line note gets no DESCRIPTION.
  EXPECT_NE(text.find("SUMMARY:Anna's birthday\r\nTRANSP"), std::string::npos);
  // The exception to the rule above. The reader drops a first DESCRIPTION line that repeats
  // SUMMARY, so "Same\nthird" would come back one line short. Writing the whole text, with all
  // three lines, lets that same rule restore it.
  EXPECT_NE(text.find("DESCRIPTION:Same\\nSame\\nthird\r\n"), std::string::npos);
  // DTEND is exclusive, so a note of one day ends on the next.
  EXPECT_NE(text.find("DTSTART;VALUE=DATE:17530101\r\nDTEND;VALUE=DATE:17530102\r\n"), std::string::npos);
  // For the last day of the range that end, 1 January 2079, lies outside the range and still has
  // to be written.
  EXPECT_NE(text.find("DTSTART;VALUE=DATE:20781231\r\nDTEND;VALUE=DATE:20790101\r\n"), std::string::npos);
}

// Round trip of each note alone in its calendar, so a failure names the note that caused it. Day,
// flag and text must all match, line breaks included.
TEST(NoteEvent, EachNoteComesBackAsItWent) {
  UidSequence uids;
  for (const Note& n : kNotes) {
    std::string text = calendarText(eventText(n, uids.next(n.day), kStamp));
    std::vector<ItemNotes> got = readBack(text);
    // Stops the test before got[0] is touched if there is no item.
    ASSERT_EQ(got.size(), 1u) << n.text;
    EXPECT_EQ(got[0].skipped, "") << n.text;
    ASSERT_EQ(got[0].notes.size(), 1u) << n.text;
    EXPECT_EQ(got[0].notes[0], n) << n.text;
    // The component form is the same event.
    Component ev = eventOf(n, "daylo-x", kStamp);
    ASSERT_TRUE(ev);
    // Both forms get the same UID and stamp, as any difference there would make the texts unequal
    // for no good reason.
    EXPECT_EQ(componentText(ev.get()), eventText(n, "daylo-x", kStamp));
  }
}

TEST(NoteEvent, TextThatIsNotUtf8GoesOutAsTheScreenShowsIt) {
  // Bytes that do not form UTF-8 are read as code page 437, where 0x82 is é.
  EXPECT_EQ(displayText("caf\x82"), "caf\xC3\xA9");
  // Control characters become that code page's symbols, 0x01 a smiley and 0x7F a house. CR, LF and
  // tab are kept, because they shape the text.
  EXPECT_EQ(displayText("\x01 ok\r\n\t\x7F"), "\xE2\x98\xBA ok\r\n\t\xE2\x8C\x82");
  EXPECT_EQ(displayText("\xE2\x82"), "\xCE\x93\xC3\xA9");  // a cut sequence: byte by byte
  Note legacy{day(2000, 1, 2), '*', "caf\x82"};
  std::vector<ItemNotes> got = readBack(calendarText(eventText(legacy, "u", kStamp)));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].notes.size(), 1u);
  // Such a note does not come back byte for byte: the one byte 0x82 returns as the two bytes of é
  // in UTF-8.
  EXPECT_EQ(got[0].notes[0].text, "caf\xC3\xA9");
}

TEST(NoteEvent, UidsAreStableSafeAndUniqueForOneDay) {
  EXPECT_EQ(noteUid(day(1996, 7, 4)), "daylo-19960704");
  EXPECT_EQ(noteUid(core::kFirstSerial, 2), "daylo-17530101-2");
  UidSequence a, b;
  // The repeated day is interrupted by another one, so the sequence has to count per day and not
  // merely compare with the previous call.
  std::vector<core::Serial> table = {day(1996, 7, 4), day(1997, 1, 1), day(1996, 7, 4), day(1996, 7, 4)};
  std::vector<std::string> first, second;
  for (core::Serial s : table) first.push_back(a.next(s));
  for (core::Serial s : table) second.push_back(b.next(s));
  // Two fresh sequences over the same table agree. The number depends on the order of the notes
  // within a day: the first has no suffix, the second gets -2, the third -3.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, (std::vector<std::string>{"daylo-19960704", "daylo-19970101", "daylo-19960704-2",
                                             "daylo-19960704-3"}));
  for (const std::string& u : first)
    EXPECT_EQ(u.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.+-"),
              std::string::npos);
}

TEST(NoteEvent, RecordsBecomeNotes) {
  EXPECT_EQ(noteOfRecord("35250*Dentist"), (Note{35250, '*', "Dentist"}));
  // A flag that is not known reads as ' ', the hidden single note, and the record is kept.
  EXPECT_EQ(noteOfRecord("35250?odd flag"), (Note{35250, ' ', "odd flag"}));
  // The day field may begin with a letter: E3688 stands for the first day of the range.
  EXPECT_EQ(noteOfRecord("E3688@first day"), (Note{core::kFirstSerial, '@', "first day"}));
  EXPECT_FALSE(noteOfRecord("35250*"));        // no text: never saved
  EXPECT_FALSE(noteOfRecord("99999*too late"));  // no day of the range
  // The byte that ends a record never gets into one (core replaces it).
  EXPECT_EQ((Note{35250, '*', "a\xEE" "b"}).record(), "35250*" + core::withoutRecordEnd("a\xEE" "b"));
  // The literal is in two pieces because a hex escape takes every hex digit that follows, and b
  // would count as one.
  EXPECT_EQ((Note{35250, '*', "a\xEE" "b"}).record().find('\xEE'), std::string::npos);
}

// What the items of other calendars become.
TEST(NoteEvent, ForeignItemsBecomeTheNotesAUserExpects) {
  // One calendar text with a single item and the notes it must give, in order of date, as seen by
  // a user in Berlin.
  struct Case {
    const char* name;
    std::string text;
    std::vector<Note> notes;
    bool remark = false;  // a line for the user beside the notes
  };
  const core::Serial jan5 = day(2024, 1, 5);
  // 23:30 on 5 January in New York is 04:30 UTC on the 6th, thus 5:30 in Berlin on jan5 + 1. An
  // endless yearly rule becomes one '@' note, or '^' when hidden, while a rule with an end gives a
  // '*' note for each date. COUNT=3 from 1 January gives the 1st, 8th and 15th; EXDATE then
  // removes the 8th without a substitute, and RDATE adds the 3rd. A monthly rule on the 31st
  // passes over February and April.
  const std::vector<Case> cases = {
      {"all-day", vevent("DTSTART;VALUE=DATE:20240315\r\nDTEND;VALUE=DATE:20240316\r\nSUMMARY:Tax day\r\n"),
       {{day(2024, 3, 15), '*', "Tax day"}}},
      {"timed with TZID: its own zone's date and time",
       vevent("DTSTART;TZID=America/New_York:20240105T233000\r\nDTEND;TZID=America/New_York:20240106T003000\r\n"
              "SUMMARY:Standup\r\nDESCRIPTION:Daily sync\\, room 4\r\n"),
       {{jan5 + 1, '*', "5:30 Standup\r\nDaily sync, room 4"}}},
      {"timed UTC", vevent("DTSTART:20240105T090500Z\r\nSUMMARY:Call\r\n"), {{jan5, '*', "10:05 Call"}}},
      {"yearly birthday with its own BYMONTH and BYMONTHDAY",
       vevent("DTSTART;VALUE=DATE:19800612\r\nRRULE:FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=12\r\nSUMMARY:Anna\r\n"),
       {{day(1980, 6, 12), '@', "Anna"}}},
      {"hidden yearly", vevent("DTSTART;VALUE=DATE:19800612\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:A\r\nX-DAYLO-DISPLAY:FALSE\r\n"),
       {{day(1980, 6, 12), '^', "A"}}},
      {"yearly with COUNT: each year on its own",
       vevent("DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=YEARLY;COUNT=2\r\nSUMMARY:Twice\r\n"),
       {{day(2020, 1, 1), '*', "Twice"}, {day(2021, 1, 1), '*', "Twice"}}},
      {"weekly with BYDAY and an EXDATE",
       vevent("DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3\r\nEXDATE;VALUE=DATE:20240108\r\n"
              "RDATE;VALUE=DATE:20240103\r\nSUMMARY:Gym\r\n"),
       {{day(2024, 1, 1), '*', "Gym"}, {day(2024, 1, 3), '*', "Gym"}, {day(2024, 1, 15), '*', "Gym"}}},
      {"monthly until a day", vevent("DTSTART;VALUE=DATE:20240131\r\nRRULE:FREQ=MONTHLY;UNTIL=20240430\r\nSUMMARY:M\r\n"),
       {{day(2024, 1, 31), '*', "M"}, {day(2024, 3, 31), '*', "M"}}},
      {"three days", vevent("DTSTART;VALUE=DATE:20240228\r\nDTEND;VALUE=DATE:20240302\r\nSUMMARY:Trip\r\n"),
       {{day(2024, 2, 28), '*', "Trip"}, {day(2024, 2, 29), '*', "Trip"}, {day(2024, 3, 1), '*', "Trip"}}},
      {"SUMMARY, then DESCRIPTION on the next line", vevent("DTSTART;VALUE=DATE:20240105\r\nSUMMARY:Hi\r\nDESCRIPTION:Hi there\r\n"),
       {{jan5, '*', "Hi\r\nHi there"}}},
      {"a title changed elsewhere", vevent("DTSTART;VALUE=DATE:20240105\r\nSUMMARY:Dentist 4pm\r\nDESCRIPTION:bring card\r\n"),
       {{jan5, '*', "Dentist 4pm\r\nbring card"}}},
      {"the older form, DESCRIPTION repeating SUMMARY",
       vevent("DTSTART;VALUE=DATE:20240105\r\nSUMMARY:Dentist 3pm\r\nDESCRIPTION:Dentist 3pm\\nbring card\r\n"),
       {{jan5, '*', "Dentist 3pm\r\nbring card"}}},
      {"the older form of one line", vevent("DTSTART;VALUE=DATE:20240105\r\nSUMMARY:Dentist\r\nDESCRIPTION:Dentist\r\n"),
       {{jan5, '*', "Dentist"}}},
      {"DESCRIPTION alone, LF breaks", vevent("DTSTART;VALUE=DATE:20240105\r\nDESCRIPTION:one\\ntwo\\N\r\n"),
       {{jan5, '*', "one\r\ntwo\r\n"}}},
      {"a 0xEE lead byte replaced", vevent("DTSTART;VALUE=DATE:20240105\r\nSUMMARY:a\xEE\x80\x80z\r\n"),
       {{jan5, '*', "a\xEF\xBF\xBDz"}}, true},
      {"to-do on its DUE",
       "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nDTSTART;VALUE=DATE:20240101\r\nDUE;VALUE=DATE:20240105\r\n"
       "SUMMARY:Taxes\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
       {{jan5, '*', "To do: Taxes"}}},
      {"journal", "BEGIN:VCALENDAR\r\nBEGIN:VJOURNAL\r\nUID:j\r\nDTSTART;VALUE=DATE:20240105\r\nDESCRIPTION:Dear diary\r\n"
                  "END:VJOURNAL\r\nEND:VCALENDAR\r\n",
       {{jan5, '*', "Dear diary"}}},
      {"a bare VEVENT, LF line ends", "BEGIN:VEVENT\nUID:b\nDTSTART;VALUE=DATE:20240105\nSUMMARY:bare\nEND:VEVENT\n",
       {{jan5, '*', "bare"}}},
  };
  for (const Case& c : cases) {
    std::vector<ItemNotes> got = readBack(c.text);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].skipped, "") << c.name;
    // The text is SUMMARY followed by the DESCRIPTION on new lines. If the DESCRIPTION's first
    // line equals SUMMARY it is taken once: "Dentist 3pm" with "Dentist 3pm\nbring card" gives two
    // lines, not three. "Hi" with "Hi there" stays two lines, since a common beginning is not an
    // equal line. Breaks come back as CR LF.
    EXPECT_EQ(got[0].notes, c.notes) << c.name;
    // The remark belongs to the case with U+E000, whose UTF-8 begins with 0xEE, the byte that ends
    // a record. The character is replaced by U+FFFD, and the user is told of the change.
    EXPECT_EQ(got[0].remarks.size(), c.remark ? 1u : 0u) << c.name;
  }
}

// Outlook's Central European zone, defined in the calendar.
const std::string kOutlookZone =
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// Calendars as real clients write them, each read where the user lives: the notes
// of all its items in file order, in Berlin and in New York.
TEST(NoteEvent, CalendarsAsClientsWriteThemGiveEveryItemInTheUsersZone) {
  // One calendar, possibly with several items, and its notes for users in two zones. All-day items
  // and floating times give equal lists; times with a zone or in UTC differ in hour and sometimes
  // in day.
  struct Case {
    const char* name;
    std::string text;
    std::vector<Note> berlin;
    std::vector<Note> newYork;
    // The exact sum of the flags expected. With 0, a reader that reports a leniency for a correct
    // calendar fails too.
    unsigned leniencies = 0;
    std::string noNote = "";  // the reason of an item that gives no note, and is no fault
  };
  auto cal = [](const std::string& items) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + items + "END:VCALENDAR\r\n";
  };
  // Unlike vevent, this leaves the UID to the case, because a series and its changed occurrence
  // are tied together by having the same one.
  auto ev = [](const std::string& body) { return "BEGIN:VEVENT\r\nDTSTAMP:20240101T000000Z\r\n" + body + "END:VEVENT\r\n"; };
  auto n = [](int y, unsigned m, unsigned d, const char* text, char flag = '*') { return Note{day(y, m, d), flag, text}; };
  // UNTIL counts as an instant and is inclusive: 09:00Z on 26 October 2026 is 10:00 in Berlin,
  // just after summer time ended, so that meeting stays. New York is still on summer time that day
  // and sees 5:00 instead of 4:00. An EXDATE that is a DATE is matched in the event's own zone: 11
  // January removes the 1:00 Berlin occurrence, which New York would have seen on the 10th. Text
  // that is not UTF-8 is converted line by line, so a correct UTF-8 line beside it keeps its é.
  const std::vector<Case> cases = {
      {"an empty DESCRIPTION is an empty text",
       cal(ev("UID:x\r\nDTSTART;VALUE=DATE:20241225\r\nDTEND;VALUE=DATE:20241226\r\nSUMMARY:Christmas\r\nDESCRIPTION:\r\n")),
       {n(2024, 12, 25, "Christmas")}, {n(2024, 12, 25, "Christmas")}},
      {"an edited occurrence with an empty DESCRIPTION keeps its date",
       cal(ev("UID:w\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Walk\r\n") +
           ev("UID:w\r\nRECURRENCE-ID;VALUE=DATE:20240102\r\nDTSTART;VALUE=DATE:20240102\r\nSUMMARY:Walk in the park\r\n"
              "DESCRIPTION:\r\n")),
       {n(2024, 1, 1, "Walk"), n(2024, 1, 3, "Walk"), n(2024, 1, 2, "Walk in the park")},
       {n(2024, 1, 1, "Walk"), n(2024, 1, 3, "Walk"), n(2024, 1, 2, "Walk in the park")}},
      {"a property folded right after its name",
       cal(ev("UID:f\r\nDTSTART\r\n ;VALUE=DATE\r\n :20030109\r\nSUMM\r\n ARY:Holi\r\n day\r\n")),
       {n(2003, 1, 9, "Holiday")}, {n(2003, 1, 9, "Holiday")}},
      {"UNTIL in UTC of a zoned weekly meeting keeps its last date",
       cal(ev("UID:m\r\nDTSTART;TZID=Europe/Berlin:20261012T100000\r\nRRULE:FREQ=WEEKLY;UNTIL=20261026T090000Z\r\n"
              "SUMMARY:Meeting\r\n")),
       {n(2026, 10, 12, "10:00 Meeting"), n(2026, 10, 19, "10:00 Meeting"), n(2026, 10, 26, "10:00 Meeting")},
       {n(2026, 10, 12, "4:00 Meeting"), n(2026, 10, 19, "4:00 Meeting"), n(2026, 10, 26, "5:00 Meeting")}},
      {"UNTIL in UTC west of UTC gains no date past its end",
       cal(ev("UID:c\r\nDTSTART;TZID=America/New_York:20240101T200000\r\nRRULE:FREQ=DAILY;UNTIL=20240103T010000Z\r\n"
              "SUMMARY:Class\r\n")),
       {n(2024, 1, 2, "2:00 Class"), n(2024, 1, 3, "2:00 Class")},
       {n(2024, 1, 1, "20:00 Class"), n(2024, 1, 2, "20:00 Class")}},
      {"EXDATE and RECURRENCE-ID in UTC of a zoned daily class",
       cal(ev("UID:k\r\nDTSTART;TZID=America/New_York:20240101T200000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
              "EXDATE:20240103T010000Z\r\nSUMMARY:Class\r\n") +
           ev("UID:k\r\nRECURRENCE-ID:20240104T010000Z\r\nDTSTART;TZID=America/New_York:20240103T210000\r\n"
              "SUMMARY:Class\r\n")),
       {n(2024, 1, 2, "2:00 Class"), n(2024, 1, 5, "2:00 Class"), n(2024, 1, 6, "2:00 Class"), n(2024, 1, 4, "3:00 Class")},
       {n(2024, 1, 1, "20:00 Class"), n(2024, 1, 4, "20:00 Class"), n(2024, 1, 5, "20:00 Class"),
        n(2024, 1, 3, "21:00 Class")}},
      {"an all-day series whose EXDATE and moved occurrence are written as midnight in a zone",
       cal(ev("UID:as\r\nDTSTART;VALUE=DATE:20240108\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
              "EXDATE;TZID=Europe/Berlin:20240110T000000\r\nSUMMARY:Course\r\n") +
           ev("UID:as\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240111T000000\r\nDTSTART;VALUE=DATE:20240113\r\n"
              "SUMMARY:Course moved\r\n")),
       {n(2024, 1, 8, "Course"), n(2024, 1, 9, "Course"), n(2024, 1, 12, "Course"), n(2024, 1, 13, "Course moved")},
       {n(2024, 1, 8, "Course"), n(2024, 1, 9, "Course"), n(2024, 1, 12, "Course"), n(2024, 1, 13, "Course moved")}},
      {"a timed series with an EXDATE that is a DATE: the date it is written on",
       cal(ev("UID:td\r\nDTSTART;TZID=Europe/Berlin:20240110T010000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
              "EXDATE;VALUE=DATE:20240111\r\nSUMMARY:Night\r\n")),
       {n(2024, 1, 10, "1:00 Night"), n(2024, 1, 12, "1:00 Night")},
       {n(2024, 1, 9, "19:00 Night"), n(2024, 1, 11, "19:00 Night")}},
      {"a time in UTC shown in the user's zone",
       cal(ev("UID:b\r\nDTSTART:20240105T023000Z\r\nSUMMARY:Book club\r\n")),
       {n(2024, 1, 5, "3:30 Book club")}, {n(2024, 1, 4, "21:30 Book club")}},
      {"a zone of the calendar's own, named as Outlook names it",
       cal(kOutlookZone + ev("UID:o\r\nDTSTART;TZID=W. Europe Standard Time:20240705T090000\r\nSUMMARY:Review\r\n") +
           ev("UID:p\r\nDTSTART;TZID=\"W. Europe Standard Time\":20240105T090000\r\nSUMMARY:Plan\r\n")),
       {n(2024, 7, 5, "9:00 Review"), n(2024, 1, 5, "9:00 Plan")}, {n(2024, 7, 5, "3:00 Review"), n(2024, 1, 5, "3:00 Plan")}},
      {"a floating time is the user's wall time", cal(ev("UID:fl\r\nDTSTART:20240105T070500\r\nSUMMARY:Run\r\n")),
       {n(2024, 1, 5, "7:05 Run")}, {n(2024, 1, 5, "7:05 Run")}},
      // RFC 5545 3.8.5.3: DTSTART is the first instance, given by the rule or not.
      {"DTSTART counts although its rule does not give it (every Friday the 13th)",
       cal(ev("UID:f13\r\nDTSTART;TZID=America/New_York:19970902T090000\r\n"
              "RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13;UNTIL=19990101T000000Z\r\nSUMMARY:Unlucky\r\n")),
       {n(1997, 9, 2, "15:00 Unlucky"), n(1998, 2, 13, "15:00 Unlucky"), n(1998, 3, 13, "15:00 Unlucky"),
        n(1998, 11, 13, "15:00 Unlucky")},
       {n(1997, 9, 2, "9:00 Unlucky"), n(1998, 2, 13, "9:00 Unlucky"), n(1998, 3, 13, "9:00 Unlucky"),
        n(1998, 11, 13, "9:00 Unlucky")}},
      {"CR line ends",
       "BEGIN:VCALENDAR\rVERSION:2.0\rBEGIN:VEVENT\rUID:cr\rDTSTART;VALUE=DATE:20240105\rSUMMARY:Mac\r\n  OS 9\rEND:VEVENT\r"
       "END:VCALENDAR\r",
       {n(2024, 1, 5, "Mac OS 9")}, {n(2024, 1, 5, "Mac OS 9")}},
      {"an all-day item without text", cal(ev("UID:e\r\nDTSTART;VALUE=DATE:20240105\r\n")),
       {n(2024, 1, 5, "(no title)")}, {n(2024, 1, 5, "(no title)")}},
      {"a timed item without text gives no note", cal(ev("UID:e\r\nDTSTART:20240105T101000Z\r\nSUMMARY:\r\n")), {}, {}, 0,
       "no text"},
      {"an override repeating its series' rule is that one occurrence",
       cal(ev("UID:g\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Gym\r\n") +
           ev("UID:g\r\nRECURRENCE-ID;VALUE=DATE:20240108\r\nDTSTART;VALUE=DATE:20240109\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
              "SUMMARY:Gym\r\n")),
       {n(2024, 1, 1, "Gym"), n(2024, 1, 15, "Gym"), n(2024, 1, 9, "Gym")},
       {n(2024, 1, 1, "Gym"), n(2024, 1, 15, "Gym"), n(2024, 1, 9, "Gym")}},
      {"a trailing blank stays, also at the end of a folded line",
       cal(ev("UID:t\r\nDTSTART;VALUE=DATE:20240105\r\nSUMMARY:Dentist \r\nDESCRIPTION:Dentist\r\n  \r\n")),
       {n(2024, 1, 5, "Dentist ")}, {n(2024, 1, 5, "Dentist ")}},
      {"a series emptied by its own exclusions",
       cal(ev("UID:x\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=2\r\nEXDATE;VALUE=DATE:20240101,20240102\r\n"
              "SUMMARY:Off\r\n")),
       {}, {}, 0, "excluded"},
      {"lenient: a DATE value with a time part",
       cal(ev("UID:d\r\nDTSTART;VALUE=DATE:20240105T193000\r\nDTEND;VALUE=DATE:20240106T000000\r\nSUMMARY:Theatre\r\n")),
       {n(2024, 1, 5, "Theatre")}, {n(2024, 1, 5, "Theatre")}, kDateWithTime},
      {"lenient: an empty RRULE", cal(ev("UID:r\r\nDTSTART;VALUE=DATE:20241003\r\nRRULE:\r\nSUMMARY:Unity day\r\n")),
       {n(2024, 10, 3, "Unity day")}, {n(2024, 10, 3, "Unity day")}, kEmptyRule},
      {"lenient: a yearly birthday begun before 1753",
       cal(ev("UID:y\r\nDTSTART;VALUE=DATE:17000612\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Old\r\n")),
       {n(1753, 6, 12, "Old", '@')}, {n(1753, 6, 12, "Old", '@')}, kBefore1753},
      {"lenient: a monthly series begun before 1753",
       cal(ev("UID:y\r\nDTSTART;VALUE=DATE:17000115\r\nRRULE:FREQ=MONTHLY;UNTIL=17530401\r\nSUMMARY:Rent\r\n")),
       {n(1753, 1, 15, "Rent"), n(1753, 2, 15, "Rent"), n(1753, 3, 15, "Rent")},
       {n(1753, 1, 15, "Rent"), n(1753, 2, 15, "Rent"), n(1753, 3, 15, "Rent")}, kBefore1753},
      {"lenient: Windows-1252 text",
       cal(ev("UID:l\r\nDTSTART;VALUE=DATE:20240105\r\nSUMMARY:Caf\xE9 \x80 5\r\n")),
       {n(2024, 1, 5, "Caf\xC3\xA9 \xE2\x82\xAC 5")}, {n(2024, 1, 5, "Caf\xC3\xA9 \xE2\x82\xAC 5")}, kNotUtf8},
      {"lenient: one line of Windows-1252 among lines of UTF-8",
       cal(ev("UID:m\r\nDTSTART;VALUE=DATE:20240105\r\nSUMMARY:Caf\xC3\xA9\r\nDESCRIPTION:cr\xE8me \x96 br\xFBl\xE9" "e\r\n")),
       {n(2024, 1, 5, "Caf\xC3\xA9\r\ncr\xC3\xA8me \xE2\x80\x93 br\xC3\xBBl\xC3\xA9" "e")},
       {n(2024, 1, 5, "Caf\xC3\xA9\r\ncr\xC3\xA8me \xE2\x80\x93 br\xC3\xBBl\xC3\xA9" "e")}, kNotUtf8},
  };
  for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
    // Made anew in each pass, so the zone is back to Berlin before the next pass and after the
    // loop.
    ZoneScope scope(zone);
    // Compared as a string_view, because == on two const char* would compare addresses.
    const bool berlin = std::string_view(zone) == "Europe/Berlin";
    for (const Case& c : cases) {
      unsigned lenient = 0;
      std::vector<ItemNotes> got = readBack(c.text, &lenient);
      std::vector<Note> notes;
      for (const ItemNotes& item : got) {
        // Notes are joined in file order, not sorted by date. For the daily class of five with one
        // date excluded and one moved, New York expects the 1st, 4th and 5th from the series, then
        // the 3rd from the separate item.
        notes.insert(notes.end(), item.notes.begin(), item.notes.end());
        if (item.notes.empty()) {
          // An item without notes is accepted only where the case expects one. This check is
          // needed beside the next, since find with an empty string succeeds at once.
          EXPECT_FALSE(c.noNote.empty()) << c.name << ": " << item.skipped;
          EXPECT_NE(item.skipped.find(c.noNote), std::string::npos) << c.name << ": " << item.skipped;
          // Having no text, or having every date excluded, is a property of the calendar and must
          // not be reported as a fault.
          EXPECT_FALSE(item.fault) << c.name;
        }
      }
      const std::vector<Note>& want = berlin ? c.berlin : c.newYork;
      EXPECT_EQ(notes.size(), want.size()) << c.name << " in " << zone;
      // The shorter length bounds the loop, so after a wrong count the notes both lists have are
      // still compared, and the message shows where they part.
      for (std::size_t i = 0; i < std::min(notes.size(), want.size()); ++i)
        EXPECT_EQ(notes[i], want[i]) << c.name << " in " << zone << ": note " << i << " is " << notes[i].text << " on "
                                     << notes[i].day << ", not " << want[i].text << " on " << want[i].day;
      EXPECT_EQ(lenient, c.leniencies) << c.name;
    }
  }
}

TEST(NoteEvent, ItemsThatCannotBeReadAreSkippedWithTheReason) {
  struct Case {
    std::string body;
    // A piece of the message, not all of it. The two dates outside the range are its direct
    // neighbours, 31 December 1752 and 1 January 2079. 30 February makes a rule that can never
    // give a date, and the item is then skipped although its DTSTART is a valid day.
    std::string reason;
  } cases[] = {
      {"DTSTART;VALUE=DATE:20010230\r\nSUMMARY:x\r\n", "its DTSTART 20010230 is not a valid date"},
      {"DTSTART:garbage\r\nSUMMARY:x\r\n", "DTSTART property"},
      {"DTSTART;VALUE=DATE:17521231\r\nSUMMARY:x\r\n", "outside 1753-2078"},
      {"DTSTART;VALUE=DATE:20790101\r\nSUMMARY:x\r\n", "outside 1753-2078"},
      {"SUMMARY:x\r\n", "no DTSTART"},
      {"DTSTART:20240101T100000\r\n", "no text"},
      {"DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=SOMETIMES\r\nSUMMARY:x\r\n", "RRULE"},
      {"DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\r\nSUMMARY:x\r\n", "RRULE"},
      {"DTSTART;VALUE=DATE:20240101\r\nEXDATE;VALUE=DATE:20240101\r\nSUMMARY:x\r\n", "every date of its series is excluded"},
  };
  for (const Case& c : cases) {
    std::vector<ItemNotes> got = readBack(vevent(c.body));
    ASSERT_EQ(got.size(), 1u) << c.body;
    EXPECT_TRUE(got[0].notes.empty()) << c.body;
    EXPECT_NE(got[0].skipped.find(c.reason), std::string::npos) << c.body << " -> " << got[0].skipped;
  }
}

TEST(NoteEvent, AnEndlessRuleStopsAtTheBoundAndSaysSo) {
  // A daily rule from 1900 to the end of 2078 would give some 65,000 notes, so the bound cuts it
  // and a remark tells the user.
  std::vector<ItemNotes> got = readBack(vevent("DTSTART;VALUE=DATE:19000101\r\nRRULE:FREQ=DAILY\r\nSUMMARY:x\r\n"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].notes.size(), static_cast<std::size_t>(kMaxNotesPerItem));
  ASSERT_EQ(got[0].remarks.size(), 1u);
  // The number is spelled out in this text, so it has to agree with kMaxNotesPerItem used above.
  EXPECT_NE(got[0].remarks[0].find("first 1000 dates"), std::string::npos);
  // A weekly rule near the end of the range stops at 31 December 2078, no remark.
  got = readBack(vevent("DTSTART;VALUE=DATE:20781201\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:x\r\n"));
  ASSERT_EQ(got.size(), 1u);
  // 1, 8, 15, 22 and 29 December; the next date, 5 January 2079, is out of range. Reaching the end
  // of the range is the normal end of an endless rule, hence no remark.
  EXPECT_EQ(got[0].notes.size(), 5u);
  EXPECT_TRUE(got[0].remarks.empty());
}

TEST(NoteEvent, ItemsAreNamedByUidElseSummary) {
  Component cal = parseCalendar(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:abc@x\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  std::vector<icalcomponent*> items = itemsOf(cal.get());
  ASSERT_EQ(items.size(), 3u);
  // The name is for messages to the user: the UID if there is one, else the quoted SUMMARY, else
  // the kind of component.
  EXPECT_EQ(itemName(items[0]), "UID abc@x");
  EXPECT_EQ(itemName(items[1]), "\"Lunch\"");
  EXPECT_EQ(itemName(items[2]), "a VTODO without UID or SUMMARY");
  // Text without any component gives an empty Component, which callers can test like a pointer.
  EXPECT_FALSE(parseCalendar("hello, world\n"));
}

TEST(NoteEvent, UpdateInPlaceKeepsWhatDayloDoesNotKnow) {
  std::string foreign =
      "BEGIN:VEVENT\r\nUID:from-phone-17\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240105\r\n"
      "DTEND;VALUE=DATE:20240106\r\nRRULE:FREQ=WEEKLY\r\nEXDATE;VALUE=DATE:20240112\r\nSUMMARY:Old\r\n"
      "CATEGORIES:Work,Family\r\nATTENDEE;CN=Anna:mailto:anna@example.com\r\nLOCATION:Room 4\r\n"
      "X-OTHER-APP:kept\r\nX-DAYLO-DISPLAY:FALSE\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Wake up\r\n"
      "TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
  Component ev = parseCalendar(foreign);
  ASSERT_TRUE(ev);
  // Differs from the event in day, repetition, visibility and text, so everything a note stands
  // for has to be rewritten. The '@' flag turns the weekly rule into a yearly one and, being a
  // visible kind, takes away X-DAYLO-DISPLAY.
  Note edited{day(2024, 2, 29), '@', "New text, with a comma\r\nand a second line"};
  updateEvent(ev.get(), edited, kStamp);
  std::string text = componentText(ev.get());
  // CATEGORIES is looked for in two pieces, so the check does not depend on how the comma between
  // them is written. "Wake up" is the DESCRIPTION of the alarm nested in the event, which must
  // survive the change of the event's own.
  for (const char* kept : {"UID:from-phone-17\r\n", "CATEGORIES:Work", "Family\r\n", "ATTENDEE;CN=Anna:mailto:anna@example.com\r\n",
                           "LOCATION:Room 4\r\n", "X-OTHER-APP:kept\r\n", "BEGIN:VALARM\r\n", "TRIGGER:-PT15M\r\n",
                           "DESCRIPTION:Wake up\r\n", "DTSTART;VALUE=DATE:20240229\r\n", "RRULE:FREQ=YEARLY\r\n",
                           "SUMMARY:New text\\, with a comma\r\n", "DTSTAMP:20261225T081500Z\r\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
  // EXDATE has to go along with the old rule, since its dates belonged to that series.
  for (const char* gone : {"FREQ=WEEKLY", "EXDATE", "SUMMARY:Old", "X-DAYLO-DISPLAY", "20240105"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
  std::vector<ItemNotes> back = readBack(text);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].notes, std::vector<Note>{edited});
}

TEST(NoteEvent, ATimedEventEditedOnItsDayStaysTimed) {
  Component ev = parseCalendar(
      "BEGIN:VEVENT\r\nUID:t\r\nDTSTART;TZID=Europe/Berlin:20240105T093000\r\nDTEND;TZID=Europe/Berlin:20240105T100000\r\n"
      "SUMMARY:Standup\r\nEND:VEVENT\r\n");
  ASSERT_TRUE(ev);
  // Read from the event's text, since readBack parses for itself. The calendar defines no zone, so
  // Europe/Berlin is found by its name.
  std::vector<ItemNotes> first = readBack(componentText(ev.get()));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].notes.size(), 1u);
  Note n = first[0].notes[0];
  EXPECT_EQ(n.text, "9:30 Standup");
  // The edited text still begins with "9:30 ", which the reader had put there from DTSTART.
  n.text += " moved to room 5";
  updateEvent(ev.get(), n, kStamp);
  std::string text = componentText(ev.get());
  EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20240105T093000\r\n"), std::string::npos) << text;
  // On an unchanged day DTSTART keeps its time, and the clock time is taken off the text again.
  // Left in SUMMARY, it would be read back as "9:30 9:30 Standup".
  EXPECT_NE(text.find("SUMMARY:Standup moved to room 5\r\n"), std::string::npos) << text;
  std::vector<ItemNotes> again = readBack(text);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].notes, std::vector<Note>{n});
}

TEST(NoteEvent, BrokenPropertiesAreNeverWrittenBack) {
  Component ev = parseCalendar("BEGIN:VEVENT\r\nUID:t\r\nDTSTART;VALUE=DATE:20240105\r\nLOCATION;X=\"unclosed:here\r\n"
                               "NOT A PROPERTY\r\nSUMMARY:x\r\nEND:VEVENT\r\n");
  ASSERT_TRUE(ev);
  std::string text = componentText(ev.get());
  // libical records a line it cannot parse as an X-LIC-ERROR property in the component;
  // componentText must leave these out.
  EXPECT_EQ(text.find("X-LIC-ERROR"), std::string::npos) << text;
  // SUMMARY stands after both broken lines, so this also shows that parsing went on past them.
  EXPECT_NE(text.find("SUMMARY:x\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace daylo::ical
