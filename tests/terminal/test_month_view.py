"""The month view in a real terminal (tmux, 80x25): layout, colours, notes and
today, PgDn/PgUp, the keyboard selection, mouse clicks, quitting."""

import os
import unittest

from daylo_session import DayloDir, ScreenAssertions, cell_origin, click, main, start

EE = b"\xee"


def key_of(serial):
    return str(serial).encode()


# December 2026 (starts on a Tuesday, FirstWeekday 3): day d is in cell d + 2.
# Serial of 1 December 2026 is 46357.
DEC1 = 46357
FIXTURE = (
    key_of(DEC1 + 14) + b"*Dentist 3pm" + EE          # 15 December 2026, shown
    + key_of(32851) + b"@Mum's birthday" + EE         # 9 December 1989, every year
    + key_of(DEC1 + 2) + b" Secret plan" + EE         # 3 December 2026, hidden
    + key_of(DEC1 + 21) + b"*Team lunch" + EE         # 22 December 2026, today
    + b"after the last separator"                     # a save would drop it
)


def cell_of_december(day):
    return cell_origin(day + 2)


class MonthViewTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(FIXTURE)

    def tearDown(self):
        self.home.remove()

    def test_leap_day_layout_and_quit(self):
        with start(self.home, "2000-02-29 12:00:00") as t:
            t.wait_for_text("February  2000")
            lines = t.text()
            self.assertEqual(lines[0][29:43], "February  2000")
            self.assertEqual(lines[0][:29].strip(), "")
            self.assertEqual(lines[1].rstrip(),
                             "      Sun      Mon       Tue       Wed       Thur      Fri       Sat")
            for y, caption in [(3, "Next"), (6, "Back"), (9, "Year"), (13, "Print"),
                               (16, "Shell"), (19, "Help"), (22, "Quit")]:
                self.assertIn(caption, lines[y][72:79], f"button row {y}")
            # 29 February is today (cell 3 + 28 = 31, bottom row), in light red.
            x, y = cell_origin(31)
            self.assertRun(t, x, y, "   29", fg=12)
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())

    def test_notes_holidays_and_today_in_colour(self):
        with start(self.home, "2026-12-22 09:30:00") as t:
            t.wait_for_text("December  2026")
            x, y = cell_of_december(15)
            self.assertRun(t, x, y, "   15", fg=11)
            self.assertRun(t, x, y + 1, "Dentist", fg=8)
            self.assertRun(t, x, y + 2, "3pm", fg=8)
            x, y = cell_of_december(9)     # a yearly note made in 1989
            self.assertRun(t, x, y, "    9", fg=11)
            self.assertRun(t, x, y + 1, "Mum's", fg=8)
            x, y = cell_of_december(3)     # a hidden note: marked, no words
            self.assertRun(t, x, y, "    3", fg=11)
            self.assertEqual(t.row(y + 1)[x:x + 10].strip(), "")
            x, y = cell_of_december(7)
            self.assertRun(t, x, y, "    7", fg=9)
            self.assertRun(t, x, y + 1, "Pearl", fg=9)
            x, y = cell_of_december(25)
            self.assertRun(t, x, y + 1, "Christmas", fg=9)
            x, y = cell_of_december(22)    # today, with its note
            self.assertRun(t, x, y, "   22", fg=12, bg=7)
            self.assertRun(t, x, y + 1, "Team", fg=12, bg=7)
            self.assertRun(t, x, y + 2, "lunch", fg=12, bg=7)

            t.send_keys("PageDown")
            t.wait_for_text("January  2027")
            x, y = cell_origin(6)          # 1 January 2027 is a Friday
            self.assertRun(t, x, y + 1, "New", fg=9)
            t.send_keys("PageUp")
            t.wait_for_text("December  2026")
            x, y = cell_of_december(22)
            self.assertRun(t, x, y, "   22", fg=12)

            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        # Only looked at: nothing is written, the damaged tail stays.
        self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_keyboard_mode_selection_moves_with_arrows(self):
        # A terminal without a mouse, and --keyboard where the terminal has one.
        for mouse, args in ((False, []), (True, ["--keyboard"])):
            with self.subTest(args=args):
                self.keyboard_mode_run(mouse, args)

    def keyboard_mode_run(self, mouse, args):
        with start(self.home, "2026-12-22 09:30:00", mouse=mouse, args=args) as t:
            t.wait_for_text("December  2026")
            self.assertEqual(t.flag("mouse_any_flag"), "0", "mouse reporting stays off")
            x, y = cell_of_december(22)
            self.assertRun(t, x, y, "   22", fg=12, bg=15)
            t.send_keys("Right")
            x2, _ = cell_of_december(23)
            t.wait_for(lambda _: t.cells()[y][x2 + 3].bg == 15, what="the selection on the 23rd")
            self.assertRun(t, x2, y, "   23", fg=0, bg=15)
            self.assertRun(t, x, y, "   22", fg=12, bg=7)
            t.send_keys("Up")              # to the 16th
            x3, y3 = cell_of_december(16)
            t.wait_for(lambda _: t.cells()[y3][x3 + 3].bg == 15, what="the selection on the 16th")
            self.assertEqual(t.cells()[y][x2 + 3].bg, 7)
            # Another month: the selection is on cell 18.
            t.send_keys("PageDown")
            t.wait_for_text("January  2027")
            x4, y4 = cell_origin(18)
            t.wait_for(lambda _: t.cells()[y4][x4 + 3].bg == 15, what="the selection on cell 18")
            whites = sum(1 for row in t.cells()[3:23] for c in row[2:71] if c.bg == 15)
            self.assertEqual(whites, 40, "one white cell: 10 columns by 4 rows")
            # A stray mouse report (none was asked for) changes nothing.
            before = t.text()
            t.send_bytes(b"\x1b[<0;23;8M\x1b[<0;23;8m\x1b[M" + bytes([32, 33 + 25, 33 + 7]))
            t.send_keys("Right")
            x5 = x4 + 10
            t.wait_for(lambda _: t.cells()[y4][x5 + 3].bg == 15, what="the selection on cell 19")
            whites = sum(1 for row in t.cells()[3:23] for c in row[2:71] if c.bg == 15)
            self.assertEqual(whites, 40, "still one white cell")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

    def test_mouse_clicks_on_a_button_and_a_day(self):
        with start(self.home, "2026-12-22 09:30:00") as t:
            t.wait_for_text("December  2026")
            click(t, 75, 3)                # "Next"
            t.wait_for_text("January  2027")
            click(t, 75, 6)                # "Back"
            t.wait_for_text("December  2026")
            before = t.text()
            x, y = cell_of_december(15)
            click(t, x + 3, y + 1)         # a day cell: its notepad, left with Esc
            t.wait_for_text("Tuesday December 15, 2026")
            t.send_keys("Escape")
            t.wait_for(lambda ls: not any("December 15, 2026" in l for l in ls), what="the notepad closed")
            t.send_keys("Right")           # the selection shown: a colour, no text
            # Markers handled after both: a month on and back, and all is as it was.
            t.send_keys("PageDown")
            t.wait_for_text("January  2027")
            t.send_keys("PageUp")
            t.wait_for_text("December  2026")
            self.assertEqual(t.text(), before)
            click(t, 75, 22)               # "Quit"
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_mouse_mode_keys_show_the_selection_and_a_click_moves_it(self):
        def whites():
            return sum(1 for row in t.cells()[3:23] for c in row[2:71] if c.bg == 15)

        def white_on(day):
            x, y = cell_of_december(day)
            return lambda _: t.cells()[y][x + 3].bg == 15 and whites() == 40

        with start(self.home, "2026-12-22 09:30:00") as t:
            t.wait_for_text("December  2026")
            self.assertNotEqual(t.flag("mouse_any_flag"), "0", "a mouse mode")
            self.assertEqual(whites(), 0, "no selection drawn before a key")
            t.send_keys("Right")           # shown, and moved from today
            t.wait_for(white_on(23), what="the selection on the 23rd")
            x, y = cell_of_december(23)
            self.assertRun(t, x, y, "   23", fg=0, bg=15)
            x, y = cell_of_december(22)
            self.assertRun(t, x, y, "   22", fg=12, bg=7)
            t.send_keys("Down")
            t.wait_for(white_on(30), what="the selection on the 30th")
            t.send_keys("Enter")
            t.wait_for_text("Wednesday December 30, 2026")
            t.send_keys("Escape")
            t.wait_for(lambda ls: not any("December 30, 2026" in l for l in ls), what="the notepad closed")
            t.wait_for(white_on(30), what="the selection still on the 30th")
            x, y = cell_of_december(15)
            click(t, x + 3, y + 1)         # a click opens its day and takes the selection
            t.wait_for_text("Tuesday December 15, 2026")
            t.send_keys("Escape")
            t.wait_for(lambda ls: not any("December 15, 2026" in l for l in ls), what="the notepad closed")
            t.wait_for(white_on(15), what="the selection on the 15th")
            t.send_keys("Left", "Enter")   # the keys go on from there
            t.wait_for_text("Monday December 14, 2026")
            t.send_keys("Escape")
            t.wait_for(white_on(14), what="the selection on the 14th")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())
        self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_quit_without_a_change_needs_no_save(self):
        # A directory where the file should be: no save could replace it. Nothing
        # changed, so there is nothing to save and no message.
        home = DayloDir()
        try:
            os.mkdir(home.caldat)
            with start(home, "2000-02-29 12:00:00") as t:
                t.wait_for_text("February  2000")
                t.send_keys("Escape")
                self.assertEqual(t.exit_status(), 0)
                self.assertTrue(t.restored())
            self.assertTrue(os.path.isdir(home.caldat))
        finally:
            home.remove()

    def test_sizes(self):
        with start(self.home, "2000-02-29 12:00:00") as t:
            t.wait_for_text("February  2000")
            full = t.text()
        with start(self.home, "2000-02-29 12:00:00", height=24) as t:
            t.wait_for_text("February  2000")
            self.assertEqual(t.text()[:24], full[:24])
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        with start(self.home, "2000-02-29 12:00:00", width=60, height=20) as t:
            t.wait_for_text("at least 80 by 24")
            t.resize(80, 25)
            t.wait_for_text("February  2000")
            self.assertEqual(t.text()[:25], full[:25])
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())

    def test_keys_behind_the_too_small_message_do_nothing(self):
        with start(self.home, "2000-02-29 12:00:00") as t:
            t.wait_for_text("February  2000")
            full = t.text()
            t.resize(60, 20)
            t.wait_for_text("at least 80 by 24")
            t.send_keys("PageDown", "M-n", "Tab", "Enter")
            t.send_bytes(b"\x1b[M" + bytes([32, 33 + 75, 33 + 22]) + b"\x1b[M" + bytes([35, 33 + 75, 33 + 22]))
            # Esc as the two-Esc form, which is decided at once (a lone Esc waits 25 ms).
            t.send_bytes(b"\x1b\x1bx")
            # A resize handled after those bytes were read: they came before it.
            t.resize(62, 20)
            t.wait_for(lambda lines: any(l.startswith("   DAYLO needs") for l in lines),
                       what="the message at 62 columns")
            t.resize(80, 25)
            t.wait_for_text("February  2000")
            self.assertEqual(t.text()[:25], full[:25])
            t.send_keys("PageDown")        # the program still runs, and keys act again
            t.wait_for_text("March  2000")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), FIXTURE)

    def test_clocks_far_outside_the_range_show_the_nearest_end(self):
        for when, title in (("1600-06-15 12:00:00", "January  1753"), ("2262-06-15 12:00:00", "December  2078"),
                            ("2500-06-15 12:00:00", "December  2078")):
            with self.subTest(when=when):
                with start(self.home, when) as t:
                    t.wait_for_text(title)
                    self.assertIn(title, t.row(0))
                    t.send_keys("Escape")
                    self.assertEqual(t.exit_status(), 0)


if __name__ == "__main__":
    main()
