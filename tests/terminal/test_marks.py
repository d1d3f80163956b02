"""Marks without colour: on a terminal without colours (vt100), and on any terminal
when NO_COLOR is set and not empty, today, a holiday, a day with a note shown in the
grid, a day with a hidden note and the keyboard selection each look different from
an ordinary day, in attributes of the terminal's description; with NO_COLOR no
colour sequence is sent at all. Today's mark is the month view's own, whatever
colour its palette gives today (tests/terminal/month_marks_probe.cpp)."""

import os
import sys
import unittest

import ptylib
import tmuxlib
from daylo_session import DayloDir, cell_origin, main, start

EE = b"\xee"
# December 2026 starts on a Tuesday: day d is in cell d + 2. Today is the 22nd.
FIXTURE = b"46371*Dentist 3pm" + EE + b"46359 Secret plan" + EE
WHEN = "2026-12-22 09:30:00"


def number_cells(t, day):
    """The cells of the day's number in its cell of the month view."""
    x, y = cell_origin(day + 2)
    cells = t.cells()[y][x:x + 10]
    text = "".join(c.ch for c in cells)
    at = text.index(str(day))
    return cells[at:at + len(str(day))]


def look(cell):
    return (cell.fg, cell.bg, cell.bold, cell.reverse, cell.underline)


class MarksTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(FIXTURE)

    def tearDown(self):
        self.home.remove()

    def test_each_mark_looks_different_without_colour(self):
        cases = [("vt100", {"TERM": "vt100"}), ("NO_COLOR", {"NO_COLOR": "1"})]
        for name, env in cases:
            with self.subTest(name):
                with start(self.home, WHEN, mouse=False, extra_env=env) as t:
                    t.wait_for_text("December  2026")
                    t.send_keys("Left")  # the selection from today to the 21st
                    t.wait_for(lambda _: number_cells(t, 21)[0].reverse, what="the selection on the 21st")
                    ordinary = look(number_cells(t, 10)[0])
                    marks = {"today": 22, "holiday": 25, "shown note": 15, "hidden note": 3, "selection": 21}
                    looks = {m: look(number_cells(t, d)[0]) for m, d in marks.items()}
                    for mark, seen in looks.items():
                        self.assertNotEqual(seen, ordinary, f"{mark} looks like an ordinary day")
                    # None of the marks on a terminal without colour: attributes alone.
                    self.assertEqual({s[:2] for s in looks.values()} | {ordinary[:2]}, {(None, None)})
                    self.assertEqual(looks["today"][2:], (True, False, False))
                    self.assertEqual(looks["holiday"][2:], (False, False, True))
                    self.assertEqual(looks["shown note"][2:], (True, False, True))
                    self.assertEqual(looks["hidden note"][2:], (True, False, True))
                    self.assertEqual(looks["selection"][2:], (False, True, False))
                    t.send_keys("Escape")
                    self.assertEqual(t.exit_status(), 0)

    def test_todays_mark_stays_with_another_colour(self):
        # Green had no mark of its own, light blue a holiday's underline: today is
        # bold in either, and nothing else.
        for colour in (2, 9):
            for name, env in (("vt100", {"TERM": "vt100"}),
                              ("NO_COLOR", {"TERM": "xterm-256color", "NO_COLOR": "1"})):
                with self.subTest(colour=colour, terminal=name):
                    full = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", **tmuxlib.faketime_env(WHEN), **env}
                    with tmuxlib.Tmux([PROBE, self.home.program, str(colour)], width=80, height=25,
                                      env=full) as t:
                        t.wait_for_text("December  2026")
                        t.send_keys("Left")  # the selection off today
                        t.wait_for(lambda _: number_cells(t, 21)[0].reverse, what="the selection on the 21st")
                        today = [look(c) for c in number_cells(t, 22)]
                        self.assertEqual(today, [(None, None, True, False, False)] * 2)
                        self.assertEqual(look(number_cells(t, 25)[0]), (None, None, False, False, True))
                        t.send_keys("Escape")
                        self.assertEqual(t.exit_status(), 0)

    def test_no_colour_sequence_with_no_color(self):
        for value, coloured in (("1", False), ("", True)):
            with self.subTest(NO_COLOR=value):
                env = ptylib.program_env({"TERM": "xterm-256color", "NO_COLOR": value,
                                          **tmuxlib.faketime_env(WHEN)})
                with ptylib.PtyProgram([self.home.program], env) as p:
                    p.read_until(b"Thur")
                    p.send(b"\x1b[6~")
                    p.settle(0.4)
                    p.send(b"\x1b")
                    self.assertEqual(p.wait(), 0)
                screen = ptylib.DescribedScreen("xterm-256color")
                screen.feed(p.output, final=True)
                self.assertEqual(screen.undeclared, [])
                used = set(screen.names)
                self.assertEqual(bool(used & {"setaf", "setab", "colours"}), coloured, sorted(used))
                self.assertIn("sgr0", used)


PROBE = None  # <build>/tests/month_marks_probe, beside the daylo under test

if __name__ == "__main__":
    PROBE = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "tests", "month_marks_probe")
    if not os.access(PROBE, os.X_OK):
        sys.exit(f"month_marks_probe not found (looked for {PROBE}); pass the daylo path")
    main()
