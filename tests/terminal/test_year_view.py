"""The year view in a real terminal (tmux, 80x25): opened from the month view with
"&Year" (Alt+Y and a click), "&Next", "&Display July-Dec", a month picked with the
mouse, and Esc back to the month view in both modes."""

import os
import re
import sys
import unittest

from daylo_session import DayloDir, ScreenAssertions, cell_origin, click, main, start

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
from calendar_reference import picture  # noqa: E402


def white_cells(t):
    """Screen cells of the month grid with a white background."""
    return sum(1 for row in t.cells()[3:23] for c in row[2:71] if c.bg == 15)


class YearViewTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir()

    def tearDown(self):
        self.home.remove()

    def wait_for_year(self, t, year, first_month):
        """Waits until the year window of `year` from `first_month` shows, its client
        area above the buttons as Python's calendar gives it, in a frame that covers
        the screen with the year as its title."""
        want = picture(year, first_month)

        def shown(lines):
            return (len(lines) == 25 and f"\u2550 {year} \u2550" in lines[0]
                    and lines[0][0] == "\u2554" and lines[24][79] == "\u255d"
                    and [l[1:79] for l in lines[1:21]] == want)

        return t.wait_for(shown, what=f"the year view of {year} from month {first_month}")

    def wait_for_month(self, t, title, left_of_buttons=None):
        """Waits for the month view with `title`; with `left_of_buttons`, until the
        screen left of the buttons shows those lines again."""
        def shown(lines):
            if not lines or lines[0].strip() != title:
                return False
            return left_of_buttons is None or [l[:72] for l in lines] == left_of_buttons

        return t.wait_for(shown, what=title)

    def chosen(self, t):
        """The month names shown in reverse (white on black) on the year window."""
        names = []
        for y in (2, 12):
            row = t.cells()[y]
            text = "".join(c.ch for c in row)
            for m in re.finditer(r"[A-Z][a-z]+", text):
                x, name = m.start(), m.group()
                if all(c.fg == 15 and c.bg == 0 for c in row[x - 1:x + len(name) + 1]):
                    names.append(name)
        return names

    def test_the_arrows_choose_a_month_across_both_halves_and_enter_opens_it(self):
        for mouse in (True, False):
            with self.subTest(mouse=mouse), start(self.home, "2026-02-10 12:00:00", mouse=mouse) as t:
                t.wait_for_text("February  2026")
                t.send_keys("M-y")
                self.wait_for_year(t, 2026, 1)
                self.assertEqual(self.chosen(t), [])
                t.send_keys("Right")                     # from February
                t.wait_for(lambda _: self.chosen(t) == ["March"], what="March chosen")
                t.send_keys("Right")                     # across to the other half
                t.wait_for(lambda _: self.chosen(t) == ["July"] and "Display Jan-June" in t.text()[22],
                           what="July chosen on July-December")
                self.wait_for_year(t, 2026, 7)
                t.send_keys("Left", "Down")              # back, and below March
                t.wait_for(lambda _: self.chosen(t) == ["June"] and "Display July-Dec" in t.text()[22],
                           what="June chosen on January-June")
                t.send_keys("Enter")
                self.wait_for_month(t, "June  2026")
                if not mouse:
                    # Keyboard mode keeps its one white cell: cell 18 (17 June).
                    t.wait_for(lambda _: white_cells(t) == 40, what="one white cell")
                # Tab gives the focus back to the buttons, whose Enter presses them.
                t.send_keys("M-y")
                self.wait_for_year(t, 2026, 1)
                t.send_keys("Down")
                t.wait_for(lambda _: self.chosen(t) == ["June"], what="June chosen")
                t.send_keys("Tab")
                t.wait_for(lambda _: self.chosen(t) == [], what="the choice gone")
                t.send_keys("Enter")                     # the first button: the other half
                self.wait_for_year(t, 2026, 7)
                t.send_keys("Escape")
                self.wait_for_month(t, "June  2026")
                t.send_keys("Escape")
                self.assertEqual(t.exit_status(), 0)

    def test_mouse_mode_next_second_half_and_a_month_picked(self):
        with start(self.home, "1995-05-10 12:00:00") as t:
            t.wait_for_text("May  1995")
            t.send_keys("M-y")                       # Alt+Y: "&Year"
            lines = self.wait_for_year(t, 1995, 1)
            self.assertIn("Display July-Dec", lines[22])
            for caption in ("-10", "Prev", "Next", "+10", "Exit"):
                self.assertIn(caption, lines[22])
            t.send_keys("M-n")                       # "&Next"
            self.wait_for_year(t, 1996, 1)
            click(t, 38, 22)                         # "&Display July-Dec"
            lines = self.wait_for_year(t, 1996, 7)
            self.assertIn("Display Jan-June", lines[22])
            click(t, 61, 6)                          # inside September's calendar
            self.wait_for_month(t, "September  1996")
            # 1 September 1996 is a Sunday: Labor Day, the 2nd, is cell 2, in light blue.
            x, y = cell_origin(2)
            t.wait_for(lambda ls: ls[y + 1][x:x + 5] == "Labor", what="Labor Day")
            self.assertRun(t, x, y, "    2", fg=9)
            self.assertRun(t, x, y + 1, "Labor", fg=9)
            month = [l[:72] for l in t.text()]

            click(t, 75, 9)                          # "&Year" clicked
            self.wait_for_year(t, 1996, 1)
            t.send_keys("Escape")                    # nothing changed: the month stays
            self.wait_for_month(t, "September  1996", month)
            self.assertEqual(white_cells(t), 0)
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())

    def test_keyboard_mode_esc_back_and_a_new_year(self):
        with start(self.home, "1995-05-10 12:00:00", mouse=False) as t:
            t.wait_for_text("May  1995")
            t.send_keys("PageDown")
            t.wait_for_text("June  1995")
            x, y = cell_origin(18)
            t.wait_for(lambda _: t.cells()[y][x + 3].bg == 15, what="the selection on cell 18")
            month = [l[:72] for l in t.text()]

            t.send_keys("M-y")
            self.wait_for_year(t, 1995, 1)
            t.send_keys("Escape")                    # back: the month and its selection
            self.wait_for_month(t, "June  1995", month)
            self.assertRun(t, x, y, "   14", bg=15)
            self.assertEqual(white_cells(t), 40, "one white cell")
            t.send_keys("Right")                     # the arrows work on it at once
            t.wait_for(lambda _: t.cells()[y][x + 13].bg == 15, what="the selection on cell 19")

            t.send_keys("M-y")
            self.wait_for_year(t, 1995, 1)
            t.send_keys("M-n")
            self.wait_for_year(t, 1996, 1)
            t.send_keys("Escape")                    # without a mouse: June of the new year
            self.wait_for_month(t, "June  1996")
            # 1 June 1996 is a Saturday: Father's Day, the 16th, is cell 22.
            fx, fy = cell_origin(22)
            t.wait_for(lambda ls: ls[fy + 1][fx:fx + 8] == "Father's", what="Father's Day")
            self.assertRun(t, fx, fy + 1, "Father's", fg=9)
            t.wait_for(lambda _: t.cells()[y][x + 3].bg == 15, what="the selection on cell 18")
            self.assertEqual(white_cells(t), 40, "one white cell")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)


if __name__ == "__main__":
    main()
