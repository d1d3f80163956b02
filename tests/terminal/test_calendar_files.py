"""The iCalendar options beside a running calendar: an import is refused while a copy
runs on the same notes (and the notes stay as they were), an export works all the
same, and after the quit the imported events show in the month grid."""

import os
import subprocess
import unittest

import tmuxlib
from daylo_session import DayloDir, main, start

EE = b"\xee"
NOTES = b"35250*Dentist 3pm" + EE  # 4 July 1996

CALENDAR = (b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
            b"BEGIN:VEVENT\r\nUID:lunch@example.com\r\nDTSTART;VALUE=DATE:20000215\r\n"
            b"SUMMARY:Lunch with Anna\r\nEND:VEVENT\r\n"
            b"BEGIN:VEVENT\r\nUID:standup@example.com\r\nDTSTART;TZID=Europe/Berlin:20000216T093000\r\n"
            b"SUMMARY:Standup\r\nEND:VEVENT\r\n"
            b"END:VCALENDAR\r\n")


class CalendarFilesTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(NOTES)

    def tearDown(self):
        self.home.remove()

    def run_program(self, *args, stdin=None):
        # The user lives in Berlin: the standup's time is shown in the user's zone.
        env = tmuxlib.child_env({"TZ": "Europe/Berlin"})
        return subprocess.run([self.home.program, *args], input=stdin, capture_output=True, timeout=30, env=env)

    def test_an_import_waits_for_the_running_copy_and_then_shows_in_the_grid(self):
        with start(self.home) as t:
            t.wait_for_text("February  2000")
            r = self.run_program("--import-ics", "-", stdin=CALENDAR)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stdout, b"")
            self.assertIn(b"in use by another copy", r.stderr)
            self.assertEqual(self.home.read_caldat(), NOTES)

            r = self.run_program("--export-ics", "-")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn(b"SUMMARY:Dentist 3pm\r\n", r.stdout)

            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

        r = self.run_program("--import-ics", "-", stdin=CALENDAR)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"2 added, 0 already present, 0 skipped\n")
        with start(self.home) as t:
            t.wait_for_text("Lunch")
            t.wait_for_text("9:30")
            self.assertIn("Standup", "\n".join(t.text()))


if __name__ == "__main__":
    main()
