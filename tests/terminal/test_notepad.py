"""The day notepad in a real terminal (tmux, 80x25): a note written in keyboard mode
(Enter on the selected day, two lines, "Only for current year?" No, OK) and in
mouse mode (a click on the day and on OK), the later day of a shared cell, the
notepad's help from F1 and back with Esc, and a stop signal while a note is typed."""

import datetime
import os
import signal
import unittest

from daylo_session import DayloDir, ScreenAssertions, cell_origin, click, main, program_pid, start

EE = b"\xee"
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def key(y, m, d):
    """The day key of a date: its serial, days since 30 December 1899."""
    return str((datetime.date(y, m, d) - datetime.date(1899, 12, 30)).days).encode()


def notepad_help():
    with open(os.path.join(DATA, "notepad_help.txt"), encoding="utf-8") as f:
        return f.read().rstrip("\n").split("\n")


def caption_shown(caption):
    """A predicate: the notepad's top border (row 2) shows `caption`."""
    return lambda lines: len(lines) > 2 and f" {caption} " in lines[2] and lines[2][13] == "\u250c"


def open_and_type(t, caption, text):
    """Enter on the selected day: its notepad, `caption` on its border; then `text`
    (bytes, lines ended by CR) typed into it, until its last line shows on its row."""
    t.send_keys("Enter")
    t.wait_for(caption_shown(caption), what="the notepad")
    t.send_bytes(text)
    last, row = text.split(b"\r")[-1].decode(), 3 + text.count(b"\r")
    t.wait_for(lambda ls: ls[row][14:14 + len(last)] == last, what="the text typed")


# The notepad's buttons: the middle of each, on screen (the window's client area
# starts at column 14, row 3; the buttons are its row 19).
OK_BUTTON = (14 + 49 + 3, 3 + 19 + 1)


class NotepadTest(ScreenAssertions, unittest.TestCase):
    def setUp(self):
        self.home = DayloDir()

    def tearDown(self):
        self.home.remove()

    def test_a_paste_without_bracketing_goes_into_the_note_whole(self):
        # screen's description declares no bracketed paste: tmux pastes the text as it
        # stands, in one write. Its Tab neither moves the focus nor its Esc cancels, its
        # line break starts a line; the note stored at OK is the text without the Esc.
        with start(self.home, "2001-03-15 12:00:00", extra_env={"TERM": "screen"}, args=("--keyboard",)) as t:
            t.wait_for_text("March  2001")
            # Today selected in keyboard mode; on screen's 8 colours the white selection
            # is reverse video.
            x, y = cell_origin(19)
            t.wait_for(lambda _: t.cells()[y][x + 3].reverse, what="the selection on the 15th")
            t.send_keys("Enter")
            t.wait_for(caption_shown("Thursday March 15, 2001"), what="the notepad")
            t.paste(b"Dentist\t3pm\x1b room 4\nbring the card", bracketed=False)
            t.wait_for(lambda ls: ls[4][14:28] == "bring the card", what="the pasted text")
            self.assertIn("Only for current year?", t.row(19))  # still open
            t.send_keys("M-o")
            t.wait_for(lambda ls: "Only for current year?" not in ls[19], what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), key(2001, 3, 15) + b"*Dentist\t3pm room 4\r\nbring the card" + EE)

    def test_keyboard_mode_a_two_line_yearly_note(self):
        # 15 March 2001 is today, in cell 19; the 14th is cell 18.
        with start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            t.send_keys("Left")
            x, y = cell_origin(18)
            t.wait_for(lambda _: t.cells()[y][x + 3].bg == 15, what="the selection on the 14th")
            t.send_keys("Enter")
            lines = t.wait_for(caption_shown("Wednesday March 14, 2001"), what="the notepad")
            self.assertIn("Only for current year?", lines[19])
            self.assertIn("Display Note?", lines[19])
            self.assertIn("(\u2022) Yes", lines[20][14:41])
            for caption in ("CLear", "Undo", "Print", "File", "Help", "Cancel", "OK"):
                self.assertIn(caption, lines[23])
            t.send_bytes(b"Dentist at\rnine")
            t.wait_for(lambda ls: ls[4][14:18] == "nine", what="the second line typed")
            self.assertEqual(t.row(3)[14:24], "Dentist at")
            t.send_keys("Tab", "Right")              # "Only for current year?" No
            t.wait_for(lambda ls: "(\u2022) No" in ls[20][14:41], what="No selected")
            t.send_keys("M-o")                       # "&OK"
            t.wait_for(lambda ls: ls[y + 1][x:x + 7] == "Dentist", what="the note's words in the grid")
            self.assertRun(t, x, y, "   14", fg=11)
            self.assertRun(t, x, y + 1, "Dentist", fg=8)
            self.assertRun(t, x, y + 2, "at", fg=8)
            # The selection stayed on the 14th.
            self.assertEqual(t.cells()[y][x + 3].bg, 15)
            self.assertEqual(sum(1 for row in t.cells()[3:23] for c in row[2:71] if c.bg == 15), 40)
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), key(2001, 3, 14) + b"@Dentist at\r\nnine" + EE)

    def test_mouse_mode_a_click_on_the_day_and_on_ok(self):
        with start(self.home, "2001-03-15 12:00:00") as t:
            t.wait_for_text("March  2001")
            x, y = cell_origin(15)                   # Sunday the 11th, left of the notepad
            click(t, x + 3, y + 1)
            t.wait_for(caption_shown("Sunday March 11, 2001"), what="the notepad of the 11th")
            t.send_bytes(b"Lunch with\rAnn")
            t.wait_for(lambda ls: ls[4][14:17] == "Ann", what="the text typed")
            click(t, *OK_BUTTON)
            t.wait_for(lambda ls: ls[y + 1][x:x + 5] == "Lunch", what="the note in the grid")
            self.assertRun(t, x, y, "   11", fg=11)
            self.assertRun(t, x, y + 2, "with", fg=8)
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), key(2001, 3, 11) + b"*Lunch with\r\nAnn" + EE)

    def test_a_drag_shows_the_selection_while_the_button_is_held(self):
        # The description tmux gives (kmous \E[M, no switch of its own): xterm's
        # protocol, so drag reports go on beside the plain tracking mode, and the
        # text selected follows the pointer before the button is let go.
        with start(self.home, "2001-03-15 12:00:00") as t:
            t.wait_for_text("March  2001")
            self.assertEqual(t.flag("mouse_button_flag"), "1")
            x, y = cell_origin(15)
            click(t, x + 3, y + 1)
            t.wait_for(caption_shown("Sunday March 11, 2001"), what="the notepad of the 11th")
            t.send_bytes(b"first line\rsecond line")
            t.wait_for(lambda ls: ls[4][14:25] == "second line", what="the text typed")

            def report(code, cx, cy):
                t.send_bytes(b"\x1b[M" + bytes([code, 33 + cx, 33 + cy]))

            def inverted(row):
                return [cx for cx in range(14, 30) if t.cells()[row][cx].bg != t.cells()[row][40].bg]

            report(32, 16, 3)                        # pressed on "r" of "first"
            report(64, 20, 3)                        # moved with the button held
            t.wait_for(lambda _: inverted(3) == [16, 17, 18, 19], what="the selection while held")
            report(64, 16, 4)                        # on into the second line
            t.wait_for(lambda _: inverted(4) == [14, 15] and inverted(3)[:1] == [16],
                       what="the selection over both lines while held")
            report(35, 16, 4)                        # let go: the selection stays
            t.send_keys("Escape")                    # Cancel
            t.wait_for(lambda ls: "March 11, 2001" not in ls[2], what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

    def test_the_later_day_of_a_shared_cell(self):
        # March 2025 starts on Saturday: cell 29 reads 23/30.
        x, y = cell_origin(29)
        for mouse in (True, False):
            with self.subTest(mouse=mouse):
                home = DayloDir()
                try:
                    with start(home, "2025-03-10 12:00:00", mouse=mouse) as t:
                        t.wait_for_text("March  2025")
                        if mouse:
                            click(t, x + 5, y)       # on the "30"
                        else:
                            t.send_keys("Down", "Down", "Left")   # the 24th, then the 23rd
                            t.wait_for(lambda _: t.cells()[y][x + 1].bg == 15, what="the selection on 23/30")
                            t.send_keys("Down")      # the later day, in reverse
                            t.wait_for(lambda _: t.cells()[y][x + 4].bg == 0, what="the 30 in reverse")
                            self.assertRun(t, x + 4, y, "30", fg=15, bg=0)
                            t.send_keys("Enter")
                        t.wait_for(caption_shown("Sunday March 30, 2025"), what="the notepad of the 30th")
                        t.send_bytes(b"Late")
                        t.send_keys("M-o")
                        t.wait_for(lambda ls: "March 30, 2025" not in ls[2], what="the notepad closed")
                        if mouse:
                            t.wait_for(lambda _: t.cells()[y][x + 4].fg == 11, what="the 30 in light cyan")
                        else:
                            t.send_keys("Up")        # the earlier day again: the 30 in light cyan
                            t.wait_for(lambda _: t.cells()[y][x + 4].fg == 11, what="the 30 in light cyan")
                        self.assertRun(t, x, y, " 23/30")
                        t.send_keys("Escape")
                        self.assertEqual(t.exit_status(), 0)
                    self.assertEqual(home.read_caldat(), key(2025, 3, 30) + b"*Late" + EE)
                finally:
                    home.remove()

    def test_a_day_of_several_notes_stepped_through_and_one_added(self):
        # 15 March 2001 (today, cell 19) holds a note of its own and a yearly one
        # made in 1990: F8 steps to the next, past the last to a new note; F7 back.
        ours, yearly = key(2001, 3, 15) + b"*Lunch", key(1990, 3, 15) + b"@Anna"
        home = DayloDir(yearly + EE + ours + EE)
        try:
            with start(home, "2001-03-15 12:00:00", mouse=False) as t:
                t.wait_for_text("March  2001")
                x, y = cell_origin(19)
                t.wait_for(lambda ls: ls[y + 1][x:x + 5] == "Lunch" and ls[y + 2][x:x + 4] == "Anna",
                           what="the date's own note first, then the yearly one")
                t.send_keys("Enter")
                t.wait_for(caption_shown("Thursday March 15, 2001 - note 1 of 2"), what="the first note")
                self.assertEqual(t.row(3)[14:20], "Lunch ")
                t.send_keys("F8")
                t.wait_for(caption_shown("Thursday March 15, 2001 - note 2 of 2"), what="the second note")
                self.assertEqual(t.row(3)[14:19], "Anna ")
                t.send_keys("F8")
                t.wait_for(caption_shown("Thursday March 15, 2001 - new note"), what="a new note")
                self.assertEqual(t.row(3)[14:30].strip(), "")
                t.send_bytes(b"Tea")
                t.wait_for(lambda ls: ls[3][14:17] == "Tea", what="the text typed")
                t.send_keys("F7")                    # changes not stored: refused
                t.wait_for(lambda ls: any("are not stored" in l for l in ls), what="the refusal")
                t.send_keys("Enter")
                t.wait_for(lambda ls: not any("are not stored" in l for l in ls), what="the message gone")
                self.assertEqual(t.row(3)[14:17], "Tea")
                t.send_keys("M-o")                   # a new note: for this date only, shown
                # The date's own notes first, in the order they were made, then the yearly one.
                t.wait_for(lambda ls: [ls[y + r][x:x + 5].rstrip() for r in (1, 2, 3)] == ["Lunch", "Tea", "Anna"],
                           what="the new note after the date's own")
                t.send_keys("Escape")
                self.assertEqual(t.exit_status(), 0)
            self.assertEqual(home.read_caldat(), yearly + EE + ours + EE + key(2001, 3, 15) + b"*Tea" + EE)
        finally:
            home.remove()

    def test_f1_in_the_notepad_shows_its_help_and_esc_returns(self):
        want = notepad_help()
        with start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            open_and_type(t, "Thursday March 15, 2001", b"kept")
            notepad = t.text()
            t.send_keys("F1")
            lines = t.wait_for(lambda ls: ls[1][1:79].rstrip() == want[0], what="the notepad help")
            for i, text in enumerate(want):
                row = 1 + i
                got = lines[row][1:69] if row >= 21 else lines[row][1:79]
                self.assertEqual(got.rstrip(), text, f"help line {i + 1}")
            self.assertIn("EXIT", lines[22][69:79])
            t.send_keys("Escape")
            t.wait_for(lambda ls: ls == notepad, what="the notepad as it was")
            t.send_bytes(b"!")                       # the focus is back in the text
            t.wait_for(lambda ls: ls[3][14:19] == "kept!", what="typing goes on")
            t.send_keys("Escape")                    # Esc in the notepad: Cancel
            t.wait_for(lambda ls: "March 15, 2001" not in ls[2], what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertFalse(os.path.exists(self.home.caldat))

    def test_a_stop_signal_while_a_note_is_typed_stores_it(self):
        with start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            open_and_type(t, "Thursday March 15, 2001", b"Not lost")
            os.kill(program_pid(self.home), signal.SIGTERM)
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())
        self.assertEqual(self.home.read_caldat(), key(2001, 3, 15) + b"*Not lost" + EE)

    def test_editing_never_leaves_half_a_character(self):
        # Characters the width table may not know (unassigned, a tag, a newer emoji)
        # and a combining mark, each taken whole by Backspace, Delete and a cut.
        typed = "a\u0378\U0001FAE9\U000E0041\u0301b".encode()
        with start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            open_and_type(t, "Thursday March 15, 2001", b"#")
            t.send_bytes(typed)
            t.wait_for(lambda ls: ls[3][14:15] == "#" and "b" in ls[3][15:24], what="the text typed")
            t.send_keys("Left", "BSpace", "BSpace", "Home", "Right", "Right", "DC")
            t.send_keys("S-Right", "S-DC", "End", "S-IC")
            t.send_keys("M-o")
            t.wait_for(lambda ls: "March 15, 2001" not in ls[2], what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        want = "#ab\U0001FAE9".encode()
        self.assertEqual(self.home.read_caldat(), key(2001, 3, 15) + b"*" + want + EE)

    def test_a_character_that_cannot_be_kept_is_named(self):
        # U+E0B0, a private-use glyph of the Powerline fonts, begins with the record
        # end 0xEE: stored as U+FFFD, and a message says so.
        with start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            open_and_type(t, "Thursday March 15, 2001", b"main")
            t.send_bytes(" \ue0b0".encode())
            t.send_keys("M-o")
            lines = t.wait_for(lambda ls: any("U+E0B0" in l for l in ls), what="the message")
            self.assertIn("replaced by U+FFFD.", "".join(lines))
            t.send_keys("Enter")
            t.wait_for(lambda ls: not any("U+E0B0" in l for l in ls), what="the message gone")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), key(2001, 3, 15) + b"*main \xef\xbf\xbd" + EE)


if __name__ == "__main__":
    main()
