"""The calendar of the user's country in a real terminal (tmux, 80x25) and on
standard output: a country's holidays (DE-BY, GB) and none, the week from Monday in
the grid (a month whose 30th and 31st share cells) and in the year view, the
choice from the settings file, the command line over it, and the locale's
(de_DE.UTF-8, en_GB.UTF-8); --month with Monday first against ncal -M -b."""

import calendar
import datetime
import os
import subprocess
import sys
import tempfile
import unittest

import tmuxlib

from daylo_session import DayloDir, ScreenAssertions, cell_origin, main, start

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
import calendar_reference  # noqa: E402

LIGHT_BLUE = 9
MONDAY_HEADER = "      Mon      Tue       Wed       Thur      Fri       Sat       Sun"
SUNDAY_HEADER = "      Sun      Mon       Tue       Wed       Thur      Fri       Sat"


class LocalCalendarTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir()
        self.config = tempfile.mkdtemp(prefix="daylo-config-")
        self.env = {"XDG_CONFIG_HOME": self.config}

    def tearDown(self):
        self.home.remove()
        subprocess.run(["rm", "-rf", self.config], check=False)

    def settings(self, text):
        os.makedirs(os.path.join(self.config, "daylo"), exist_ok=True)
        with open(os.path.join(self.config, "daylo", "daylo.conf"), "w") as f:
            f.write(text)

    def month(self, *args, env=None):
        """daylo --month ...: its status, standard output and standard error."""
        e = dict(os.environ, LC_ALL="", LANG="C.UTF-8", XDG_CONFIG_HOME=self.config)
        e.update(env or {})
        p = subprocess.run([self.home.program, *args], capture_output=True, text=True, env=e)
        return p.returncode, p.stdout, p.stderr

    def cell_lines(self, lines, cell):
        x, y = cell_origin(cell)
        return [lines[y + i][x:x + 10].rstrip(" \u2502") for i in range(4)]

    def test_bavaria_in_german_with_monday_first_from_the_locale(self):
        env = dict(self.env, LC_ALL="", LANG="de_DE.UTF-8")
        with start(self.home, "2027-03-10 12:00:00", extra_env=env, args=["--holidays", "de-by"]) as t:
            lines = t.wait_for_text("March  2027")
            self.assertEqual(lines[1].rstrip(), MONDAY_HEADER)
            # 1 March 2027 is a Monday: cell 1; Good Friday the 26th, Easter Monday the 29th.
            self.assertEqual(self.cell_lines(lines, 1)[0], "    1")
            self.assertEqual(self.cell_lines(lines, 26), ["   26", "Karfreitag", "", ""])
            self.assertEqual(self.cell_lines(lines, 29), ["   29", "Oster-", "montag", ""])
            # A Sunday's cell: its tenth column lies under the frame.
            self.assertEqual(self.cell_lines(lines, 28)[1:3], ["Beginn", "Sommerzei"])
            self.assertRun(t, cell_origin(26)[0] + 3, cell_origin(26)[1], "26", fg=LIGHT_BLUE)
            self.assertNotIn("Easter", "\n".join(lines))

    def test_britain_boxing_day_moved_to_tuesday(self):
        with start(self.home, "2027-12-01 12:00:00", extra_env=self.env, args=["--holidays", "gb"]) as t:
            lines = t.wait_for_text("December  2027")
            self.assertEqual(lines[1].rstrip(), SUNDAY_HEADER)
            # 1 December 2027 is a Wednesday: day d in cell d + 3.
            self.assertEqual(self.cell_lines(lines, 28), ["   25", "Christmas", "Day", ""])
            self.assertEqual(self.cell_lines(lines, 29), ["   26", "Boxing Day", "", ""])
            self.assertEqual(self.cell_lines(lines, 30), ["   27", "Christmas", "Day", "(observed)"])
            self.assertEqual(self.cell_lines(lines, 31), ["   28", "Boxing Day", "(observed)", ""])
            self.assertRun(t, cell_origin(31)[0] + 3, cell_origin(31)[1], "28", fg=LIGHT_BLUE)
            self.assertNotIn("Thanks-", "\n".join(lines))

    def test_monday_first_shares_the_cells_of_the_30th_and_31st(self):
        # August 2027 starts on a Sunday: from Monday, the 1st is in cell 7 and the
        # 30th and 31st share the first two cells of the last row.
        with start(self.home, "2027-08-02 12:00:00", extra_env=self.env,
                   args=["--holidays", "none", "--week-starts", "monday"]) as t:
            lines = t.wait_for_text("August  2027")
            self.assertEqual(lines[1].rstrip(), MONDAY_HEADER)
            self.assertEqual(self.cell_lines(lines, 7)[0], "    1")
            self.assertEqual(self.cell_lines(lines, 29)[0], " 23/30")
            self.assertEqual(self.cell_lines(lines, 30)[0], " 24/31")
            self.assertEqual(self.cell_lines(lines, 35)[0], "   29")

    def test_year_view_from_monday(self):
        saved = calendar_reference.weeks_of, calendar_reference.INITIALS
        calendar_reference.weeks_of = calendar.Calendar(firstweekday=calendar.MONDAY).monthdayscalendar
        calendar_reference.INITIALS = "M  T  W  T  F  S  S"
        try:
            want = {first: calendar_reference.picture(2027, first) for first in (1, 7)}
        finally:
            calendar_reference.weeks_of, calendar_reference.INITIALS = saved
        with start(self.home, "2027-03-10 12:00:00", extra_env=self.env, args=["--week-starts", "monday"]) as t:
            t.wait_for_text("March  2027")
            t.send_keys("M-y")
            t.wait_for(lambda lines: len(lines) == 25 and [l[1:79] for l in lines[1:21]] == want[1],
                       what="January-June 2027 from Monday")
            t.send_keys("M-d")
            t.wait_for(lambda lines: len(lines) == 25 and [l[1:79] for l in lines[1:21]] == want[7],
                       what="July-December 2027 from Monday")

    def test_no_holidays_gives_the_plain_grid(self):
        with start(self.home, "2027-12-01 12:00:00", extra_env=self.env, args=["--holidays", "none"]) as t:
            lines = t.wait_for_text("December  2027")
            for cell in range(4, 35):
                self.assertEqual(self.cell_lines(lines, cell)[1:], ["", "", ""], cell)
            cells = t.cells()
            self.assertEqual([(x, y) for y, row in enumerate(cells[3:23], 3) for x, c in enumerate(row[1:71], 1)
                              if c.fg == LIGHT_BLUE and c.ch != " "], [])

    # --- the settings file and the locale, on standard output ----------------

    def test_settings_file_keys_and_the_command_line_over_them(self):
        # Relative names are taken from the settings file's directory.
        notes = os.path.join(self.config, "daylo", "notes.dat")
        vdir = os.path.join(self.config, "daylo", "mirror")
        self.settings("# my calendar\n\nholidays = de-by\n ; the week\nweek-starts = Monday\n"
                      "notes = notes.dat\nvdir = mirror\n")
        status, out, _ = self.month("--month", "2027-03")
        self.assertEqual(status, 0)
        lines = out.split("\n")
        self.assertEqual(lines[1], MONDAY_HEADER)
        self.assertIn("Good", lines[16])
        # The notes file of the settings (relative to the file).
        serial = (datetime.date(2027, 3, 10) - datetime.date(1899, 12, 30)).days
        with open(notes, "wb") as f:
            f.write(str(serial).encode() + b"*Settings note\xee")
        status, out, _ = self.month("--month", "2027-03")
        self.assertIn("Settings", out)
        # The command line over the file.
        status, out, _ = self.month("--month", "2027-03", "--holidays", "us", "--week-starts", "sunday")
        lines = out.split("\n")
        self.assertEqual(lines[1], SUNDAY_HEADER)
        self.assertNotIn("Good", out)
        self.assertIn("Easter", out)
        # --help lists the keys.
        status, out, _ = self.month("--help")
        for key in ("holidays", "week-starts", "notes", "vdir"):
            self.assertIn("\n  " + key, out)
        # The vdir of the settings is the one the program mirrors in.
        with start(self.home, "2027-03-10 12:00:00", extra_env=self.env) as t:
            lines = t.wait_for_text("March  2027")
            self.assertEqual(lines[1].rstrip(), MONDAY_HEADER)
            self.assertTrue(os.path.isdir(vdir))

    def test_settings_file_mistakes(self):
        cases = [
            ("colour = red\n", 1, "colour", "unknown key"),
            ("\nweek-starts = tuesday\n", 2, "week-starts", "neither monday nor sunday"),
            ("holidays = xx\n", 1, "holidays", "no holidays are known"),
            ("holidays = de-xx\n", 1, "holidays", "is no region of Germany"),
            ("holidays = de\nholidays = fr\n", 2, "holidays", "given twice"),
            ("notes\n", 1, None, "not a line of key = value"),
        ]
        path = os.path.join(self.config, "daylo", "daylo.conf")
        for text, line, key, what in cases:
            self.settings(text)
            status, out, err = self.month("--month", "2027-03")
            self.assertEqual(status, 2, text)
            self.assertEqual(out, "")
            self.assertIn(f"{path}:{line}: ", err)
            if key:
                self.assertIn(f"key '{key}'", err)
            self.assertIn(what, err)
        # Before the terminal is even looked at: the settings' line, not the
        # terminal's, for a start without one.
        self.settings("colour = red\n")
        status, out, err = self.month(env={"TERM": "dumb"})
        self.assertEqual(status, 2)
        self.assertIn("unknown key", err)

    def test_locale_chooses_country_and_first_day(self):
        for lang, header, want, unwanted in (
                ("de_DE.UTF-8", MONDAY_HEADER, "nachtstag", "Boxing"),
                ("en_GB.UTF-8", MONDAY_HEADER, "Boxing Day", "nachtstag"),
                ("C.UTF-8", SUNDAY_HEADER, "Christmas", "Boxing")):
            status, out, _ = self.month("--month", "2027-12", env={"LANG": lang})
            self.assertEqual(status, 0)
            self.assertEqual(out.split("\n")[1], header, lang)
            self.assertIn(want, out, lang)
            self.assertNotIn(unwanted, out, lang)
        # LC_TIME before LANG.
        status, out, _ = self.month("--month", "2027-12", env={"LANG": "C.UTF-8", "LC_TIME": "en_GB.UTF-8"})
        self.assertIn("Boxing Day", out)

    def test_holidays_of_a_calendar_file_and_a_vdir(self):
        """The all-day events of an iCalendar file (a yearly one every year), or of
        every item of a vdir, as the holidays; a timed event is none."""
        def event(uid, start, summary, extra=""):
            return (f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20260101T000000Z\r\n{start}\r\n"
                    f"SUMMARY:{summary}\r\n{extra}END:VEVENT\r\n")

        def calendar(*events):
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + "".join(events) + "END:VCALENDAR\r\n"
        ics = os.path.join(self.config, "school.ics")
        with open(ics, "w") as f:
            f.write(calendar(event("a", "DTSTART;VALUE=DATE:20270315", "Spring break"),
                             event("b", "DTSTART;VALUE=DATE:20200601", "Town fair", "RRULE:FREQ=YEARLY\r\n"),
                             event("c", "DTSTART:20270316T090000Z", "Timed meeting")))
        status, out, err = self.month("--month", "2027-03", "--holidays", ics)
        self.assertEqual(status, 0, err)
        self.assertIn("Spring", out)
        self.assertNotIn("Timed", out)
        self.assertNotIn("Easter", out)
        status, out, _ = self.month("--month", "2027-06", "--holidays", ics)
        self.assertIn("Town fair", out)
        # A vdir: one event a file.
        vdir = os.path.join(self.config, "holidays")
        os.makedirs(vdir)
        for name, ev in (("1.ics", event("x", "DTSTART;VALUE=DATE:20270317", "Saint Day")),
                         ("2.ics", event("y", "DTSTART;VALUE=DATE:20270318", "Local Day"))):
            with open(os.path.join(vdir, name), "w") as f:
                f.write(calendar(ev))
        status, out, _ = self.month("--month", "2027-03", "--holidays", vdir + "/")
        self.assertEqual(status, 0)
        self.assertIn("Saint Day", out)
        self.assertIn("Local Day", out)
        # A file that is not there: a plain message and status 1, nothing printed.
        status, out, err = self.month("--month", "2027-03", "--holidays", os.path.join(self.config, "no.ics"))
        self.assertEqual((status, out), (1, ""))
        self.assertIn("no.ics cannot be read: File not found", err)

    def test_agenda_follows_the_same_choice(self):
        # Good Friday to Easter Monday 2027 in Bavaria, with the EU's summer time on
        # 28 March (Easter Sunday, no holiday there), in German from the settings
        # file and the locale, in English under an English locale; then none.
        self.settings("holidays = de-by\n")
        when = tmuxlib.faketime_env("2027-03-26 12:00:00")
        status, out, _ = self.month("--agenda", "4", env=dict(when, LANG="de_DE.UTF-8"))
        self.assertEqual(status, 0)
        self.assertEqual([l.split("  ", 1)[1] for l in out.splitlines()], ["Karfreitag", "Beginn Sommerzeit", "Ostermontag"])
        status, out, _ = self.month("--agenda", "4", env=dict(when, LANG="en_GB.UTF-8"))
        self.assertEqual([l.split("  ", 1)[1] for l in out.splitlines()], ["Good Friday", "Summer time begins", "Easter Monday"])
        status, out, _ = self.month("--agenda", "4", "--holidays", "none", env=when)
        self.assertEqual((status, out), (0, ""))

    def test_month_from_monday_against_ncal(self):
        for i in range(40):
            year, month = 2025 + i // 12, 1 + i % 12
            status, out, _ = self.month("--month", f"{year}-{month:02d}", "--week-starts", "monday",
                                        "--holidays", "none")
            self.assertEqual(status, 0)
            rows = out.split("\n")
            weeks = [[None] * 7 for _ in range(6)]
            for r in range(5):
                line = rows[3 + 4 * r]
                for c in range(7):
                    text = line[1 + 10 * c:11 + 10 * c].strip()
                    if "/" in text:
                        a, b = text.split("/")
                        weeks[r][c], weeks[5][c] = int(a), int(b)
                    elif text:
                        weeks[r][c] = int(text)
            ours = [w for w in weeks if any(w)]
            # A sixth row's days stand a week below, in the rows ncal gives them.
            if any(weeks[5]):
                ours = [w for w in weeks[:5] if any(w)]
                ours.append(weeks[5])
            ncal = subprocess.run(["ncal", "-M", "-b", "-h", str(month), str(year)], capture_output=True,
                                  text=True, check=True).stdout.split("\n")[2:]
            theirs = []
            for line in ncal:
                if not line.strip():
                    continue
                theirs.append([int(line[3 * c:3 * c + 2]) if line[3 * c:3 * c + 2].strip() else None
                               for c in range(7)])
            self.assertEqual(ours, theirs, f"{year}-{month}")


if __name__ == "__main__":
    main()
