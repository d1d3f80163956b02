"""The locale says what the terminal speaks. In a locale that is not UTF-8 (or one
that does not exist, which is "C"), line drawing goes through the alternate
character set of the terminal's description, characters the locale's set has go out
in it and others as "?", typed text is read in it and stored as UTF-8, and no byte of
0x80-0x9F ever reaches the terminal. The notes file keeps its UTF-8 bytes."""

import os
import subprocess
import unittest

import ptylib
import tmuxlib
from daylo_session import DayloDir, ScreenAssertions, cell_origin, main, start

EE = b"\xee"
# 15 December 2026; December 2026 starts on a Tuesday, so day d is in cell d + 2.
FIXTURE = b"46371*Caf\xc3\xa9 \xe2\x82\xac5" + EE
WHEN = "2026-12-22 09:30:00"


def make_locale(parent, name="en_US.ISO-8859-1", source="en_US", charset="ISO-8859-1"):
    """A locale with a single-byte character set, made in `parent` (LOCPATH), or None
    when localedef cannot make it."""
    out = os.path.join(parent, name)
    subprocess.run(["localedef", "-i", source, "-f", charset, out], capture_output=True)
    return out if os.path.isdir(out) else None


def run_on_pty(home, env, keys=(), args=()):
    """daylo from `home` on a pseudo-terminal (xterm-256color, 80x25): the first
    screen, then each of `keys` with the screen it leads to, then Esc. Returns the
    bytes of the first screen and all bytes written."""
    full = ptylib.program_env({"TERM": "xterm-256color", **tmuxlib.faketime_env(WHEN), **env})
    with ptylib.PtyProgram([home.program] + list(args), full) as p:
        p.read_until(b"Thur")
        first = p.output
        for k in keys:
            p.send(k)
            p.settle(0.4)
        p.send(b"\x1b")
        status = p.wait()
    return status, first, p.output


class LocaleTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(FIXTURE)
        self.locpath = os.path.join(self.home.path, "locales")
        os.mkdir(self.locpath)

    def tearDown(self):
        self.home.remove()

    def test_month_view_in_locales_of_ascii(self):
        cases = [
            ("C", {"LANG": "C", "LC_ALL": ""}),
            ("POSIX", {"LANG": "", "LC_ALL": "POSIX"}),
            ("nothing set", {"LANG": "", "LC_ALL": ""}),
            ("not installed", {"LANG": "xx_YY.ISO-8859-15", "LC_ALL": ""}),
        ]
        for name, env in cases:
            with self.subTest(name):
                with start(self.home, WHEN, extra_env=env) as t:
                    t.wait_for_text("December  2026")
                    lines = t.text()
                    # The frame in the alternate character set of tmux's description.
                    self.assertEqual(lines[2][0], "┌")
                    self.assertEqual(lines[2][71], "┐")
                    self.assertEqual(lines[3][0], "│")
                    x, y = cell_origin(15 + 2)
                    # What ASCII does not have goes out as "?".
                    self.assertRun(t, x, y + 1, "Caf?", fg=8)
                    self.assertRun(t, x, y + 2, "?5", fg=8)
                    t.send_keys("PageDown")
                    t.wait_for_text("January  2027")
                    t.send_keys("Escape")
                    self.assertEqual(t.exit_status(), 0)
                    self.assertTrue(t.restored())
                self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_c_locale_sends_only_ascii_and_still_draws_the_frame(self):
        for env in ({"LC_ALL": "C"}, {"LC_ALL": "", "LANG": ""}):
            with self.subTest(env=env):
                status, first, out = run_on_pty(self.home, env, keys=[b"\x1b[6~"])
                self.assertEqual(status, 0)
                self.assertEqual([b for b in out if b > 0x7F], [])
                screen = ptylib.DescribedScreen("xterm-256color")
                screen.feed(first)
                self.assertEqual(screen.undeclared, [])
                lines = screen.text()
                self.assertEqual(lines[2][:3], "┌──")
                self.assertEqual(lines[2][71:], "┐┌─────┐ ")
                self.assertEqual(lines[3][0], "│")
                x, y = cell_origin(15 + 2)
                self.assertEqual(lines[y + 1][x:x + 4], "Caf?")
                self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_a_utf8_locale_that_is_not_installed_is_still_utf8(self):
        for env in ({"LC_ALL": "", "LANG": "xx_YY.UTF-8"}, {"LC_ALL": "xx_YY.utf8@euro"}):
            with self.subTest(env=env):
                status, first, _ = run_on_pty(self.home, env)
                self.assertEqual(status, 0)
                self.assertIn("┌──".encode(), first)
                self.assertIn("Café".encode(), first)

    def test_latin1_locale_shows_and_takes_latin1(self):
        if not make_locale(self.locpath):
            self.skipTest("localedef could not make an ISO-8859-1 locale")
        env = {"LC_ALL": "en_US.ISO-8859-1", "LOCPATH": self.locpath}
        # Keyboard mode: Enter opens today's notepad (the 22nd); a Latin-1 "é" typed
        # there, and OK.
        status, first, out = run_on_pty(self.home, env, args=["--keyboard"],
                                        keys=[b"\r", b"Cr\xe8me br\xfbl\xe9e", b"\x1bo"])
        self.assertEqual(status, 0)
        self.assertIn(b"Caf\xe9", first)
        self.assertEqual([b for b in out if 0x80 <= b <= 0x9F], [])
        screen = ptylib.DescribedScreen("xterm-256color")
        screen.feed(first)
        self.assertEqual(screen.undeclared, [])
        self.assertEqual(screen.text()[2][:3], "┌──")
        x, y = cell_origin(15 + 2)
        self.assertEqual(screen.text()[y + 2][x:x + 2], "?5")  # the euro sign is not Latin-1
        self.assertEqual(self.home.read_caldat(),
                         FIXTURE + b"46378*Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9e" + EE)


if __name__ == "__main__":
    main()
