"""A locale that is not UTF-8, or one that does not exist: the month view still
shows its frame and a note's UTF-8 text as they are, the keys work, and quitting
restores the terminal."""

import os
import subprocess
import unittest

from daylo_session import DayloDir, ScreenAssertions, cell_origin, main, start

EE = b"\xee"
# 15 December 2026; December 2026 starts on a Tuesday, so day d is in cell d + 2.
FIXTURE = b"46371*Caf\xc3\xa9 \xe2\x82\xac5" + EE


def latin1_locale(parent):
    """A de_DE locale with the ISO-8859-1 character set, made in `parent` (LOCPATH),
    or None when localedef cannot make it."""
    out = os.path.join(parent, "de_DE.ISO-8859-1")
    subprocess.run(["localedef", "-i", "de_DE", "-f", "ISO-8859-1", out],
                       capture_output=True)
    return out if os.path.isdir(out) else None


class LocaleTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(FIXTURE)

    def tearDown(self):
        self.home.remove()

    def test_month_view_in_locales_that_are_not_utf8(self):
        cases = [
            ("C", {"LANG": "C", "LC_ALL": ""}),
            ("POSIX", {"LANG": "", "LC_ALL": "POSIX"}),
            ("nothing set", {"LANG": "", "LC_ALL": ""}),
            ("not installed", {"LANG": "xx_YY.ISO-8859-15", "LC_ALL": ""}),
        ]
        locpath = os.path.join(self.home.path, "locales")
        os.mkdir(locpath)
        if latin1_locale(locpath):
            cases.append(("ISO-8859-1", {"LANG": "de_DE.ISO-8859-1", "LC_ALL": "", "LOCPATH": locpath}))
        else:
            print("localedef could not make an ISO-8859-1 locale; that case is left out")
        for name, env in cases:
            with self.subTest(name):
                with start(self.home, "2026-12-22 09:30:00", extra_env=env) as t:
                    t.wait_for_text("December  2026")
                    lines = t.text()
                    self.assertEqual(lines[2][0], "┌")
                    self.assertEqual(lines[2][71], "┐")
                    x, y = cell_origin(15 + 2)
                    self.assertRun(t, x, y + 1, "Café", fg=8)
                    self.assertRun(t, x, y + 2, "€5", fg=8)
                    t.send_keys("PageDown")
                    t.wait_for_text("January  2027")
                    t.send_keys("Escape")
                    self.assertEqual(t.exit_status(), 0)
                    self.assertTrue(t.restored())
                self.assertEqual(self.home.read_caldat(), FIXTURE)


if __name__ == "__main__":
    main()
