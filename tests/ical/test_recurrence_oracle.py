"""The import's occurrences of recurring series held against an independent reading,
python3-recurring-ical-events: for series with time zones, UNTIL, COUNT, EXDATE,
RDATE and RECURRENCE-ID (in UTC and in the zone), the import gives a note on exactly
the dates the independent reading gives, in the user's zone (Europe/Berlin and
America/New_York), and each timed note begins with the user's time of it. (The
independent reading matches a RECURRENCE-ID in UTC by its date as written, so the one
here names a time whose UTC date is the zone's; the note tests hold the import to
the instant where the two dates differ.) RFC 5545's own examples of such series give
the dates the standard lists for them.

    /usr/bin/python3 test_recurrence_oracle.py DAYLO"""

import datetime
import os
import subprocess
import sys
import tempfile
import unittest
import zoneinfo

import icalendar
import recurring_ical_events

DAYLO = None
EPOCH = datetime.date(1899, 12, 30)
ZONES = ["Europe/Berlin", "America/New_York"]


def calendar(*events):
    body = "".join("BEGIN:VEVENT\r\nDTSTAMP:20240101T000000Z\r\n" + e + "END:VEVENT\r\n" for e in events)
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + body + "END:VCALENDAR\r\n"


SERIES = {
    "weekly in Berlin, UNTIL in UTC, EXDATE in UTC, RDATE in the zone": calendar(
        "UID:a\r\nDTSTART;TZID=Europe/Berlin:20261005T100000\r\nDTEND;TZID=Europe/Berlin:20261005T110000\r\n"
        "RRULE:FREQ=WEEKLY;UNTIL=20261130T090000Z\r\nEXDATE:20261019T080000Z\r\n"
        "RDATE;TZID=Europe/Berlin:20261021T230000\r\nSUMMARY:Meeting\r\n"),
    "daily in New York, COUNT, EXDATE in the zone, moved in UTC and in the zone": calendar(
        "UID:b\r\nDTSTART;TZID=America/New_York:20240301T100000\r\nDTEND;TZID=America/New_York:20240301T110000\r\n"
        "RRULE:FREQ=DAILY;COUNT=20\r\nEXDATE;TZID=America/New_York:20240305T100000,20240312T100000\r\nSUMMARY:Class\r\n",
        "UID:b\r\nRECURRENCE-ID:20240308T150000Z\r\nDTSTART;TZID=America/New_York:20240309T230000\r\n"
        "DTEND;TZID=America/New_York:20240309T233000\r\nSUMMARY:Class\r\n",
        "UID:b\r\nRECURRENCE-ID;TZID=America/New_York:20240315T100000\r\n"
        "DTSTART;TZID=America/New_York:20240316T060000\r\nDTEND;TZID=America/New_York:20240316T070000\r\n"
        "SUMMARY:Class\r\n"),
    "all-day monthly on the last day, COUNT, EXDATE and RDATE": calendar(
        "UID:c\r\nDTSTART;VALUE=DATE:20240131\r\nDTEND;VALUE=DATE:20240201\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=12\r\n"
        "EXDATE;VALUE=DATE:20240430\r\nRDATE;VALUE=DATE:20240515\r\nSUMMARY:Rent\r\n"),
    "all-day daily and weekly until a date-time in UTC, as Apple and Outlook write it": calendar(
        "UID:i\r\nDTSTART;VALUE=DATE:20240108\r\nDTEND;VALUE=DATE:20240109\r\nRRULE:FREQ=DAILY;UNTIL=20240110T235959Z\r\n"
        "SUMMARY:Course\r\n",
        "UID:j\r\nDTSTART;VALUE=DATE:20240108\r\nDTEND;VALUE=DATE:20240109\r\nRRULE:FREQ=WEEKLY;UNTIL=20240122T000000Z\r\n"
        "SUMMARY:Shift\r\n"),
    "UTC times twice a week until a date-time": calendar(
        "UID:d\r\nDTSTART:20240101T233000Z\r\nDTEND:20240102T000000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240228T233000Z\r\n"
        "EXDATE:20240110T233000Z\r\nSUMMARY:Call\r\n",
        "UID:d\r\nRECURRENCE-ID:20240117T233000Z\r\nDTSTART:20240118T120000Z\r\nDTEND:20240118T130000Z\r\nSUMMARY:Call\r\n"),
    "yearly in Berlin on the last Sunday of March, across the change to summer time": calendar(
        "UID:e\r\nDTSTART;TZID=Europe/Berlin:20200329T013000\r\nDTEND;TZID=Europe/Berlin:20200329T014500\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;COUNT=8\r\nSUMMARY:Night\r\n"),
    "monthly in New York with an interval, UNTIL in UTC at the last occurrence": calendar(
        "UID:f\r\nDTSTART;TZID=America/New_York:20230115T183000\r\nDTEND;TZID=America/New_York:20230115T193000\r\n"
        "RRULE:FREQ=MONTHLY;INTERVAL=2;UNTIL=20240115T233000Z\r\nSUMMARY:Board\r\n"),
    "every other week begun in 1700, read from 1753 on": calendar(
        "UID:g\r\nDTSTART;VALUE=DATE:17000104\r\nDTEND;VALUE=DATE:17000105\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=17530601\r\n"
        "SUMMARY:Market\r\n"),
    "monthly on the second Tuesday begun in 1699, in New York": calendar(
        "UID:h\r\nDTSTART;TZID=America/New_York:16990112T090000\r\nDTEND;TZID=America/New_York:16990112T100000\r\n"
        "RRULE:FREQ=MONTHLY;BYDAY=2TU;UNTIL=17540101T000000Z\r\nSUMMARY:Council\r\n"),
}

# RFC 5545's own examples (3.8.5.3) of a zoned start with UNTIL in UTC, with the
# first and last dates and the number of occurrences it lists for them.
RFC_EXAMPLES = {
    "daily until December 24, 1997": (calendar(
        "UID:rfc-daily\r\nDTSTART;TZID=America/New_York:19970902T090000\r\nRRULE:FREQ=DAILY;UNTIL=19971224T000000Z\r\n"
        "SUMMARY:Daily\r\n"), datetime.date(1997, 9, 2), datetime.date(1997, 12, 23), 113),
    "every other week on Monday, Wednesday and Friday until December 24, 1997": (calendar(
        "UID:rfc-weekly\r\nDTSTART;TZID=America/New_York:19970901T090000\r\n"
        "RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR\r\nSUMMARY:Weekly\r\n"),
        datetime.date(1997, 9, 1), datetime.date(1997, 12, 22), 25),
}
SERIES.update({"RFC 5545: " + name: example[0] for name, example in RFC_EXAMPLES.items()})


def day_of(serial_key):
    k = serial_key.decode()
    if k[0].isalpha():
        s = -((ord(k[0]) - ord("A") + 1) * 10000 + int(k[1:]))
    else:
        s = int(k)
    return EPOCH + datetime.timedelta(days=s)


def daylo_notes(text, zone):
    """(date, text) of every note the import makes of `text` under TZ=zone."""
    with tempfile.TemporaryDirectory() as d:
        source = os.path.join(d, "in.ics")
        notes = os.path.join(d, "CAL.DAT")
        with open(source, "w", newline="") as f:
            f.write(text)
        r = subprocess.run([DAYLO, "--notes", notes, "--import-ics", source], capture_output=True,
                           env=dict(os.environ, TZ=zone), timeout=60)
        assert r.returncode == 0, r.stderr.decode()
        with open(notes, "rb") as f:
            records = [r for r in f.read().split(b"\xee") if r]
    out = []
    for rec in records:
        for paragraph in rec[6:].decode().split("\r\n\r\n"):  # one day's notes are joined by a blank line
            out.append((day_of(rec[:5]), paragraph))
    return sorted(out)


def oracle(text, zone):
    """(date, "H:MM") of every occurrence, in the user's zone ("" for a date)."""
    tz = zoneinfo.ZoneInfo(zone)
    cal = icalendar.Calendar.from_ical(text)
    out = []
    for ev in recurring_ical_events.of(cal).between(datetime.date(1753, 1, 1), datetime.date(2079, 1, 1)):
        start = ev["DTSTART"].dt
        if isinstance(start, datetime.datetime):
            if start.tzinfo is not None:
                # To the nearest minute: pytz rounds a zone's local mean time of
                # before 1900 to minutes, the system's database does not.
                start = (start.astimezone(tz) + datetime.timedelta(seconds=30)).replace(second=0)
            out.append((start.date(), "%d:%02d" % (start.hour, start.minute)))
        else:
            out.append((start, ""))
    return sorted(out)


class RecurrenceOracle(unittest.TestCase):
    def test_the_same_occurrences_where_the_user_lives(self):
        for name, text in SERIES.items():
            for zone in ZONES:
                with self.subTest(series=name, zone=zone):
                    want = oracle(text, zone)
                    got = [(d, t.split(" ")[0] if ":" in t.split(" ")[0] else "") for d, t in daylo_notes(text, zone)]
                    self.assertEqual(sorted(got), want)

    def test_the_standards_own_examples_give_the_dates_it_lists(self):
        for name, (text, first, last, count) in RFC_EXAMPLES.items():
            with self.subTest(example=name):
                got = daylo_notes(text, "America/New_York")
                self.assertEqual((got[0][0], got[-1][0], len(got)), (first, last, count))
                self.assertTrue(all(t.startswith("9:00 ") for _, t in got), got)


if __name__ == "__main__":
    DAYLO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
