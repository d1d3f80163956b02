"""Notes on two machines through a CalDAV server: two program directories A and B,
each with its notes mirrored in a vdir (--vdir), both paired by vdirsyncer with one
calendar of a Radicale server that the test starts on a free port of 127.0.0.1 with
no authentication. A note written on A shows in B's grid after syncing A and B; an
edit on B reaches A; a note deleted on A is gone on B; an item put on the server by
another client (with a VALARM and CATEGORIES) shows in A, is edited there and comes
back with its UID, VALARM and CATEGORIES; an item changed in A's vdir while A runs
and edited in A keeps both texts; a run that changes nothing leaves every file of
the vdir with its mtime and inode. Then three machines, the third a vdir written as
khal writes it: three rounds of syncs and starts with nothing typed leave every note
once on each machine and on the server, with its flags, each item of the other
client whole, and --agenda shows what a sync brought."""

import base64
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

import test_notepad
import tmuxlib
from daylo_session import DayloDir, ScreenAssertions, cell_origin, main, start

TODAY = "2026-10-14 12:00:00"  # a Wednesday: cell 18 of October 2026
CAPTION = "Wednesday October 14, 2026"
CLASH_LINE = "--- Changed elsewhere too. The other text follows: ---"
PHONE_ITEM = (
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//Calendar//EN\r\n"
    "BEGIN:VEVENT\r\nUID:phone-1\r\nDTSTAMP:20261001T080000Z\r\n"
    "DTSTART;VALUE=DATE:20261016\r\nDTEND;VALUE=DATE:20261017\r\n"
    "SUMMARY:{text}\r\nCATEGORIES:FAMILY\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n")
# No proxy for the loopback server, whatever the environment says.
NO_PROXY_ENV = {k: v for k, v in tmuxlib.child_env().items() if "proxy" not in k.lower()}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Radicale:
    """A Radicale server of the test's own, with one calendar, /test/notes/."""

    def __init__(self, root):
        self.port = free_port()
        self.log = open(os.path.join(root, "radicale.log"), "wb")
        self.proc = subprocess.Popen(
            ["radicale", "--server-hosts", f"127.0.0.1:{self.port}",
             "--storage-filesystem-folder", os.path.join(root, "collections"),
             "--auth-type", "none", "--logging-level", "warning"],
            stdout=self.log, stderr=subprocess.STDOUT, env=NO_PROXY_ENV)
        self.opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        end = time.monotonic() + 20
        while True:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    break
            except OSError:
                if time.monotonic() > end or self.proc.poll() is not None:
                    raise AssertionError("Radicale did not start")
                time.sleep(0.1)
        status, _ = self.request("MKCALENDAR", "/test/notes/")
        assert status == 201, status

    @property
    def calendar_url(self):
        return f"http://127.0.0.1:{self.port}/test/notes/"

    def request(self, method, path, body=None):
        # Without authentication any user name is taken; the calendar belongs to "test".
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=body, method=method)
        req.add_header("Authorization", "Basic " + base64.b64encode(b"test:test").decode())
        if body is not None:
            req.add_header("Content-Type", "text/calendar; charset=utf-8")
        try:
            with self.opener.open(req, timeout=10) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


class Machine:
    """A program directory with its vdir and a vdirsyncer configuration pairing that
    vdir with the server's calendar, as the README shows it."""

    def __init__(self, name, server):
        self.name = name
        self.home = DayloDir()
        self.vdir = os.path.join(self.home.path, "calendar")
        os.makedirs(self.vdir, mode=0o700)
        self.config = os.path.join(self.home.path, "vdirsyncer.conf")
        with open(self.config, "w") as f:
            f.write(f"""[general]
status_path = "{self.home.path}/vdirsyncer-status/"

[pair daylo_notes]
a = "daylo_local"
b = "daylo_remote"
collections = null

[storage daylo_local]
type = "filesystem"
path = "{self.vdir}/"
fileext = ".ics"

[storage daylo_remote]
type = "caldav"
url = "{server.calendar_url}"
username = "test"
password = "test"
""")
        self.vdirsyncer("discover")

    def vdirsyncer(self, command):
        r = subprocess.run(["vdirsyncer", "-c", self.config, command], capture_output=True, text=True,
                           env=NO_PROXY_ENV, timeout=120)
        assert r.returncode == 0, f"vdirsyncer {command} on {self.name}: {r.stdout}{r.stderr}"

    def sync(self):
        self.vdirsyncer("sync")

    def run(self):
        # The clock is fixed, the files' times are not: libfaketime would shift the
        # mtimes that stat gives by each run's own offset.
        return start(self.home, TODAY, mouse=False, args=["--vdir", self.vdir], extra_env={"NO_FAKE_STAT": "1"})

    def stamps(self):
        out = {}
        for name in os.listdir(self.vdir):
            st = os.stat(os.path.join(self.vdir, name))
            out[name] = (st.st_size, st.st_mtime_ns, st.st_ino)
        return out


class VdirTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="daylo-vdir-")
        self.server = Radicale(self.root)
        self.a = Machine("A", self.server)
        self.b = Machine("B", self.server)

    def tearDown(self):
        self.server.stop()
        for m in (self.a, self.b):
            m.home.remove()
        shutil.rmtree(self.root, ignore_errors=True)

    def words(self, t, cell):
        x, y = cell_origin(cell)
        return t.row(y + 1)[x:x + 9].rstrip()

    def first_screen(self, t):
        t.wait_for_text("October  2026")
        x, y = cell_origin(18)
        t.wait_for(lambda _: t.cells()[y][x + 3].bg == 15, what="the selection on today")

    def quit(self, t):
        t.send_keys("Escape")
        self.assertEqual(t.exit_status(), 0)

    def store(self, t, caption, text):
        """Opens the selected day's notepad, clears it, types `text`, OK."""
        t.send_keys("Enter")
        t.wait_for(test_notepad.caption_shown(caption), what="the notepad")
        t.send_keys("M-l")
        t.wait_for(lambda ls: ls[3][14:40].strip() == "", what="the text cleared")
        if text:
            t.send_bytes(text)
            t.wait_for(lambda ls: ls[3][14:14 + len(text)] == text, what="the text typed")
        t.send_keys("M-o")
        t.wait_for(lambda ls: test_notepad.caption_shown(caption)(ls) is False, what="the notepad closed")

    def expect_words(self, t, cell, words):
        t.wait_for(lambda _: self.words(t, cell) == words, what=f"{words!r} in cell {cell}")

    def test_notes_travel_between_two_machines_through_the_server(self):
        # Written on A, shown on B. (A second note stays: vdirsyncer refuses to sync
        # a vdir that was emptied whole.)
        with self.a.run() as t:
            self.first_screen(t)
            self.store(t, CAPTION, "Written on A")
            self.expect_words(t, 18, "Written")
            t.send_keys("Right")
            self.store(t, "Thursday October 15, 2026", "Stays")
            self.expect_words(t, 19, "Stays")
            self.quit(t)
        self.a.sync()
        self.b.sync()
        with self.b.run() as t:
            self.first_screen(t)
            self.expect_words(t, 18, "Written")
            # Edited on B, shown on A.
            self.store(t, CAPTION, "Edited on B")
            self.expect_words(t, 18, "Edited")
            self.quit(t)
        self.b.sync()
        self.a.sync()
        with self.a.run() as t:
            self.first_screen(t)
            self.expect_words(t, 18, "Edited")
            # Deleted on A, gone on B.
            self.store(t, CAPTION, "")
            self.expect_words(t, 18, "")
            self.quit(t)
        self.assertNotIn(b"Edited", self.a.home.read_caldat())
        self.a.sync()
        self.b.sync()
        with self.b.run() as t:
            self.first_screen(t)
            self.expect_words(t, 18, "")
            self.quit(t)
        self.assertNotIn(b"Edited", self.b.home.read_caldat())
        left = [n for n in os.listdir(self.b.vdir) if n.endswith(".ics")]
        self.assertEqual(len(left), 1, left)
        self.assertTrue(left[0].startswith("daylo-20261015-"), left)

    def test_notes_of_one_day_written_on_both_machines_before_a_sync_both_arrive(self):
        # The laptop and the desktop each get a note for the same day before either
        # syncs: both syncs succeed and both machines end with both texts.
        for m, text in ((self.a, "Laptop"), (self.b, "Desktop")):
            with m.run() as t:
                self.first_screen(t)
                self.store(t, CAPTION, text)
                self.expect_words(t, 18, text)
                self.quit(t)
        self.a.sync()
        self.b.sync()
        self.a.sync()
        for m in (self.a, self.b):
            with m.run() as t:
                self.first_screen(t)
                self.quit(t)
            caldat = m.home.read_caldat()
            self.assertIn(b"Laptop", caldat, m.name)
            self.assertIn(b"Desktop", caldat, m.name)

    def test_another_clients_item_keeps_its_uid_alarm_and_categories(self):
        status, _ = self.server.request("PUT", "/test/notes/phone-1.ics",
                                        PHONE_ITEM.format(text="Dinner at 8").encode())
        self.assertEqual(status, 201)
        self.a.sync()
        with self.a.run() as t:
            self.first_screen(t)
            self.expect_words(t, 20, "Dinner")
            t.send_keys("Right", "Right")
            self.store(t, "Friday October 16, 2026", "Dinner at 9")
            self.expect_words(t, 20, "Dinner")
            self.quit(t)
        self.a.sync()
        status, body = self.server.request("GET", "/test/notes/phone-1.ics")
        self.assertEqual(status, 200)
        item = body.decode()
        for kept in ("UID:phone-1\r\n", "CATEGORIES:FAMILY\r\n", "BEGIN:VALARM\r\n", "TRIGGER:-PT30M\r\n",
                     "SUMMARY:Dinner at 9\r\n"):
            self.assertIn(kept, item)
        self.assertNotIn("Dinner at 8", item)
        self.assertEqual(sorted(n for n in os.listdir(self.a.vdir) if not n.startswith(".")), ["phone-1.ics"])

        # Changed in A's vdir while A runs, and edited in A: both texts are kept.
        with self.a.run() as t:
            self.first_screen(t)
            with open(os.path.join(self.a.vdir, "phone-1.ics"), "w", newline="") as f:
                f.write(PHONE_ITEM.format(text="Dinner at 10"))
            t.send_keys("Right", "Right")
            self.store(t, "Friday October 16, 2026", "Dinner at 9:30")
            self.quit(t)
        both = f"Dinner at 9:30\r\n{CLASH_LINE}\r\nDinner at 10".encode()
        self.assertIn(both, self.a.home.read_caldat())
        with open(os.path.join(self.a.vdir, "phone-1.ics"), newline="") as f:
            unfolded = f.read().replace("\r\n ", "")
        # The first line is the title; the lines after it the description.
        self.assertIn("SUMMARY:Dinner at 9:30\r\nDESCRIPTION:" + CLASH_LINE + "\\nDinner at 10\r\n", unfolded)
        self.assertIn("BEGIN:VALARM\r\n", unfolded)

        # A run that changes nothing leaves every file as it was: mtime and inode.
        before = self.a.stamps()
        caldat = self.a.home.read_caldat()
        with self.a.run() as t:
            self.first_screen(t)
            self.expect_words(t, 20, "Dinner")
            self.quit(t)
        self.assertEqual(self.a.stamps(), before)
        self.assertEqual(self.a.home.read_caldat(), caldat)


def records(caldat):
    """The records of a CAL.DAT, in order."""
    return [r for r in caldat.split(b"\xee") if r]


def unfolded_items(vdir):
    """Each item of a vdir (name: text with its folded lines joined, each line ended
    by CR LF: the server may hand them back with LF alone)."""
    out = {}
    for name in sorted(os.listdir(vdir)):
        if name.endswith(".ics") and not name.startswith("."):
            with open(os.path.join(vdir, name), newline="") as f:
                text = f.read().replace("\r\n", "\n").replace("\n ", "")
            out[name] = text.replace("\n", "\r\n")
    return out


def other_item(uid, start, summary, extra=""):
    """An item as another client (khal) writes it: an all-day event unless `start`
    has a time."""
    dtstart = f"DTSTART:{start}" if "T" in start else f"DTSTART;VALUE=DATE:{start}"
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//PIMUTILS.ORG//NONSGML khal / icalendar //EN\r\n"
            f"BEGIN:VEVENT\r\nUID:{uid}\r\nDTSTAMP:20261001T080000Z\r\n{dtstart}\r\n"
            f"SUMMARY:{summary}\r\n{extra}END:VEVENT\r\nEND:VCALENDAR\r\n")


class ThreeMachinesTest(ScreenAssertions, unittest.TestCase):
    """Two machines running DAYLO and a third client writing its vdir as khal does,
    all paired through one Radicale calendar: starts with nothing typed and syncs,
    three rounds of them, leave every note once on each machine and on the server."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="daylo-vdir3-")
        self.server = Radicale(self.root)
        self.a = Machine("A", self.server)
        self.b = Machine("B", self.server)
        self.c = Machine("C", self.server)  # its program is never run: khal's vdir

    def tearDown(self):
        self.server.stop()
        for m in (self.a, self.b, self.c):
            m.home.remove()
        shutil.rmtree(self.root, ignore_errors=True)

    def start_and_quit(self, m):
        with m.run() as t:
            t.wait_for_text("October  2026")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

    def put(self, m, name, text):
        with open(os.path.join(m.vdir, name), "w", newline="") as f:
            f.write(text)

    def test_three_rounds_of_syncs_and_starts_keep_every_note_once(self):
        key = test_notepad.key
        lunch = key(2026, 10, 14) + b"*Lunch\r\n\r\nBring cake"
        anna = key(2027, 3, 15) + b"@Anna"     # every year from 2027, shown
        ben = key(2028, 3, 15) + b"^Ben"       # every year from 2028, only marked
        dentist = key(2026, 10, 16) + b"*Dentist 3pm"
        with open(self.a.home.caldat, "wb") as f:
            f.write(b"".join(r + b"\xee" for r in (lunch, anna, ben, dentist)))
        # The third client's items: one whose text is a paragraph of A's note (with an
        # alarm and a place), a timed one DAYLO cannot write back, two on one day.
        alarm = "LOCATION:Office\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"
        self.put(self.c, "cake.ics", other_item("cake", "20261014", "Bring cake", alarm))
        self.put(self.c, "standup.ics", other_item("standup", "20261015T093000", "Standup"))
        self.put(self.c, "gym.ics", other_item("gym", "20261020", "Gym"))
        self.put(self.c, "call.ics", other_item("call", "20261020", "Call Mum"))
        self.c.sync()

        # A's first run on a vdir that already holds the other client's items.
        self.a.sync()
        self.start_and_quit(self.a)
        self.a.sync()
        # B: CAL.DAT copied from A while vdirsyncer brings the same notes as items.
        shutil.copy(self.a.home.caldat, self.b.home.caldat)
        self.b.sync()
        self.start_and_quit(self.b)
        self.b.sync()
        # On the third client: a title changed, and two more items for one day.
        self.c.sync()
        [(name, item)] = [(n, i) for n, i in unfolded_items(self.c.vdir).items() if "SUMMARY:Dentist 3pm" in i]
        self.put(self.c, name, item.replace("SUMMARY:Dentist 3pm", "SUMMARY:Dentist 4pm"))
        self.put(self.c, "yoga.ics", other_item("yoga", "20261021", "Yoga"))
        self.put(self.c, "piano.ics", other_item("piano", "20261021", "Piano"))
        self.c.sync()

        for _ in range(3):
            for m in (self.a, self.b):
                m.sync()
                self.start_and_quit(m)
                m.sync()
            self.c.sync()

        want = sorted([lunch, anna, ben, key(2026, 10, 16) + b"*Dentist 4pm", key(2026, 10, 14) + b"*Bring cake",
                       key(2026, 10, 20) + b"*Gym", key(2026, 10, 20) + b"*Call Mum",
                       key(2026, 10, 21) + b"*Yoga", key(2026, 10, 21) + b"*Piano"])
        days = {}
        for m in (self.a, self.b):
            got = records(m.home.read_caldat())
            standups = [r for r in got if b"Standup" in r]
            self.assertEqual(len(standups), 1, (m.name, got))
            self.assertEqual(sorted(r for r in got if b"Standup" not in r), want, m.name)
            days[m.name] = [r for r in got if r.startswith(key(2026, 10, 21))]
        # Both machines give the day the same order.
        self.assertEqual(days["A"], days["B"])

        # The server (through the third client's vdir): each note one item, the other
        # client's items whole.
        items = unfolded_items(self.c.vdir)
        summaries = sorted(line[len("SUMMARY:"):] for i in items.values() for line in i.split("\r\n")
                           if line.startswith("SUMMARY:"))
        self.assertEqual(summaries, sorted(["Lunch", "Anna", "Ben", "Dentist 4pm", "Bring cake", "Standup", "Gym",
                                            "Call Mum", "Yoga", "Piano"]))
        self.assertEqual(items["cake.ics"], other_item("cake", "20261014", "Bring cake", alarm))
        self.assertEqual(items["standup.ics"], other_item("standup", "20261015T093000", "Standup"))
        dentist_item = next(i for i in items.values() if "SUMMARY:Dentist 4pm" in i)
        self.assertNotIn("DESCRIPTION", dentist_item, "no stale title after the new one")
        anna_item = next(i for i in items.values() if "SUMMARY:Anna" in i)
        ben_item = next(i for i in items.values() if "SUMMARY:Ben" in i)
        self.assertIn("DTSTART;VALUE=DATE:20270315\r\n", anna_item)
        self.assertNotIn("X-DAYLO-DISPLAY:FALSE", anna_item)
        self.assertIn("DTSTART;VALUE=DATE:20280315\r\n", ben_item)
        self.assertIn("X-DAYLO-DISPLAY:FALSE", ben_item)

        # The reports after a sync: what the server brought, CAL.DAT and the vdir untouched.
        self.put(self.c, "late.ics", other_item("late", "20261014", "Late news"))
        self.c.sync()
        self.a.sync()
        caldat, stamps = self.a.home.read_caldat(), self.a.stamps()
        env = dict(tmuxlib.faketime_env(TODAY), NO_FAKE_STAT="1", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        r = subprocess.run([self.a.home.program, "--vdir", self.a.vdir, "--agenda", "1"], capture_output=True,
                           env=env, stdin=subprocess.DEVNULL, timeout=20)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertIn(b"2026-10-14 Wed  Late news\n", r.stdout)
        self.assertEqual((self.a.home.read_caldat(), self.a.stamps()), (caldat, stamps))


if __name__ == "__main__":
    main()
