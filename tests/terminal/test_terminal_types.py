"""What goes to terminals of many types: the bytes of a start, a month change, the
year view and an exit hold only sequences that the type's terminfo description
declares, a terminal of that description fed them shows the same text as an
xterm-256color does, a mode is switched off at the end only where it was switched
on, and nothing follows the leaving of the alternate screen."""

import signal
import unittest

import ptylib
import tmuxlib
from daylo_session import DayloDir, main

EE = b"\xee"
# 15 December 2026 (a note shown in the grid), 3 December (a hidden one).
FIXTURE = b"46371*Dentist 3pm" + EE + b"46359 Secret plan" + EE
TYPES = ["xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color", "linux", "vt100",
         "vt220", "ansi", "rxvt-unicode-256color", "putty", "vt52"]
# What the screen shows once each step is over: the start, Next, the year view, back.
STEP_SHOWS = [
    lambda text: "December  2026" in text and "Thur" in text,
    lambda text: "January  2027" in text,
    lambda text: "Display July-Dec" in text,
    lambda text: "January  2027" in text and "Thur" in text and "Display" not in text,
]


def session(home, term, desc, keyboard=False):
    """The bytes of each step of a session on `term` (of description `desc`): the
    start, Next (PgDn), the year view (Alt+Y), the way back (Esc) and the end (Esc),
    and the exit status. A step is over when the screen shows what it should and the
    program has gone quiet."""
    env = ptylib.program_env({"TERM": term, **tmuxlib.faketime_env("2026-12-22 09:30:00")})
    screen = ptylib.DescribedScreen(term, desc=desc)
    fed = 0

    def shows(check):
        def predicate(out):
            nonlocal fed
            screen.feed(out[fed:])
            fed = len(out)
            return check("\n".join(screen.text()))
        return predicate

    with ptylib.PtyProgram([home.program] + (["--keyboard"] if keyboard else []), env) as p:
        p.read_until(shows(STEP_SHOWS[0]))
        marks = [len(p.output)]
        for key, check in zip((b"\x1b[6~", b"\x1by", b"\x1b"), STEP_SHOWS[1:]):
            p.send(key)
            p.read_until(shows(check), quiet=0.3)
            marks.append(len(p.output))
        p.send(b"\x1b")
        status = p.wait()
        out = p.output
    bounds = [0] + marks + [len(out)]
    steps = [out[a:b] for a, b in zip(bounds, bounds[1:])]
    return status, steps


class TerminalTypesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = DayloDir(FIXTURE)
        cls.descriptions = {t: ptylib.description(t) for t in TYPES}
        # Keyboard mode everywhere, so that every type shows the same windows the same
        # way (without a mouse the focus stays on the grid).
        status, steps = session(cls.home, "xterm-256color", cls.descriptions["xterm-256color"], keyboard=True)
        assert status == 0, status
        cls.reference = cls.screens("xterm-256color", steps)

    @classmethod
    def tearDownClass(cls):
        cls.home.remove()

    @classmethod
    def screens(cls, term, steps):
        """The text shown after each step but the last, and the screen itself."""
        screen = ptylib.DescribedScreen(term, desc=cls.descriptions[term])
        shown = []
        for step in steps[:-1]:
            screen.feed(step)
            shown.append(screen.text())
        screen.feed(steps[-1], final=True)
        return shown, screen

    def test_only_declared_sequences_and_the_same_text_on_every_type(self):
        for term in TYPES:
            with self.subTest(term=term):
                status, steps = session(self.home, term, self.descriptions[term], keyboard=True)
                self.assertEqual(status, 0)
                shown, screen = self.screens(term, steps)
                self.assertEqual(screen.undeclared, [], "sequences the description does not declare")
                self.assertEqual(screen.scrolled, 0)
                for i, (got, want) in enumerate(zip(shown, self.reference[0])):
                    self.assertEqual(got, want, f"the screen after step {i}")
                # Reverse video never goes with colours where ncv forbids it (putty).
                numbers = self.descriptions[term]["numbers"]
                if numbers["colors"] > 0 and numbers["ncv"] > 0 and numbers["ncv"] & 4:
                    self.assertNotIn("rev", screen.names)
                self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_modes_off_at_the_end_are_those_switched_on(self):
        for term in TYPES:
            with self.subTest(term=term):
                d = self.descriptions[term]["strings"]
                _, steps = session(self.home, term, self.descriptions[term])
                start, end = steps[0], steps[-1]
                # The end: what was switched on, switched off; then the alternate
                # screen left, or, without one, the screen cleared; nothing after.
                leave = (d.get("rmcup") or d.get("clear"))[0]
                self.assertTrue(end.endswith(leave), f"{term} ends with {end[-40:]!r}")
                for on, off in ((b"\x1b[?2004h", b"\x1b[?2004l"), (b"\x1b[?1036h", b"\x1b[?1036l"),
                                (b"\x1b[?1000h", b"\x1b[?1000l"), (b"\x1b[?1006;1000h", b"\x1b[?1006;1000l")):
                    self.assertEqual(on in start, off in end, f"{on!r} at the start, {off!r} at the end")
                # Bracketed paste exactly where BE and BD are declared.
                self.assertEqual(b"\x1b[?2004h" in start, "BE" in d)
                # Alt sends Esc (1036) on the xterm family: the description's meta mode
                # is xterm's own (smm \E[?1034h).
                self.assertEqual(b"\x1b[?1036h" in start, term in ("xterm", "xterm-256color"))
                # A description without a mouse switch and without a mouse key: none.
                if "kmous" not in d:
                    self.assertNotIn(b"\x1b[?1000", start + end)
                # Nothing at the end of a vt52 but its clear (a mode it does not know
                # would print).
                if term == "vt52":
                    self.assertEqual(end, d["clear"][0])

    def test_drag_reports_only_beside_xterms_tracking_mode_and_off_at_every_way_out(self):
        # The types whose mouse is xterm's protocol with its mode 1000 (the switch XM
        # uses, or the plain mode for an xterm-form kmous); the Linux console has no
        # mouse here (no gpm), the others none at all.
        xterm_mouse = {"xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color",
                       "rxvt-unicode-256color", "putty"}
        on, off = b"\x1b[?1002h", b"\x1b[?1002l"
        ways = {"Esc": b"\x1b", "shell, then Esc": b"\x1bs", "SIGTERM": signal.SIGTERM,
                "SIGHUP": signal.SIGHUP, "SIGSEGV": signal.SIGSEGV}
        for term in TYPES:
            d = self.descriptions[term]
            for way, how in ways.items():
                with self.subTest(term=term, way=way):
                    env = ptylib.program_env({"TERM": term, "SHELL": "/bin/true",
                                              **tmuxlib.faketime_env("2026-12-22 09:30:00")})
                    screen = ptylib.DescribedScreen(term, desc=d)
                    with ptylib.PtyProgram([self.home.program], env) as p:
                        def shown(out):
                            screen.feed(out[len(shown.fed):])
                            shown.fed = out
                            return STEP_SHOWS[0]("\n".join(screen.text()))
                        shown.fed = b""
                        p.read_until(shown)
                        start = p.output
                        if isinstance(how, bytes):
                            p.send(how)
                            if how == b"\x1bs":  # the shell ends at once: the calendar again
                                p.read_until(lambda out: out.count(on) == 2 * start.count(on) and
                                             len(out) > len(start) + 200, quiet=0.5)
                                p.send(b"\x1b")
                        else:
                            p.kill(how)
                        p.wait()
                        out = p.output
                    screen.feed(out[len(shown.fed):], final=True)
                    self.assertEqual(on in start, term in xterm_mouse)
                    self.assertEqual(screen.undeclared, [], "sequences neither declared nor of a convention")
                    # Each time on, once off again, and off before the calendar lets go
                    # of the terminal for the last time.
                    self.assertEqual(out.count(on), out.count(off))
                    if on in start:
                        self.assertGreater(out.rfind(off), out.rfind(on))
                        self.assertEqual(out.count(on), 2 if way.startswith("shell") else 1)
                        self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_nothing_after_the_alternate_screen_is_left(self):
        # The shell (one that ends at once) and the end: each time the alternate screen
        # is left, the program writes nothing more until it takes it again.
        rmcup, smcup = b"\x1b[?1049l\x1b[23;0;0t", b"\x1b[?1049h"
        env = ptylib.program_env({"TERM": "xterm-256color", "SHELL": "/bin/true",
                                  **tmuxlib.faketime_env("2026-12-22 09:30:00")})
        with ptylib.PtyProgram([self.home.program], env) as p:
            p.read_until(b"Thur")
            p.send(b"\x1bs")
            p.read_until(lambda out: out.count(smcup) == 2, quiet=0.5)
            p.send(b"\x1b")
            self.assertEqual(p.wait(), 0)
        parts = p.output.split(rmcup)
        self.assertEqual(len(parts), 3)
        self.assertTrue(parts[1].startswith(smcup), parts[1][:40])
        self.assertEqual(parts[2], b"")

    def test_the_year_views_bottom_right_corner_on_a_terminal_that_wraps_at_once(self):
        # ansi wraps (and scrolls at the bottom) as soon as its last column is written;
        # the corner goes in by inserting a character in front of it.
        for term in ("ansi", "xterm-256color"):
            with self.subTest(term=term):
                _, steps = session(self.home, term, self.descriptions[term])
                shown, screen = self.screens(term, steps)
                year = shown[2]
                self.assertEqual(year[24][0], "╚")
                self.assertEqual(year[24][79], "╝")
                self.assertEqual(year[0][79], "╗")
                self.assertEqual(screen.scrolled, 0)


if __name__ == "__main__":
    main()
