"""--month and --agenda: the month as the month view shows it in tmux, line for
line; this month under a fixed date; the range errors; the coming days; both
without a terminal, beside a running copy that holds the notes' lock, and never
writing the notes."""

import datetime
import os
import subprocess
import unittest

import tmuxlib
from daylo_session import DayloDir, main, start
from test_command_line import run_in_pty

EE = b"\xee"
GRID_WIDTH = 72  # the columns left of the buttons


def rec(day, flag, text):
    """A record of CAL.DAT for the date `day` (YYYY-MM-DD): its key is the date serial."""
    serial = (datetime.date.fromisoformat(day) - datetime.date(1899, 12, 30)).days
    return str(serial).encode() + flag + text + EE


# A note on St. Valentine's Day 2025, today in the first screen (today's cell has
# the label before the words); 14 March 2025 shown, 16 March hidden; a yearly note
# on 30 March, which March 2025 shows in a shared cell (23/30); 2 April 2025 shown.
NOTES = (rec("2025-02-14", b"*", b"Roses") + rec("2025-03-14", b"*", b"Pi day party tonight") + rec("2025-03-16", b" ", b"Hidden") +
         rec("2000-03-30", b"@", b"Yearly on a shared cell") + rec("2025-04-02", b"*", b"Taxes due"))


def run_plain(home, args, when, extra_env=None):
    """daylo without a terminal (standard input /dev/null, a session of its own, no
    TERM) under a fixed date."""
    env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
    env.update(tmuxlib.faketime_env(when))
    env.update(extra_env or {})
    return subprocess.run([home.program] + args, stdin=subprocess.DEVNULL, capture_output=True,
                          start_new_session=True, env=env, timeout=20)


def grid(lines):
    """The month view as the printed page has it: the rows without the buttons."""
    return [l[:GRID_WIDTH].rstrip() for l in lines]


class MonthTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(NOTES)

    def tearDown(self):
        self.home.remove()

    def test_month_is_the_screen_of_the_same_month_line_for_line(self):
        # Today's month (today marked, its order in the cell), then months reached
        # with PgDn: a six-week month with shared cells, one with a hidden note.
        when = "2025-02-14 09:00:00"
        with start(self.home, when) as t:
            screen = t.wait_for_text("February  2025")
            for month in ("", "2025-03", "2025-04", "2025-05"):
                with self.subTest(month=month):
                    if month:
                        t.send_keys("PageDown")
                        title = {"2025-03": "March  2025", "2025-04": "April  2025", "2025-05": "May  2025"}[month]
                        screen = t.wait_for_text(title)
                    r = run_plain(self.home, ["--month", month] if month else ["--month"], when)
                    self.assertEqual((r.returncode, r.stderr), (0, b""))
                    out = r.stdout.decode()
                    self.assertNotIn("\r", out)
                    self.assertTrue(out.endswith("\n"))
                    self.assertEqual(out.split("\n")[:-1], grid(screen))
            # A running copy holds the lock; --month and --agenda read all the same.
            r = run_plain(self.home, ["--agenda=1"], "2025-03-14 08:00:00")
            self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"2025-03-14 Fri  Pi day party tonight\n", b""))
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), NOTES)
        self.assertEqual(sorted(os.listdir(self.home.path)), ["CAL.DAT", "daylo"])

    def test_default_month_is_this_month_and_the_forms_of_the_argument(self):
        cases = [
            ("2026-12-25 10:00:00", ["--month"], "December  2026"),
            ("2000-02-29 23:59:00", ["--month"], "February  2000"),
            ("2026-12-25 10:00:00", ["--month", "1753-01"], "January  1753"),
            ("2026-12-25 10:00:00", ["--month=2078-12"], "December  2078"),
            ("2026-12-25 10:00:00", ["--notes", "CAL.DAT", "--month", "2025-03"], "March  2025"),
        ]
        for when, args, title in cases:
            with self.subTest(args=args, when=when):
                r = run_plain(self.home, args, when)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                lines = r.stdout.decode().split("\n")
                self.assertEqual(lines[0].strip(), title)
                self.assertEqual(lines[1], "      Sun      Mon       Tue       Wed       Thur      Fri       Sat")
                self.assertEqual(len(lines), 26)  # 25 rows, each ended by LF

    def test_range_and_form_errors_say_so_with_status_2(self):
        cases = [
            (["--month", "1752-12"], "daylo: the month 1752-12 is outside the calendar (1753-01 to 2078-12)\n"),
            (["--month=2079-01"], "daylo: the month 2079-01 is outside the calendar (1753-01 to 2078-12)\n"),
            (["--month", "2026-13"], "daylo: the month 2026-13 is out of range: MM must be from 01 to 12\n"),
            (["--month", "2026-1x"], "daylo: option '--month' takes a month as YYYY-MM, not '2026-1x'\n"),
            (["--month", "December"], "daylo: option '--month' takes a month as YYYY-MM, not 'December'\n"),
            (["--agenda", "0"], "daylo: option '--agenda' takes a number of days from 1 to 119069, not '0'\n"),
            (["--agenda=x"], "daylo: option '--agenda' takes a number of days from 1 to 119069, not 'x'\n"),
            (["--agenda", "-3"], "daylo: option '--agenda' takes a number of days from 1 to 119069, not '-3'\n"),
        ]
        for args, first in cases:
            with self.subTest(args=args):
                r = run_plain(self.home, args, "2026-12-25 10:00:00")
                self.assertEqual((r.returncode, r.stdout), (2, b""))
                err = r.stderr.decode()
                self.assertTrue(err.startswith(first + "Usage: daylo "), err)
        self.assertEqual(self.home.read_caldat(), NOTES)

    def test_no_terminal_is_touched(self):
        # On a terminal of its own, the month reaches it as plain lines: no escape
        # sequence, the terminal's modes as they were.
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "tmux-256color"}
        env.update(tmuxlib.faketime_env("2025-03-14 12:00:00"))
        plain = run_plain(self.home, ["--month"], "2025-03-14 12:00:00").stdout
        for args, want in ((["--month"], plain), (["--agenda", "1"], b"2025-03-14 Fri  Pi day party tonight\n")):
            with self.subTest(args=args):
                modes = []
                status, shown, err = run_in_pty(self.home.program, args, env, modes=modes)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(shown, want.replace(b"\n", b"\r\n"))  # the terminal's own LF to CR LF
                self.assertEqual(modes[0], modes[1])


class UnusableNotesTest(unittest.TestCase):
    """Notes that cannot be read are said on standard error with status 1 and nothing
    on standard output, so that a script never shows a month or days without them."""

    def setUp(self):
        self.home = DayloDir(NOTES)

    def tearDown(self):
        self.home.remove()

    def test_notes_too_large_unreadable_or_no_file_are_said_with_status_1(self):
        big = os.path.join(self.home.path, "big.dat")
        with open(big, "wb") as f:
            f.truncate((256 << 20) + 1)  # sparse: costs no disk
        closed = os.path.join(self.home.path, "closed.dat")
        with open(closed, "wb") as f:
            f.write(NOTES)
        os.chmod(closed, 0)
        os.chmod(self.home.path, 0o755)
        directory = os.path.join(self.home.path, "dir")
        os.mkdir(directory)
        fifo = os.path.join(self.home.path, "pipe")
        os.mkfifo(fifo)

        def as_nobody():
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)

        cases = [
            (big, None, f"daylo: {big} is too large to be a notes file ({(256 << 20) + 1} bytes, "
                        "at most 256 MiB); it is left as it is\n"),
            (closed, as_nobody, f"daylo: the notes in {closed} cannot be read: Permission denied\n"),
            (directory, None, f"daylo: the notes file {directory} is a directory\n"),
            (fifo, None, f"daylo: the notes file {fifo} is not a regular file\n"),
            ("/dev/zero", None, "daylo: the notes file /dev/zero is not a regular file\n"),
        ]
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        env.update(tmuxlib.faketime_env("2025-03-14 08:00:00"))
        for path, user, err in cases:
            for report in (["--month"], ["--agenda"], ["--month", "2025-02"], ["--agenda=3"]):
                with self.subTest(path=path, report=report):
                    if user and os.geteuid() != 0:
                        self.skipTest("needs root to run as user nobody")
                    r = subprocess.run([self.home.program, "--notes", path] + report, stdin=subprocess.DEVNULL,
                                       capture_output=True, env=env, timeout=20, preexec_fn=user)
                    self.assertEqual((r.returncode, r.stdout, r.stderr.decode()), (1, b"", err))
        # A file that is not there yet is no notes: the month and the days without them.
        r = run_plain(self.home, ["--notes", os.path.join(self.home.path, "new.dat"), "--agenda=1"],
                      "2025-02-14 08:00:00")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"2025-02-14 Fri  St. Valentine Day\n", b""))
        self.assertEqual(os.stat(big).st_blocks, 0)
        self.assertEqual(sorted(os.listdir(self.home.path)), ["CAL.DAT", "big.dat", "closed.dat", "daylo", "dir", "pipe"])

    def test_the_own_notes_too_large_are_said_too(self):
        os.truncate(self.home.caldat, (256 << 20) + 1)
        for report in (["--month"], ["--agenda"]):
            with self.subTest(report=report):
                r = run_plain(self.home, report, "2025-03-14 08:00:00")
                self.assertEqual((r.returncode, r.stdout), (1, b""))
                self.assertEqual(r.stderr.decode(), f"daylo: {self.home.caldat} is too large to be a notes file "
                                                     f"({(256 << 20) + 1} bytes, at most 256 MiB); it is left as it is\n")


class AgendaTest(unittest.TestCase):
    """The coming days, from the command line."""

    def setUp(self):
        self.home = DayloDir(
            rec("2026-12-24", b"*", b"Carols at 6") +
            rec("2026-12-24", b" ", b"Wrap presents") +
            rec("2020-12-25", b"@", b"Family lunch") +
            rec("2019-12-31", b"^", b"Fireworks\r\nbring ear plugs") +
            rec("2027-01-01", b"*", b"Brunch"))

    def tearDown(self):
        self.home.remove()

    def test_the_coming_days_as_a_table(self):
        week = ("2026-12-24 Thu  Carols at 6\n"
                "2026-12-24 Thu  Wrap presents\n"
                "2026-12-25 Fri  Christmas\n"
                "2026-12-25 Fri  Family lunch\n")
        cases = [
            ("2026-12-24 07:00:00", ["--agenda"], week),          # 7 days: to 30 December
            ("2026-12-24 07:00:00", ["--agenda", "2"], week),
            ("2026-12-24 23:59:00", ["--agenda=1"], week.split("2026-12-25")[0]),
            ("2026-12-26 07:00:00", ["--agenda", "5"], ""),       # nothing falls on them
            ("2026-12-30 07:00:00", ["--agenda", "4"],             # over the year's end
             "2026-12-31 Thu  Fireworks\n"
             "                bring ear plugs\n"
             "2027-01-01 Fri  New Year's Day\n"
             "2027-01-01 Fri  Brunch\n"),
            ("2078-12-31 07:00:00", ["--agenda", "3"],             # the calendar's last day
             "2078-12-31 Sat  Fireworks\n"
             "                bring ear plugs\n"),
        ]
        for when, args, want in cases:
            with self.subTest(args=args, when=when):
                r = run_plain(self.home, args, when)
                self.assertEqual((r.returncode, r.stdout.decode(), r.stderr), (0, want, b""))

    def test_the_coming_days_go_out_as_they_are_made(self):
        """Decades of days over a large yearly note on every day of the year: the
        output is many times what the program holds at its peak, which is about
        what one day needs (the lines were once all made in memory first)."""
        text = b"\r\n".join(b"line %02d " % n + b"x" * 100 for n in range(20))
        notes = b"".join(rec((datetime.date(2000, 1, 1) + datetime.timedelta(days=d)).isoformat(), b"@", text)
                         for d in range(366))
        home = DayloDir(notes)
        try:
            env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
            env.update(tmuxlib.faketime_env("2000-01-01 07:00:00"))

            def peak(days):
                p = subprocess.Popen([home.program, "--agenda", str(days)], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True,
                                     env=env)
                size = 0
                while chunk := p.stdout.read(1 << 20):
                    size += len(chunk)
                p.stdout.close()
                _, status, usage = os.wait4(p.pid, 0)
                p.returncode = os.waitstatus_to_exitcode(status)
                self.assertEqual(p.returncode, 0)
                return size, usage.ru_maxrss * 1024

            one_size, one_peak = peak(1)
            all_size, all_peak = peak(29000)  # to 2078, the calendar's last year
            self.assertEqual(one_size, len("2000-01-01 Sat  New Year's Day\n") + 20 * (16 + 108 + 1))
            self.assertGreater(all_size, 60 << 20)
            self.assertLess(all_peak - one_peak, 16 << 20, (one_peak, all_peak))
        finally:
            home.remove()


# An item that another client put in the vdir after the last start: the next start
# takes it in, and so do the reports, without writing anything.
PHONE_ITEM = (b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-1\r\n"
              b"DTSTAMP:20261001T080000Z\r\nDTSTART;VALUE=DATE:20261225\r\nDTEND;VALUE=DATE:20261226\r\n"
              b"SUMMARY:Call Ann\r\nDESCRIPTION:at noon\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")


class VdirReportTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(rec("2026-12-25", b"*", b"Family lunch"))
        self.vdir = os.path.join(self.home.path, "calendar")
        os.mkdir(self.vdir)
        with open(os.path.join(self.vdir, "phone-1.ics"), "wb") as f:
            f.write(PHONE_ITEM)

    def tearDown(self):
        self.home.remove()

    def files(self):
        """Every file of the program's directory and of the vdir, with its bytes and stamp."""
        out = {}
        for d in (self.home.path, self.vdir):
            for name in os.listdir(d):
                path = os.path.join(d, name)
                if os.path.isfile(path):
                    st = os.stat(path)
                    with open(path, "rb") as f:
                        out[path] = (f.read(), st.st_mtime_ns, st.st_ino)
        return out

    def test_the_reports_show_what_the_next_start_takes_in_and_write_nothing(self):
        before = self.files()
        when = "2026-12-24 07:00:00"
        r = run_plain(self.home, ["--vdir", self.vdir, "--agenda", "2"], when, {"NO_FAKE_STAT": "1"})
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(r.stdout.decode(), "2026-12-25 Fri  Christmas\n"
                                            "2026-12-25 Fri  Family lunch\n"
                                            "2026-12-25 Fri  Call Ann\n"
                                            "                at noon\n")
        # DAYLO_VDIR as well; without either, the notes alone.
        r = run_plain(self.home, ["--agenda", "2"], when, {"NO_FAKE_STAT": "1", "DAYLO_VDIR": self.vdir})
        self.assertIn(b"Call Ann", r.stdout)
        r = run_plain(self.home, ["--agenda", "2"], when, {"NO_FAKE_STAT": "1"})
        self.assertNotIn(b"Call Ann", r.stdout)
        r = run_plain(self.home, ["--vdir", self.vdir, "--month", "2026-12"], when, {"NO_FAKE_STAT": "1"})
        self.assertEqual(r.returncode, 0)
        self.assertIn("Call", r.stdout.decode())  # the third word in the cell
        r = run_plain(self.home, ["--vdir", self.vdir, "--search", "ann"], when, {"NO_FAKE_STAT": "1"})
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertIn(b"Call Ann", r.stdout)
        r = run_plain(self.home, ["--vdir", self.vdir, "--export-ics", "-"], when, {"NO_FAKE_STAT": "1"})
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"SUMMARY:Call Ann\r\nDESCRIPTION:at noon\r\n", r.stdout)
        self.assertIn(b"SUMMARY:Family lunch\r\n", r.stdout)
        self.assertEqual(self.files(), before, "neither the notes nor the vdir written")
        self.assertFalse(os.path.exists(os.path.join(self.vdir, ".daylo-state")))

    def test_a_directory_of_calendars_and_one_that_cannot_be_read(self):
        calendars = os.path.join(self.home.path, "calendars")
        for name in ("notes", "work"):
            os.makedirs(os.path.join(calendars, name))
        os.rename(os.path.join(self.vdir, "phone-1.ics"), os.path.join(calendars, "work", "phone-1.ics"))
        for args in (["--agenda"], ["--month"], ["--search", "x"], ["--export-ics", "-"], []):
            with self.subTest(args=args):
                r = run_plain(self.home, ["--vdir", calendars] + args, "2026-12-24 07:00:00")
                self.assertEqual(r.returncode, 2 if "--search" in args else 1)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(r.stderr.decode(),
                                 f"daylo: the vdir {calendars} holds no items but calendars, each a directory of "
                                 f"its own (notes, work): name the one for the notes, as in --vdir {calendars}/work\n")
        # A vdir that is no directory: the report, and a line that says what it lacks.
        r = run_plain(self.home, ["--vdir", self.home.caldat, "--agenda", "2"], "2026-12-24 07:00:00")
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Family lunch", r.stdout)
        self.assertEqual(r.stderr.decode(), f"daylo: the vdir {self.home.caldat} could not be read, so what it holds "
                                            "that the notes have not taken in yet is not shown\n")


if __name__ == "__main__":
    main()
