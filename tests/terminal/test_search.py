"""Finding a note in a real terminal (tmux, 80x25): Ctrl+F over the month view, the
words typed (the list narrowed as they are), Enter on the second note found: its
month, and its day's notepad with the note; F3 to the next notes, Esc back. And
--search beside a running copy: the notes found, the statuses, CAL.DAT untouched."""

import os
import unittest

from daylo_session import DayloDir, ScreenAssertions, cell_origin, main, start
from test_reports import rec, run_plain

# In date order the passport notes are 4 July 1999 (every year), 14 February 2001
# (code page 437 bytes: "Résumé"), 20 March 2001 (two lines) and 10 January 2005
# (only marked in the grid).
NOTES = (rec("2001-03-20", b"*", b"Passport number 123\r\nkept in the desk") +
         rec("2001-03-05", b"*", b"Dentist") +
         rec("2005-01-10", b" ", b"Renew the PASSPORT") +
         rec("1999-07-04", b"@", b"passport photo") +
         rec("2001-02-14", b"*", b"R\x82sum\x82 and pass\x82port copy"))

FOUND = ["1999-07-04 Sun  passport photo",
         "2001-03-20 Tue  Passport number 123",
         "2005-01-10 Mon  Renew the PASSPORT"]

# The search window: its frame from row 1, the words on row 4, the status on row
# 6, the list's rows from row 8, all from column 7 (inside the frames).
WORDS_ROW, STATUS_ROW, LIST_ROW, LEFT = 4, 6, 8, 7


def listed(lines, n):
    """The first `n` rows of the list as the screen shows them."""
    return [lines[LIST_ROW + i][LEFT:LEFT + 66].rstrip() for i in range(n)]


def notepad_caption(caption):
    return lambda lines: len(lines) > 2 and f" {caption} " in lines[2] and lines[2][13] == "\u250c"


class SearchWindowTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(NOTES)

    def tearDown(self):
        self.home.remove()

    def test_ctrl_f_words_enter_on_the_second_note_then_f3_and_esc(self):
        with start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            t.send_keys("C-f")
            lines = t.wait_for(lambda ls: "Find a note" in ls[1], what="the search window")
            self.assertIn("Type the words to find, then Enter.", lines[STATUS_ROW])
            t.send_bytes(b"pass")  # the list as it is typed: all four, code page 437 too
            lines = t.wait_for(lambda ls: "4 notes found." in ls[STATUS_ROW], what="four notes")
            self.assertEqual(listed(lines, 5), [FOUND[0], "2001-02-14 Wed  R\u00e9sum\u00e9 and pass\u00e9port copy",
                                                FOUND[1], FOUND[2], ""])
            t.send_bytes(b"port")  # narrowed: "passéport" is no "passport"
            lines = t.wait_for(lambda ls: "3 notes found." in ls[STATUS_ROW], what="three notes")
            self.assertEqual(listed(lines, 4), FOUND + [""])
            self.assertEqual(lines[WORDS_ROW][LEFT:LEFT + 8], "passport")
            t.send_keys("Enter")                      # to the list, on its first line
            t.wait_for(lambda _: t.cells()[LIST_ROW][LEFT].reverse or t.cells()[LIST_ROW][LEFT].bg != 7,
                       what="the first line highlighted")
            t.send_keys("Down", "Enter")              # the second: 20 March 2001
            lines = t.wait_for(notepad_caption("Tuesday March 20, 2001"), what="its notepad")
            self.assertEqual(lines[0].strip()[:11], "March  2001")
            self.assertEqual(lines[3][14:33], "Passport number 123")
            self.assertEqual(lines[4][14:30], "kept in the desk")
            self.assertNotIn("Find a note", lines[1])

            t.send_keys("Escape")                     # the notepad's Cancel
            t.wait_for(lambda ls: "Tuesday" not in ls[2], what="the notepad closed")
            x, y = cell_origin(24)                    # the selection on the 20th
            self.assertRun(t, x, y, "   20", bg=15)
            t.send_keys("F3")                         # the next one, in 2005
            lines = t.wait_for(notepad_caption("Monday January 10, 2005"), what="the next note")
            self.assertEqual(lines[0].strip()[:13], "January  2005")
            self.assertEqual(lines[3][14:32], "Renew the PASSPORT")
            t.send_keys("Escape")
            t.wait_for(lambda ls: "Monday" not in ls[2], what="the notepad closed")
            t.send_keys("F3")                         # after the last, the first
            lines = t.wait_for(notepad_caption("Sunday July 4, 1999"), what="the first note again")
            self.assertEqual(lines[3][14:28], "passport photo")
            t.send_keys("Escape")
            t.wait_for(lambda ls: "Sunday" not in ls[2], what="the notepad closed")

            # Esc in the window: back to the month view as it was.
            month = t.text()
            t.send_keys("C-f")
            lines = t.wait_for(lambda ls: "Find a note" in ls[1], what="the search window again")
            self.assertEqual(lines[WORDS_ROW][LEFT:LEFT + 8], "passport")  # the words kept
            t.send_keys("Escape")
            t.wait_for(lambda ls: ls == month, what="the month view as it was")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())
        self.assertEqual(self.home.read_caldat(), NOTES)


# One day of three notes, two of them found: the second found is the second note.
SHARED_DAY = (rec("2001-05-09", b"*", b"Plumber at eight") +
              rec("2001-05-09", b"*", b"Pay the plumber\r\nin cash") +
              rec("2001-05-09", b" ", b"Anna's birthday cake"))


class SearchSharedDayTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(SHARED_DAY)

    def tearDown(self):
        self.home.remove()

    def test_enter_on_the_second_note_of_a_day_shows_that_note(self):
        with start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            t.send_keys("C-f")
            t.wait_for(lambda ls: "Find a note" in ls[1], what="the search window")
            t.send_bytes(b"plumber")
            lines = t.wait_for(lambda ls: "2 notes found." in ls[STATUS_ROW], what="two notes")
            self.assertEqual(listed(lines, 3), ["2001-05-09 Wed  Plumber at eight",
                                                "2001-05-09 Wed  Pay the plumber", ""])
            t.send_keys("Enter")
            t.wait_for(lambda _: t.cells()[LIST_ROW][LEFT].reverse or t.cells()[LIST_ROW][LEFT].bg != 7,
                       what="the first line highlighted")
            t.send_keys("Down", "Enter")
            lines = t.wait_for(notepad_caption("Wednesday May 9, 2001 - note 2 of 3"), what="the second note")
            self.assertEqual(lines[0].strip()[:9], "May  2001")
            self.assertEqual(lines[3][14:29], "Pay the plumber")
            self.assertEqual(lines[4][14:21], "in cash")
            t.send_keys("Escape")
            t.wait_for(lambda ls: "Wednesday" not in ls[2], what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())
        self.assertEqual(self.home.read_caldat(), SHARED_DAY)


class SearchCommandTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(NOTES)

    def tearDown(self):
        self.home.remove()

    def test_search_beside_a_running_copy_and_its_statuses(self):
        when = "2001-03-15 12:00:00"
        with start(self.home, when) as t:
            t.wait_for_text("March  2001")
            cases = [
                (["--search", "PASSPORT"], 0,
                 "1999-07-04 Sun  passport photo\n"
                 "2001-03-20 Tue  Passport number 123\n"
                 "                kept in the desk\n"
                 "2005-01-10 Mon  Renew the PASSPORT\n", ""),
                (["--search", "r\u00e9sum\u00e9", "COPY"], 0, "2001-02-14 Wed  R\u00e9sum\u00e9 and pass\u00e9port copy\n", ""),
                (["--search=desk kept"], 0, "2001-03-20 Tue  Passport number 123\n                kept in the desk\n", ""),
                (["--search", "passport", "dentist"], 1, "", ""),
                (["--search", "nowhere"], 1, "", ""),
                (["--notes", os.path.join(self.home.path, "new.dat"), "--search", "x"], 1, "", ""),
                (["--search", " "], 2, "", "daylo: option '--search' needs a word to find\n"),
                (["--search"], 2, "", "daylo: option '--search' needs a word to find\n"),
                (["--search", "a", "--agenda"], 2, "", "daylo: options '--search' and '--agenda' exclude each other\n"),
                (["--notes", self.home.path, "--search", "a"], 2, "",
                 f"daylo: the notes file {self.home.path} is a directory\n"),
            ]
            for args, status, out, err in cases:
                with self.subTest(args=args):
                    r = run_plain(self.home, args, when)
                    self.assertEqual(r.returncode, status)
                    self.assertEqual(r.stdout.decode(), out)
                    self.assertTrue(r.stderr.decode().startswith(err), r.stderr)
                    if status != 2:
                        self.assertEqual(r.stderr, b"")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), NOTES)
        self.assertEqual(sorted(os.listdir(self.home.path)), ["CAL.DAT", "daylo"])


if __name__ == "__main__":
    main()
