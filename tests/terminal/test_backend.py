"""The terminal backend in a real terminal (tmux), through tests/backend_probe.

    python3 test_backend.py <build>/daylo        (finds <build>/tests/backend_probe)
    BACKEND_PROBE=/path/to/backend_probe python3 test_backend.py
"""

import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402
from tmuxlib import Tmux  # noqa: E402

PROBE = None
TITLE = "DAYLO terminal probe"
EVENT_LINE = re.compile(r"^  (KEY -?\d+ \d+ ([0-9a-f]+|-)|MOUSE [PRMUD] \d \d+ \d+ \d+|PASTE [0-9a-f]*|TERMINATE) *$")


def probe_pid(t):
    """The probe process: the child of the pane's shell."""
    shell = t.pane_pid()
    end = time.monotonic() + 5
    while time.monotonic() < end:
        try:
            with open(f"/proc/{shell}/task/{shell}/children") as f:
                kids = f.read().split()
        except OSError:
            kids = []
        for k in kids:
            try:
                with open(f"/proc/{k}/cmdline", "rb") as f:
                    if b"backend_probe" in f.read():
                        return int(k)
            except OSError:
                pass
        time.sleep(0.05)
    raise AssertionError("backend_probe process not found")


def events(t):
    """The event lines of the log (rows 14-23)."""
    return [l.strip() for l in t.text()[14:24] if l.strip()]


def wait_events(t, want, timeout=5.0):
    """Waits until the log ends with the events `want`."""
    try:
        t.wait_for(lambda lines: [l.strip() for l in lines[14:24] if l.strip()][-len(want):] == want,
                   timeout, f"events {want}")
    except AssertionError:
        raise AssertionError(f"want {want}, log shows {events(t)}") from None


def key_after_resize(t, key, want, timeout=5.0):
    """Sends `key` until the log shows it, once the pane's terminal has the pane's
    size: tmux applies a resize to the terminal after a key sent later, and the
    probe reads such a key at the size before (a key read at a size too small is
    dropped; at another one, the picture is drawn there and drawn again later)."""
    t.wait_for_tty_size(*t.size(), timeout)
    end = time.monotonic() + timeout
    while True:
        t.send_keys(key)
        try:
            wait_events(t, [want], timeout=0.5)
            return
        except AssertionError:
            if time.monotonic() > end:
                raise


class Probe(Tmux):
    def __init__(self, width=80, height=25, env=None, command=None):
        super().__init__(command or [PROBE], width, height, env)
        self.wait_for_text(TITLE)


class PictureTest(unittest.TestCase):
    def test_picture_at_80x25_with_colours_and_glyphs(self):
        with Probe(env=tmuxlib.drag_terminfo_env()) as t:
            lines = t.text()
            self.assertEqual(len(lines), 25)
            self.assertEqual(lines[0][29:49], TITLE)
            self.assertEqual(lines[2][2:50], "".join(f" {c} " for c in "0123456789ABCDEF"))
            self.assertEqual(lines[4][2:32], "┌" + "─" * 28 + "┐")
            self.assertEqual(lines[8][40:62], "╚" + "═" * 20 + "╝")
            self.assertEqual(lines[6][42:53], "double ░▒▓█")
            self.assertEqual(lines[10][2:12], "mouse: yes")
            self.assertEqual(lines[10][40:50], "control: ?")  # a control character never reaches the terminal
            self.assertEqual(lines[24][0:8], "last row")
            cells = t.cells()
            self.assertEqual((cells[0][29].fg, cells[0][29].bg), (14, 1))
            self.assertEqual(cells[0][79].bg, 1)
            for i in range(16):
                for x in range(2 + 3 * i, 5 + 3 * i):
                    c = cells[2][x]
                    # A blank's foreground shows nowhere: the backend may leave the current one.
                    fg = c.fg if c.ch != " " else 15 - i
                    self.assertEqual((c.bg, fg), (i, 15 - i), f"colour swatch {i} at column {x}: {c}")
            self.assertEqual((cells[4][2].fg, cells[4][2].bg), (15, 1))
            self.assertEqual((cells[6][42].fg, cells[6][42].bg), (4, 7))
            self.assertEqual((cells[24][0].fg, cells[24][0].bg), (0, 3))
            self.assertEqual(t.flag("alternate_on"), "1")
            self.assertEqual(t.flag("mouse_sgr_flag"), "1")

    def test_fewer_colours_keep_white_apart_from_grey(self):
        # 8 colours: bright foregrounds bold; the white background in bold reverse video.
        with Probe(env={"TERM": "screen"}) as t:
            grey, white, yellow = (t.cells()[2][3 + 3 * i] for i in (7, 15, 14))
            self.assertEqual((grey.bg, grey.reverse, grey.bold), (7, False, True))
            self.assertEqual((white.fg, white.reverse, white.bold), (7, True, True))
            self.assertEqual((yellow.fg, yellow.reverse, yellow.bold), (6, True, True))
        # No colour: attributes only. Grey grounds plain, the white one reversed, light
        # text on a dark ground reversed, white text bold.
        with Probe(env={"TERM": "vt100"}) as t:
            black, grey, white = (t.cells()[2][3 + 3 * i] for i in (0, 7, 15))
            self.assertEqual((black.reverse, black.bold, grey.reverse, grey.bold, white.reverse, white.bold),
                             (True, True, False, False, True, False))
            self.assertEqual(t.row(4)[2:32], "┌" + "─" * 28 + "┐")

    def test_larger_terminal_is_black_around_the_screen(self):
        with Probe(100, 30) as t:
            cells = t.cells()
            self.assertEqual("".join(c.ch for c in cells[0][29:49]), TITLE)
            for y, x in ((0, 80), (0, 99), (24, 85), (25, 0), (29, 99)):
                self.assertEqual((cells[y][x].ch, cells[y][x].bg), (" ", 0), f"cell {x},{y}")

    def test_80x24_shows_all_but_the_last_row(self):
        with Probe(80, 24) as t:
            lines = t.text()
            self.assertEqual(len(lines), 24)
            self.assertEqual(lines[0][29:49], TITLE)
            self.assertEqual(lines[4][2:32], "┌" + "─" * 28 + "┐")
            self.assertFalse(any("last row" in l for l in lines))
            t.send_keys("PageDown")
            wait_events(t, ["KEY 34 0 -"])

    def test_too_small_shows_the_message_until_resized(self):
        full = "DAYLO needs a terminal of at least 80 by 24 characters."
        short = "DAYLO needs 80x24."
        for w, h, message in ((79, 25, full), (80, 23, full), (40, 10, full), (20, 6, full),
                              (12, 3, short), (10, 5, short)):
            with self.subTest(size=(w, h)):
                with Tmux([PROBE], w, h) as t:
                    # Wrapped to the width: every word shows, none is cut.
                    t.wait_for(lambda lines: " ".join(l.strip() for l in lines if l.strip()) == message,
                               what=f"{message!r} at {w}x{h}")
                    self.assertTrue(all(len(l.rstrip()) <= w for l in t.text()))
                    t.resize(80, 25)
                    t.wait_for_text(TITLE)
                    lines = t.text()
                    self.assertFalse(any("needs a terminal" in l for l in lines))
                    self.assertEqual(lines[24][0:8], "last row")
                    t.resize(50, 12)
                    t.wait_for_text("DAYLO needs a terminal")
                    t.resize(80, 24)
                    t.wait_for_text(TITLE)

    def test_keys_and_mouse_reports_do_nothing_behind_the_message(self):
        with Tmux([PROBE], 60, 20) as t:
            t.wait_for_text("DAYLO needs a terminal")
            t.send_keys("PageDown", "M-n", "Enter")
            t.send_bytes(b"\x1b[<0;5;5M\x1b[<0;5;5m")
            # A resize the probe must have handled after reading those bytes: they were
            # in the terminal before it.
            t.resize(62, 20)
            t.wait_for(lambda lines: any(l.startswith("   DAYLO needs") for l in lines),
                       what="the message at 62 columns")
            t.resize(80, 25)
            key_after_resize(t, "End", "KEY 35 0 -")
            self.assertEqual(events(t), ["KEY 35 0 -"])
            self.assertIn("events: 1", t.row(12))


class InputTest(unittest.TestCase):
    def test_keys_arrive_as_key_codes(self):
        cases = [
            (["PageDown", "PageUp", "F1", "F12", "Up", "Down", "Left", "Right"],
             ["KEY 34 0 -", "KEY 33 0 -", "KEY 112 0 -", "KEY 123 0 -", "KEY 38 0 -", "KEY 40 0 -",
              "KEY 37 0 -", "KEY 39 0 -"]),
            (["S-Up", "S-Down", "S-Left", "S-Right", "Home", "End", "IC", "DC"],
             ["KEY 38 1 -", "KEY 40 1 -", "KEY 37 1 -", "KEY 39 1 -", "KEY 36 0 -", "KEY 35 0 -",
              "KEY 45 0 -", "KEY 46 0 -"]),
            (["S-IC", "C-IC", "S-DC", "BTab", "Tab", "Enter", "BSpace", "C-c"],
             ["KEY 45 1 -", "KEY 45 2 -", "KEY 46 1 -", "KEY 9 1 -", "KEY 9 0 09", "KEY 13 0 0d",
              "KEY 8 0 08", "KEY 67 2 -"]),
            (["M-n", "M-N", "a", "Z", "7"],
             ["KEY 78 4 6e", "KEY 78 5 4e", "KEY 65 0 61", "KEY 90 1 5a", "KEY 55 0 37"]),
            # Alt with a character that has no key code keeps its text.
            (["M--", "M-+"], ["KEY 0 4 2d", "KEY 0 4 2b"]),
        ]
        with Probe() as t:
            for keys, want in cases:
                t.send_keys(*keys)
                wait_events(t, want)
            # Raw bytes: the Linux console's F1, xterm F1 with Shift, UTF-8, the meta bit.
            for data, want in [(b"\x1b[[A", "KEY 112 0 -"), (b"\x1b[1;2P", "KEY 112 1 -"),
                               (b"\x1bOP", "KEY 112 0 -"), ("é".encode(), "KEY 0 0 c3a9"),
                               (b"\x1b[6~", "KEY 34 0 -"), (b"\x1b[3;2~", "KEY 46 1 -")]:
                t.send_bytes(data)
                wait_events(t, [want])

    def test_modified_keys_as_each_description_declares_them(self):
        # rxvt-unicode's own Ctrl and Shift keys (kHOM5, kEND5, kLFT5, kRIT5, kHOM,
        # kEND, ... among its extended capabilities) are no xterm sequences; tmux's are
        # xterm's, read from its description all the same.
        cases = {
            "rxvt-unicode-256color": [
                (b"\x1b[7^", "KEY 36 2 -"), (b"\x1b[8^", "KEY 35 2 -"), (b"\x1bOd", "KEY 37 2 -"),
                (b"\x1bOc", "KEY 39 2 -"), (b"\x1b[7$", "KEY 36 1 -"), (b"\x1b[8$", "KEY 35 1 -"),
                (b"\x1b[d", "KEY 37 1 -"), (b"\x1b[c", "KEY 39 1 -"), (b"\x1b[6^", "KEY 34 2 -"),
                (b"\x1bOa", "KEY 38 2 -"), (b"\x1b[3$", "KEY 46 1 -"), (b"\x1b[7@", "KEY 36 3 -"),
            ],
            "tmux-256color": [(b"\x1b[1;2H", "KEY 36 1 -"), (b"\x1b[1;5F", "KEY 35 2 -")],
        }
        for term, keys in cases.items():
            with self.subTest(term=term), Probe(env={"TERM": term}) as t:
                for data, want in keys:
                    t.send_bytes(data)
                    wait_events(t, [want])

    def test_lone_esc_is_recognised_and_ends_the_probe(self):
        with Probe() as t:
            t.send_keys("M-x")
            wait_events(t, ["KEY 88 4 78"])
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

    def test_mouse_reports(self):
        with Probe(env=tmuxlib.drag_terminfo_env()) as t:
            self.assertEqual(t.flag("mouse_any_flag"), "1")
            # Drag reporting (mode 1002), which the description declares, is on: motion
            # with a button held is reported.
            self.assertEqual(t.flag("mouse_button_flag"), "1")
            # X10 report of a press and a release at column 10, row 5 (as kmous \E[M says).
            t.send_bytes(b"\x1b[M" + bytes([32, 33 + 10, 33 + 5]) + b"\x1b[M" + bytes([35, 33 + 10, 33 + 5]))
            wait_events(t, ["MOUSE P 1 10 5 0", "MOUSE R 1 10 5 0"])
            t.send_bytes(b"\x1b[<2;21;4M\x1b[<2;21;4m")
            wait_events(t, ["MOUSE P 2 20 3 0", "MOUSE R 2 20 3 0"])
            # A drag and the wheel.
            t.send_bytes(b"\x1b[<0;3;4M\x1b[<32;4;4M\x1b[<32;6;5M\x1b[<0;6;5m\x1b[<64;2;2M\x1b[<65;2;2M")
            wait_events(t, ["MOUSE P 1 2 3 0", "MOUSE M 1 3 3 0", "MOUSE M 1 5 4 0", "MOUSE R 1 5 4 0",
                            "MOUSE U 0 1 1 0", "MOUSE D 0 1 1 0"])

    def test_mouse_modes_only_as_the_description_declares(self):
        # tmux-256color declares X10 reports (kmous \E[M) and no switch of its own:
        # xterm's protocol, so its tracking mode with drags (1002, which tmux keeps in
        # place of 1000), but no SGR reports.
        with Probe() as t:
            self.assertEqual(t.flag("mouse_any_flag"), "1")
            self.assertEqual(t.flag("mouse_button_flag"), "1")
            self.assertEqual(t.flag("mouse_sgr_flag"), "0")
            t.send_bytes(b"\x1b[M" + bytes([32, 33 + 10, 33 + 5]) + b"\x1b[M" + bytes([35, 33 + 10, 33 + 5]))
            wait_events(t, ["MOUSE P 1 10 5 0", "MOUSE R 1 10 5 0"])
            # A drag in the X10 form: the press, motion with the button held, the release.
            t.send_bytes(b"\x1b[M" + bytes([32, 33 + 2, 33 + 3]) + b"\x1b[M" + bytes([64, 33 + 4, 33 + 3])
                         + b"\x1b[M" + bytes([35, 33 + 4, 33 + 3]))
            wait_events(t, ["MOUSE P 1 2 3 0", "MOUSE M 1 4 3 0", "MOUSE R 1 4 3 0"])

    def test_no_mouse_without_kmous(self):
        d = tmuxlib.terminfo_without_mouse("tmux-256color")
        try:
            with Probe(env={"TERMINFO": d}) as t:
                t.wait_for_text("mouse: no")
                self.assertEqual(t.flag("mouse_any_flag"), "0")
                t.send_keys("PageDown")
                wait_events(t, ["KEY 34 0 -"])
        finally:
            shutil.rmtree(d)


class RobustnessTest(unittest.TestCase):
    def assert_picture_intact(self, t, reference):
        lines = t.text()
        for y in list(range(0, 12)) + [24]:
            self.assertEqual(lines[y], reference[y], f"row {y} changed")
        for y in range(14, 24):
            self.assertTrue(lines[y].strip() == "" or EVENT_LINE.match(lines[y]), f"stray text on row {y}: {lines[y]!r}")

    def test_garbage_input_leaves_no_stray_characters(self):
        with Probe() as t:
            reference = t.text()
            junk = [
                b"\x1b[99~", b"\x1b[?1;2c", b"\x1bOz", b"\x1b]0;title\x07", b"\x1b]11;rgb:0/0/0\x1b\\",
                b"\x1b[1;2;3;4;5A", b"\x1bP1$r0m\x1b\\", b"\x1b[" + b"9" * 300 + b"x", b"\x1b[>0;276;0c",
                bytes(range(1, 27)) + bytes(range(28, 32)) + b"\x7f",  # every control byte but Esc
                bytes(range(0x80, 0x100)),                               # meta and broken UTF-8
                b"\x1b[M\xff\xff\xff", b"\x1b[<0;1M", b"\x1b[<64;5;5M",
            ]
            for data in junk:
                t.send_bytes(data)
            t.send_keys("PageDown")  # a marker after the junk
            wait_events(t, ["KEY 34 0 -"])
            self.assert_picture_intact(t, reference)
            # Random bytes without Esc (an Esc at the very end would end the probe).
            state = 99
            soup = bytearray()
            for _ in range(3000):
                state = (state * 1103515245 + 12345) & 0x7FFFFFFF
                b = (state >> 16) & 0xFF
                soup.append(b if b != 0x1B else 0x5B)
            for i in range(0, len(soup), 200):
                t.send_bytes(bytes(soup[i:i + 200]))
            t.send_keys("PageUp")
            wait_events(t, ["KEY 33 0 -"], timeout=15)
            self.assert_picture_intact(t, reference)

    def test_bracketed_paste_arrives_as_one_paste_event(self):
        with Probe() as t:
            reference = t.text()
            # Control bytes other than TAB, CR and LF and the escape sequence are dropped;
            # the line break and the TAB stay in the text: no Enter or Tab key.
            t.paste(b"ab\x01c\r\nd\x1b[31me\x07\tf")
            wait_events(t, ["PASTE " + b"abc\r\nde\tf".hex()])
            t.send_keys("End")  # keys after the paste are keys again
            wait_events(t, ["PASTE " + b"abc\r\nde\tf".hex(), "KEY 35 0 -"])
            self.assert_picture_intact(t, reference)

    def test_burst_of_resizes(self):
        with Probe() as t:
            reference = t.text()
            for w, h in [(60, 20), (100, 30), (81, 26), (80, 24), (20, 5), (120, 40), (79, 25)] * 4:
                t.resize(w, h)
            t.resize(80, 25)
            key_after_resize(t, "End", "KEY 35 0 -")
            self.assert_picture_intact(t, reference)


class LifecycleTest(unittest.TestCase):
    def test_esc_restores_the_terminal(self):
        d = tempfile.mkdtemp()
        try:
            script = f"stty -g >{d}/before; {PROBE}; s=$?; stty -g >{d}/after; exit $s"
            with Tmux(["sh", "-c", script]) as t:
                t.wait_for_text(TITLE)
                self.assertEqual(t.flag("alternate_on"), "1")
                t.send_keys("Escape")
                self.assertEqual(t.exit_status(), 0)
                self.assertTrue(t.restored(), "terminal modes left on")
                self.assertFalse(any(TITLE in l for l in t.text()), "the probe's screen is still shown")
                with open(f"{d}/before") as a, open(f"{d}/after") as b:
                    self.assertEqual(a.read(), b.read(), "tty modes not restored")
        finally:
            shutil.rmtree(d)

    def test_signals_become_a_terminate_event(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                with Probe() as t:
                    os.kill(probe_pid(t), sig)
                    self.assertEqual(t.exit_status(), 0)
                    self.assertTrue(t.restored())

    def test_fatal_signal_restores_the_terminal(self):
        for sig in (signal.SIGSEGV, signal.SIGABRT):
            with self.subTest(signal=sig.name):
                with Probe(env=tmuxlib.drag_terminfo_env()) as t:
                    os.kill(probe_pid(t), sig)
                    self.assertEqual(t.exit_status(), 128 + sig)
                    self.assertTrue(t.restored())
                    self.assertEqual(t.flag("mouse_button_flag"), "0")

    def test_a_stop_signal_behind_the_too_small_message_restores_the_terminal(self):
        with Probe() as t:
            t.resize(50, 12)
            t.wait_for_text("DAYLO needs a terminal")
            os.kill(probe_pid(t), signal.SIGTERM)
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())

    def test_ctrl_z_and_fg(self):
        env = {"PS1": "PROMPT$ ", "TERM": "tmux-256color", **tmuxlib.drag_terminfo_env()}
        with Tmux(["bash", "--norc", "--noprofile", "-i"], env=env, shell_after=False) as t:
            t.wait_for_text("PROMPT$")
            t.send_keys(PROBE, "Enter")
            t.wait_for_text(TITLE)
            t.send_keys("C-z")
            t.wait_for(lambda ls: any("PROMPT$" in l for l in ls) and not any(TITLE in l for l in ls),
                       what="the shell back")
            self.assertTrue(t.restored())
            t.send_keys("fg", "Enter")
            t.wait_for_text(TITLE)
            self.assertEqual(t.flag("alternate_on"), "1")
            self.assertEqual(t.flag("mouse_any_flag"), "1")
            self.assertEqual(t.flag("mouse_button_flag"), "1")
            t.send_keys("PageDown")
            wait_events(t, ["KEY 34 0 -"])
            t.send_keys("Escape")
            t.wait_for(lambda ls: not any(TITLE in l for l in ls), what="the probe to end")
            self.assertTrue(t.restored())

    def test_ctrl_z_without_job_control_keeps_the_terminal(self):
        """Started as the first group of its session (as tmux or ssh start a program)
        the probe has no shell to stop into: Ctrl+Z hands the terminal over not even
        for a moment, so Ctrl+C bytes written one by one around it stay keys and never
        become the signal that ends it. Run on a terminal of the test's own, written
        to byte by byte."""
        leave = subprocess.run(["tput", "-T", "xterm-256color", "rmcup"], capture_output=True,
                               check=True).stdout
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        name = os.ttyname(slave)

        def child_setup():
            os.setsid()
            os.close(os.open(name, os.O_RDWR))  # the session's controlling terminal

        p = subprocess.Popen([PROBE], stdin=slave, stdout=slave, stderr=slave, preexec_fn=child_setup,
                             env=tmuxlib.child_env({"TERM": "xterm-256color"}))
        os.close(slave)
        shown = bytearray()

        def read_shown(wait):
            while select.select([master], [], [], wait)[0]:
                try:
                    data = os.read(master, 65536)
                except OSError:  # the probe is gone
                    return
                if not data:
                    return
                shown.extend(data)
                wait = 0

        try:
            end = time.monotonic() + 10
            while TITLE.encode() not in shown and time.monotonic() < end:
                read_shown(0.1)
            self.assertIn(TITLE.encode(), shown)
            started = len(shown)
            for _ in range(100):
                os.write(master, b"\x1a")
                until = time.monotonic() + 0.002
                while time.monotonic() < until:
                    os.write(master, b"\x03")
                    read_shown(0)
            read_shown(0.3)
            self.assertIsNone(p.poll(), "the probe ended")
            self.assertNotIn(leave, bytes(shown[started:]), "the terminal was handed over")
            os.write(master, b"\x1b")
            end = time.monotonic() + 10
            while p.poll() is None and time.monotonic() < end:
                read_shown(0.1)
            self.assertEqual(p.wait(5), 0)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
            os.close(master)


def main():
    global PROBE
    PROBE = tmuxlib.find_probe("backend_probe", "BACKEND_PROBE")
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
