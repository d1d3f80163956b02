"""The month view's help in a real terminal: F1, Alt+H and a click on "Help" show
the text from the top left corner; Esc and the Exit button bring the month back."""

import os
import unittest

from daylo_session import DayloDir, main, start

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def month_help():
    with open(os.path.join(DATA, "month_help.txt"), encoding="utf-8") as f:
        return f.read().split("\n")[:23]


class MonthHelpTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir()

    def tearDown(self):
        self.home.remove()

    def assertHelpShown(self, lines):
        want = month_help()
        for i, text in enumerate(want):
            got = lines[i][:69].rstrip() if i >= 21 else lines[i].rstrip()
            self.assertEqual(got, text, f"help line {i + 1}")
        self.assertIn("Exit", lines[22][69:77])

    def test_f1_and_help_button_show_the_help_and_esc_returns(self):
        def click(t, x, y):
            t.send_bytes(b"\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (x + 1, y + 1, x + 1, y + 1))

        with start(self.home, "2000-02-29 12:00:00") as t:
            month = t.wait_for_text("February  2000")
            for open_help, close in (("F1", "Escape"), ("M-h", "Enter"), ("click", "click")):
                with self.subTest(open=open_help, close=close):
                    if open_help == "click":
                        click(t, 75, 19)   # "Help"
                    else:
                        t.send_keys(open_help)
                    lines = t.wait_for(lambda ls: ls[0].rstrip() == month_help()[0], what="the help")
                    self.assertHelpShown(lines)
                    if close == "click":
                        click(t, 72, 22)   # "Exit"
                    else:
                        t.send_keys(close)
                    # The grid as it was (a button pressed by its letter or a click has
                    # the focus now, so the button column may differ).
                    t.wait_for(lambda ls: [l[:72] for l in ls] == [l[:72] for l in month],
                               what="the month view as it was")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

    def test_keyboard_mode_keeps_the_selection_under_the_help(self):
        with start(self.home, "2000-02-29 12:00:00", mouse=False) as t:
            t.wait_for_text("February  2000")
            t.send_keys("Left")                       # the selection to the 28th
            t.wait_for(lambda _: t.cells()[19][15].bg == 15, what="the selection on the 28th")
            month = t.text()
            t.send_keys("F1")
            t.wait_for(lambda ls: ls[0].rstrip() == month_help()[0], what="the help")
            t.send_keys("x")                          # other keys leave it open
            t.send_keys("Escape")
            t.wait_for(lambda ls: ls == month, what="the month view as it was")
            self.assertEqual(t.cells()[19][15].bg, 15)
            t.send_keys("Left")                       # the keys work on the grid again
            t.wait_for(lambda _: t.cells()[19][5].bg == 15, what="the selection on the 27th")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)


if __name__ == "__main__":
    main()
