"""The iCalendar export held against what other programs make of it: an independent
parser (python3-icalendar) reads exactly the notes' events, dates, rules, display
flags and texts; every line is at most 75 octets and ends in CR LF; a CalDAV server
(Radicale, started here on a free port of 127.0.0.1, no authentication) takes each
item and gives the same event back; the import of the export gives the notes again,
and a second import changes no byte.

    /usr/bin/python3 test_calendar_peers.py DAYLO"""

import base64
import datetime
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import icalendar

DAYLO = None
RECORD_END = b"\xee"
EPOCH = datetime.date(1899, 12, 30)


def key(day):
    """The five-character day key of a date (the notes file's own form)."""
    s = (day - EPOCH).days
    if 10000 <= s:
        return str(s).encode()
    if 0 <= s < 10000:
        return b"%05d" % s
    if -10000 < s < 0:
        return b"-%04d" % -s
    return bytes([ord("A") + (-s) // 10000 - 1]) + b"%04d" % ((-s) % 10000)


# (day, flag, text as stored, text as the screen shows it)
NOTES = [
    (datetime.date(1996, 7, 4), b"*", b"Dentist 3pm, bring card; pay \\ cash\r\nsecond line",
     "Dentist 3pm, bring card; pay \\ cash\nsecond line"),
    (datetime.date(1980, 6, 12), b"@", b"Anna's birthday", "Anna's birthday"),
    (datetime.date(2000, 1, 1), b" ", b"hidden once", "hidden once"),
    (datetime.date(1999, 12, 31), b"^", b"hidden yearly\r\n\r\nafter a blank line", "hidden yearly\n\nafter a blank line"),
    (datetime.date(2024, 2, 29), b"@", b"Leap day", "Leap day"),
    (datetime.date(2000, 1, 2), b"*", b"caf\x82 au lait", "caf\u00e9 au lait"),
    (datetime.date(1753, 1, 1), b"*", b"first day of the range", "first day of the range"),
    (datetime.date(2078, 12, 31), b"*", b"last day of the range", "last day of the range"),
    (datetime.date(2010, 5, 5), b"*", ("x" * 70 + "\u20ac" * 30 + " long").encode(), "x" * 70 + "\u20ac" * 30 + " long"),
]


def notes_file():
    return b"".join(key(d) + f + t + RECORD_END for d, f, t, _ in NOTES)


def run(*args, stdin=None):
    return subprocess.run([DAYLO, *args], input=stdin, capture_output=True, timeout=60)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Export(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="daylo-ical-")
        cls.notes = os.path.join(cls.dir.name, "CAL.DAT")
        with open(cls.notes, "wb") as f:
            f.write(notes_file())
        r = run("--notes", cls.notes, "--export-ics", "-")
        assert r.returncode == 0, r.stderr
        cls.text = r.stdout

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_lines_are_folded_and_end_in_cr_lf(self):
        self.assertTrue(self.text.endswith(b"\r\n"))
        for line in self.text[:-2].split(b"\r\n"):
            self.assertLessEqual(len(line), 75, line)
            self.assertNotIn(b"\n", line)
            self.assertNotIn(b"\r", line)
            line.decode("utf-8")  # no line is cut inside a character

    def test_the_same_file_from_a_file_as_from_standard_output(self):
        out = os.path.join(self.dir.name, "out.ics")
        r = run("--notes", self.notes, "--export-ics", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, "rb") as f:
            exported = f.read()
        # Only the DTSTAMP lines may differ (the second may have turned).
        strip = lambda t: [l for l in t.split(b"\r\n") if not l.startswith(b"DTSTAMP:")]
        self.assertEqual(strip(exported), strip(self.text))

    def test_an_independent_parser_reads_exactly_the_notes(self):
        cal = icalendar.Calendar.from_ical(self.text.decode("utf-8"))
        self.assertEqual(str(cal["VERSION"]), "2.0")
        self.assertIn("DAYLO", str(cal["PRODID"]))
        events = [c for c in cal.walk() if c.name == "VEVENT"]
        self.assertEqual(len(events), len(NOTES))
        uids = set()
        for ev, (day, flag, _, shown) in zip(events, NOTES):
            with self.subTest(day=day):
                uid = str(ev["UID"])
                self.assertRegex(uid, r"^[A-Za-z0-9_.+-]+$")
                uids.add(uid)
                self.assertEqual(ev.decoded("DTSTART"), day)
                self.assertNotIsInstance(ev.decoded("DTSTART"), datetime.datetime)
                self.assertEqual(ev.decoded("DTEND"), day + datetime.timedelta(days=1))
                if flag in (b"@", b"^"):
                    self.assertEqual(ev["RRULE"].to_ical(), b"FREQ=YEARLY")
                else:
                    self.assertNotIn("RRULE", ev)
                hidden = flag in (b" ", b"^")
                self.assertEqual(str(ev.get("X-DAYLO-DISPLAY", "TRUE")).upper(), "FALSE" if hidden else "TRUE")
                first, _, rest = shown.partition("\n")
                self.assertEqual(str(ev["SUMMARY"]), first)
                if rest:
                    self.assertEqual(str(ev["DESCRIPTION"]), rest)
                else:
                    self.assertNotIn("DESCRIPTION", ev)
                self.assertEqual(str(ev["TRANSP"]), "TRANSPARENT")
                self.assertIn("DTSTAMP", ev)
        self.assertEqual(len(uids), len(NOTES))

    def test_a_caldav_server_takes_each_item_and_gives_it_back(self):
        port = free_port()
        store = os.path.join(self.dir.name, "radicale")
        server = subprocess.Popen(
            ["radicale", "--config", "", "--server-hosts", f"127.0.0.1:{port}", "--auth-type", "none",
             "--rights-type", "owner_only", "--storage-filesystem-folder", store, "--logging-level", "error"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 30
            while True:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                    break
                except OSError:
                    if server.poll() is not None or time.monotonic() > deadline:
                        self.fail("radicale did not start: " + server.stderr.read().decode(errors="replace"))
                    time.sleep(0.1)

            def request(method, path, body=None, headers=None):
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                # No authentication: the server takes any name, which owns its collections.
                all_headers = {"Authorization": "Basic " + base64.b64encode(b"daylo:").decode()}
                all_headers.update(headers or {})
                c.request(method, path, body=body, headers=all_headers)
                r = c.getresponse()
                data = r.read()
                c.close()
                return r.status, data

            status, _ = request("MKCALENDAR", "/daylo/notes/")
            self.assertIn(status, (200, 201), "MKCALENDAR")
            cal = icalendar.Calendar.from_ical(self.text.decode("utf-8"))
            head = self.text[:self.text.index(b"BEGIN:VEVENT")]
            for ev in (c for c in cal.walk() if c.name == "VEVENT"):
                uid = str(ev["UID"])
                # The item as the export wrote it: its own lines out of the file.
                start = self.text.index(b"UID:" + uid.encode() + b"\r\n")
                begin = self.text.rindex(b"BEGIN:VEVENT\r\n", 0, start)
                end = self.text.index(b"END:VEVENT\r\n", start) + len(b"END:VEVENT\r\n")
                item = head + self.text[begin:end] + b"END:VCALENDAR\r\n"
                status, body = request("PUT", f"/daylo/notes/{uid}.ics", item,
                                       {"Content-Type": "text/calendar; charset=utf-8"})
                self.assertIn(status, (201, 204), f"PUT {uid}: {body!r}")
                status, body = request("GET", f"/daylo/notes/{uid}.ics")
                self.assertEqual(status, 200, uid)
                back = [c for c in icalendar.Calendar.from_ical(body.decode("utf-8")).walk() if c.name == "VEVENT"]
                self.assertEqual(len(back), 1, uid)
                for prop in ("UID", "DTSTART", "DTEND", "SUMMARY", "DESCRIPTION", "TRANSP", "RRULE", "X-DAYLO-DISPLAY"):
                    self.assertEqual(back[0].get(prop) and back[0].get(prop).to_ical(),
                                     ev.get(prop) and ev.get(prop).to_ical(), f"{uid} {prop}")
        finally:
            server.terminate()
            server.wait(timeout=30)
            server.stderr.close()


class Import(unittest.TestCase):
    def test_the_export_comes_back_and_a_second_import_changes_no_byte(self):
        with tempfile.TemporaryDirectory(prefix="daylo-ical-") as d:
            notes = os.path.join(d, "CAL.DAT")
            with open(notes, "wb") as f:
                f.write(notes_file())
            exported = run("--notes", notes, "--export-ics", "-").stdout
            fresh = os.path.join(d, "NEW.DAT")
            r = run("--notes", fresh, "--import-ics", "-", stdin=exported)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout, b"%d added, 0 already present, 0 skipped\n" % len(NOTES))
            self.assertEqual(r.stderr, b"")
            with open(fresh, "rb") as f:
                got = f.read()
            # The same notes; the legacy byte comes back as the character it showed.
            self.assertEqual(got, notes_file().replace(b"caf\x82", "caf\u00e9".encode()))
            before = os.stat(fresh)
            r = run("--notes", fresh, "--import-ics", "-", stdin=exported)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout, b"0 added, %d already present, 0 skipped\n" % len(NOTES))
            with open(fresh, "rb") as f:
                self.assertEqual(f.read(), got)
            self.assertEqual(os.stat(fresh).st_mtime_ns, before.st_mtime_ns)
            # Into the notes it came from, nothing doubles either.
            r = run("--notes", notes, "--import-ics", "-", stdin=exported)
            self.assertEqual(r.stdout, b"0 added, %d already present, 0 skipped\n" % len(NOTES))
            with open(notes, "rb") as f:
                self.assertEqual(f.read(), notes_file())

    def test_status_and_messages_on_the_command_line(self):
        with tempfile.TemporaryDirectory(prefix="daylo-ical-") as d:
            notes = os.path.join(d, "CAL.DAT")
            r = run("--notes", notes, "--import-ics", os.path.join(d, "missing.ics"))
            self.assertEqual(r.returncode, 1)
            self.assertIn(b"missing.ics: File not found", r.stderr)
            r = run("--notes", notes, "--import-ics", "-", stdin=b"not a calendar\n")
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stderr, b"daylo: standard input: not an iCalendar file; nothing was imported\n")
            self.assertFalse(os.path.exists(notes))
            r = run("--notes", notes, "--export-ics", os.path.join(d, "no", "dir.ics"))
            self.assertEqual(r.returncode, 1)
            self.assertIn(b"Path not found", r.stderr)
            r = run("--export-ics", "a.ics", "--import-ics", "b.ics")
            self.assertEqual(r.returncode, 2)


if __name__ == "__main__":
    DAYLO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
