"""What goes to terminals of many types: the bytes of a start, a month change, the
year view and an exit hold only sequences that the type's terminfo description
declares, a terminal of that description fed them shows the same text as an
xterm-256color does, a mode is switched off at the end only where it was switched
on, and nothing follows the leaving of the alternate screen."""

import re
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


# The PC's text palette (CGA), by PC colour number.
PC_RGB = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
          (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
          (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def contrast(a, b):
    def luminance(rgb):
        lin = [c / 255 / 12.92 if c / 255 <= 0.03928 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    hi, lo = sorted((luminance(a), luminance(b)), reverse=True)
    return (hi + 0.05) / (lo + 0.05)


def colours_sent(data):
    """The colours in the SGR sequences of `data`: "256" the 256-colour numbers,
    "pairs" them as ("fg"|"bg", number), "basic" the 8 and 16-colour parameters."""
    out = {"256": set(), "pairs": set(), "basic": set()}
    for params in re.findall(rb"\x1b\[([0-9;]*)m", data):
        nums = [int(p) for p in params.split(b";") if p]
        i = 0
        while i < len(nums):
            n = nums[i]
            if n in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
                out["256"].add(nums[i + 2])
                out["pairs"].add(("fg" if n == 38 else "bg", nums[i + 2]))
                i += 3
                continue
            if 30 <= n <= 37 or 40 <= n <= 47 or 90 <= n <= 97 or 100 <= n <= 107:
                out["basic"].add(n)
            i += 1
    return out


def watcher(screen):
    """`shows(check)`: a predicate of read_until that feeds the output to the described
    `screen` as it comes and holds once `check` holds for the text shown."""
    fed = 0

    def shows(check):
        def predicate(out):
            nonlocal fed
            screen.feed(out[fed:])
            fed = len(out)
            return check("\n".join(screen.text()))
        return predicate
    return shows


def session(home, term, desc, keyboard=False):
    """The bytes of each step of a session on `term` (of description `desc`): the
    start, Next (PgDn), the year view (Alt+Y), the way back (Esc) and the end (Esc),
    and the exit status. A step is over when the screen shows what it should and the
    program has gone quiet."""
    env = ptylib.program_env({"TERM": term, **tmuxlib.faketime_env("2026-12-22 09:30:00")})
    screen = ptylib.DescribedScreen(term, desc=desc)
    shows = watcher(screen)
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
                # Bracketed paste where BE and BD are declared, and on rxvt-unicode,
                # which brackets a paste though its description does not say so.
                self.assertEqual(b"\x1b[?2004h" in start, "BE" in d or term.startswith("rxvt-unicode"))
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

    def test_the_users_modes_come_back_and_the_screen_is_left_clear(self):
        # The user's terminal had Alt sending Esc (1036) and bracketed paste on, drag
        # reports off. A terminal that saves and restores private modes (the xterm
        # family, rxvt-unicode) has them so again at the end; one that ignores the
        # save has only what the program switched on switched off, the rest as it was.
        users = {1036: True, 2004: True, 1002: False, 1006: False, 1000: False}
        for term in TYPES:
            for saves in (True, False):
                with self.subTest(term=term, saves=saves):
                    d = self.descriptions[term]
                    _, steps = session(self.home, term, d)
                    screen = ptylib.DescribedScreen(term, desc=d, modes=users, saves_modes=saves)
                    for step in steps[:-1]:
                        screen.feed(step)
                    screen.feed(steps[-1], final=True)
                    self.assertEqual(screen.undeclared, [])
                    # The modes the user has a say in; the cursor's (25) and the
                    # alternate screen's (1049) are cnorm's and rmcup's business.
                    modes = {n: screen.modes.get(n, False) for n in users}
                    if screen.save_restore:
                        self.assertEqual(modes, users)
                        self.assertIn("XTSAVE", screen.names)
                    else:
                        for n, v in modes.items():
                            want = False if n in screen.switched_on else users[n]
                            self.assertEqual(v, want, f"mode {n}")
                    # The screen is cleared before the alternate screen is left: where
                    # it does nothing, no calendar stays behind the prompt.
                    strings = d["strings"]
                    end = steps[-1]
                    rmcup = (strings.get("rmcup") or [b""])[0]
                    self.assertTrue(end.endswith(strings["clear"][0] + rmcup), f"{term}: {end[-40:]!r}")
                    self.assertEqual({line.strip() for line in screen.text()}, {""})

    def test_the_pc_palettes_own_values_where_the_description_has_256_colours(self):
        # On 256 colours each PC colour is the entry of xterm's cube or grey ramp
        # nearest its value (the light grey #AAAAAA is 248, #A8A8A8), never the
        # terminal's own 16, which the user may have set to anything; on fewer, the
        # terminal's own colours and no 256-colour sequence.
        for term in TYPES:
            with self.subTest(term=term):
                d = self.descriptions[term]
                _, steps = session(self.home, term, d, keyboard=True)
                sent = colours_sent(b"".join(steps))
                if d["numbers"]["colors"] >= 256:
                    self.assertLessEqual(sent["256"], set(tmuxlib.PC_IN_256))
                    self.assertIn(("bg", 248), sent["pairs"])  # the windows' light grey
                    self.assertIn(("fg", 231), sent["pairs"])  # white: the selection's
                    self.assertEqual(sent["basic"], set())
                else:
                    self.assertEqual(sent["256"], set())

    def test_the_256_colour_values_are_the_nearest_and_keep_the_contrast_of_the_pc(self):
        # Each PC colour is drawn as the entry of xterm's 256 (its cube and grey ramp,
        # computed here from xterm's formula) nearest to its value. No entry is
        # #AAAAAA itself, so no choice keeps both black and white on light grey at
        # their PC contrast: the access letters (white on light grey, 1.26:1 on the
        # stock 16) get 2.35:1 against the PC's 2.32:1, every other pair of colours
        # (WCAG 2's contrast) at least 87% of its PC value (brown and light blue on
        # light grey are the farthest).
        def rgb256(n):
            if n >= 232:
                return (8 + 10 * (n - 232),) * 3
            n -= 16
            level = lambda v: 0 if v == 0 else 55 + 40 * v  # noqa: E731
            return level(n // 36), level(n // 6 % 6), level(n % 6)
        for pc, rgb in enumerate(PC_RGB):
            nearest = min(range(16, 256), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb256(i), rgb)))
            self.assertEqual(tmuxlib.PC_IN_256[pc], nearest, pc)
        drawn = lambda a, b: contrast(rgb256(tmuxlib.PC_IN_256[a]), rgb256(tmuxlib.PC_IN_256[b]))  # noqa: E731
        self.assertGreaterEqual(drawn(15, 7), contrast(PC_RGB[15], PC_RGB[7]))
        for a in range(16):
            for b in range(16):
                if a != b:
                    self.assertGreaterEqual(drawn(a, b), 0.87 * contrast(PC_RGB[a], PC_RGB[b]), (a, b))

    def test_inside_a_multiplexer_meta_letters_are_text_and_the_user_is_told_once(self):
        # tmux and GNU screen pass an outer xterm's 8-bit meta characters on as Latin-1
        # letters (screen where the terminal around it does not take the request for
        # Esc): Alt+O, Alt+C arrive as "ï", "ã". They are typed into the note, never
        # OK or Cancel, and at the end one line on standard error says how to make Alt
        # send Esc. Where Alt came as Esc and the key, nothing is said.
        meta = b"\xc3\xaf\xc3\xa3"
        cases = [
            ({"TERM": "screen", "STY": "4242.pts-1.host"}, meta, True),
            ({"TERM": "tmux-256color", "TMUX": "/tmp/tmux-0/default,42,0"}, meta, True),
            ({"TERM": "screen", "STY": "4242.pts-1.host"}, b"\x1bc", False),
            ({"TERM": "screen", "TMUX": "/tmp/tmux-0/default,42,0"}, meta, True),  # tmux's own default TERM
            ({"TERM": "xterm-256color"}, meta, False),  # no multiplexer: "ïã" is what was typed
        ]
        # Only GNU screen hands a device control string on to the terminal around it:
        # through it the outer xterm's Alt is asked for Esc, its value saved before
        # and restored at the end.
        through_screen = (b"\x1bP\x1b[?1036s\x1b\\", b"\x1bP\x1b[?1036h\x1b\\",
                          b"\x1bP\x1b[?1036l\x1b[?1036r\x1b\\")
        for extra, keys, told in cases:
            with self.subTest(env=extra, keys=keys):
                term = extra["TERM"]
                env = ptylib.program_env({**extra, **tmuxlib.faketime_env("2026-12-22 09:30:00")})
                screen = ptylib.DescribedScreen(term, desc=self.descriptions[term])
                shows = watcher(screen)
                with ptylib.PtyProgram([self.home.program, "--keyboard"], env) as p:
                    p.read_until(shows(lambda text: "Thur" in text))
                    p.send(b"\r")
                    p.read_until(shows(lambda text: "Only for current year?" in text))
                    p.send(keys)
                    if keys == meta:
                        p.read_until(shows(lambda text: "\u00ef\u00e3" in text))
                        self.assertIn("Only for current year?", "\n".join(screen.text()))
                        p.send(b"\x1b")  # Cancel: the letters are dropped
                    p.read_until(shows(lambda text: "Only for current year?" not in text))
                    p.send(b"\x1b")
                    self.assertEqual(p.wait(), 0)
                    err = p.proc.stderr.read().decode()
                    sent = [p.output.find(s) for s in through_screen]
                self.assertEqual(sent[0] >= 0, "STY" in extra)
                self.assertTrue(all(at >= 0 for at in sent) if "STY" in extra else all(at < 0 for at in sent), sent)
                self.assertEqual(sorted(sent), sent)
                self.assertEqual("metaSendsEscape" in err, told, err)
                self.assertLessEqual(err.count("metaSendsEscape"), 1)
                self.assertEqual(self.home.read_caldat(), FIXTURE)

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
        # Taking it again begins by saving the user's modes (XTSAVE), then smcup.
        self.assertRegex(parts[1][:40], rb"^(\x1b\[\?[0-9;]+s)?" + re.escape(smcup))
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
