"""The notepad's file window in a real terminal (tmux), in a directory of fixture
files. Over a stand-in notepad (tests/terminal/file_access_probe.cpp): the help
lines, the drive list's drop-down, a file picked with the mouse and the arrows, a
FIFO passed over, Add, the save prompt and the "SAVED..." notice that goes after
two seconds. From a day's notepad in the calendar itself: "&File", Enter on a file,
its text in the notepad, "&Save Notepad to file", OK, Esc: CAL.DAT holds the text.

    python3 test_file_access.py <build>/daylo     (finds <build>/tests/file_access_probe)
"""

import contextlib
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import daylo_session  # noqa: E402
import tmuxlib  # noqa: E402
from daylo_session import click  # noqa: E402

PROBE = None
LETTER = b"Hello from disk\r\nsecond line"


class FileAccessInTmux(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="daylo-files-")
        with open(os.path.join(self.dir, "letter.txt"), "wb") as f:
            f.write(LETTER)
        with open(os.path.join(self.dir, "zeta.txt"), "wb") as f:
            f.write(b"Zeta text")
        os.mkfifo(os.path.join(self.dir, "pipe"))
        self.out = os.path.join(self.dir, "notepad.out")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def preview(self, t):
        return t.row(9)[44:76].rstrip()

    def test_pick_add_save(self):
        env = {"TERM": "tmux-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        with tmuxlib.Tmux(["env", "-C", self.dir, PROBE, self.out], env=env) as t:
            t.wait_for_text("Notepad probe")
            t.send_keys("M-f")
            t.wait_for_text("  * ESC exits.")
            self.assertEqual(t.row(1).rstrip(), "  * Use TAB or mouse to move between controls.")
            self.assertEqual(t.row(4).rstrip(), "  * ENTER in File List (or click) loads selected file into Notepad.")
            self.assertIn("Sample Contents of Selected File", t.row(6))
            self.assertEqual(t.row(7)[21:31], "letter.txt")
            self.assertEqual(t.row(8)[21:25], "pipe")

            # A click on the drive list drops its list down over the directory list,
            # the root first; Esc closes it and leaves the window up.
            click(t, 5, 6)
            # (The drop-down is one column wider than the directory list.)
            t.wait_for(lambda ls: ls[8][2:4] == "│/" and ls[7][19] == "┐", what="the drop-down")
            t.send_keys("Escape")
            t.wait_for(lambda ls: ls[7][18] == "┐" and ls[8][2:5] == "│/ ", what="the drop-down closed")
            self.assertIn("ESC exits.", t.row(5))

            # A click on the file previews it; the arrows move on and the preview
            # follows; the FIFO is passed over without a hang.
            click(t, 23, 7)
            t.wait_for(lambda ls: ls[9][44:59] == "Hello from disk", what="the preview of letter.txt")
            self.assertEqual(t.row(10)[44:55], "second line")
            t.send_keys("Down")
            t.send_keys("Down")
            t.wait_for(lambda ls: ls[9][44:53] == "Zeta text", what="the preview of zeta.txt")
            t.send_keys("Up")
            time.sleep(0.2)
            self.assertEqual(self.preview(t), "Zeta text", "the FIFO left the preview as it was")
            t.send_keys("Up")
            t.wait_for(lambda ls: ls[9][44:59] == "Hello from disk", what="letter.txt again")

            # "&Add file to Notepad": the window goes, the text is in the notepad.
            t.send_keys("M-a")
            t.wait_for(lambda ls: ls[3][14:29] == "Hello from disk" and "ESC exits" not in "".join(ls),
                       what="the text in the notepad")

            # Back in the window: "&Save Notepad to file", Enter on the proposed name.
            t.send_keys("M-f")
            t.wait_for_text("  * ESC exits.")
            t.send_keys("M-s")
            t.wait_for_text("Type filename to Save As...then")
            self.assertIn("press ENTER.", t.row(7))
            t.send_keys("Enter")
            t.wait_for_text("SAVED...")
            saved_at = time.monotonic()
            with open(os.path.join(self.dir, "NOTES.TXT"), "rb") as f:
                self.assertEqual(f.read(), LETTER + b"\r\n")
            t.wait_for_text("Sample Contents of Selected File", timeout=6)
            self.assertGreater(time.monotonic() - saved_at, 1.5, "the notice stays about 2000 ms")
            self.assertIn("NOTES.TXT", "".join(l[21:41] for l in t.text()[7:24]))

            # Esc on Exit (which has the focus now) leaves; the stand-in ends with
            # the text it holds.
            t.send_keys("Escape")
            t.wait_for(lambda ls: "ESC exits" not in "".join(ls), what="the window gone")
            t.send_keys("M-q")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), LETTER)


class FileAccessFromTheNotepad(unittest.TestCase):
    def setUp(self):
        self.home = daylo_session.DayloDir()
        self.dir = tempfile.mkdtemp(prefix="daylo-files-")
        with open(os.path.join(self.dir, "letter.txt"), "wb") as f:
            f.write(LETTER)

    def tearDown(self):
        self.home.remove()
        shutil.rmtree(self.dir, ignore_errors=True)

    @contextlib.contextmanager
    def first_file_selected(self):
        """Keyboard mode on 15 March 2001, started in the fixture directory: today's
        notepad open, its file window over it with the first file of the list selected."""
        with daylo_session.start(self.home, "2001-03-15 12:00:00", mouse=False,
                                 prefix=["env", "-C", self.dir]) as t:
            t.wait_for_text("March  2001")
            t.send_keys("Enter")
            t.wait_for_text("Thursday March 15, 2001")
            t.send_keys("M-f")
            t.wait_for_text("  * ESC exits.")
            t.send_keys("Right", "Down")
            yield t

    def test_a_file_into_the_days_note_and_the_note_into_a_file(self):
        # Keyboard mode, 15 March 2001: Enter opens today's notepad. The program is
        # started in the fixture directory, where the file window begins.
        with daylo_session.start(self.home, "2001-03-15 12:00:00", mouse=False,
                                 prefix=["env", "-C", self.dir]) as t:
            t.wait_for_text("March  2001")
            t.send_keys("Enter")
            t.wait_for_text("Thursday March 15, 2001")
            t.send_bytes(b"Memo: ")
            t.wait_for(lambda ls: ls[3][14:19] == "Memo:", what="the text typed")
            t.send_keys("M-f")
            t.wait_for_text("  * ESC exits.")
            self.assertEqual(t.row(7)[21:31], "letter.txt")
            t.send_keys("Right", "Down")
            t.wait_for(lambda ls: ls[9][44:59] == "Hello from disk", what="the preview")
            # Enter in the file list: the file is added, the window goes, the text
            # box of the notepad has the focus again.
            t.send_keys("Enter")
            t.wait_for(lambda ls: ls[3][14:35] == "Memo: Hello from disk", what="the file in the notepad")
            self.assertEqual(t.row(4)[14:25], "second line")
            # Typing goes on in the notepad at the end of the text, after the file.
            t.send_bytes(b"!")
            t.wait_for(lambda ls: ls[4][14:26] == "second line!", what="typing goes on at the end")
            # After Clear and Undo too.
            t.send_keys("M-l")
            t.wait_for(lambda ls: ls[3][14:20] == "      ", what="the notepad cleared")
            t.send_keys("M-u")
            t.wait_for(lambda ls: ls[3][14:19] == "Memo:", what="the text back")
            t.send_bytes(b"?")
            t.wait_for(lambda ls: ls[4][14:27] == "second line!?", what="typing at the end after Undo")
            # The note written to a file: the text and one CR LF. The proposed name,
            # longer than its box, shows its end.
            t.send_keys("M-f")
            t.wait_for_text("  * ESC exits.")
            t.send_keys("M-s")
            t.wait_for_text("Type filename to Save As...then")
            name = os.path.join(self.dir, "NOTES.TXT")
            self.assertGreater(len(name), 32)
            t.wait_for(lambda ls: ls[9][44:75] == name[-31:], what="the end of the proposed name")
            t.send_keys("Enter")
            t.wait_for_text("SAVED...")
            text = b"Memo: " + LETTER + b"!?"
            with open(os.path.join(self.dir, "NOTES.TXT"), "rb") as f:
                self.assertEqual(f.read(), text + b"\r\n")
            t.send_keys("Escape")
            t.wait_for_text("Thursday March 15, 2001")
            t.send_keys("M-o")
            t.wait_for(lambda ls: "Thursday March 15, 2001" not in "".join(ls), what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        caldat = self.home.read_caldat()
        self.assertTrue(caldat.endswith(text + b"\xee"), caldat)

    def test_a_byte_shown_as_its_glyph_is_stored_as_that_glyph(self):
        # 0xEE, the record end of CAL.DAT, shows as its code page 437 glyph; the note
        # keeps that glyph and shows it again after a restart.
        with open(os.path.join(self.dir, "letter.txt"), "wb") as f:
            f.write(b"caf\xee")
        with self.first_file_selected() as t:
            t.wait_for(lambda ls: ls[9][44:49] == "caf\u03b5 ", what="the preview")
            t.send_keys("Enter")
            t.wait_for(lambda ls: ls[3][14:19] == "caf\u03b5 ", what="the file in the notepad")
            t.send_keys("M-o")
            t.wait_for(lambda ls: "Thursday March 15, 2001" not in "".join(ls), what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertTrue(self.home.read_caldat().endswith("caf\u03b5".encode() + b"\xee"))
        with daylo_session.start(self.home, "2001-03-15 12:00:00", mouse=False) as t:
            t.wait_for_text("March  2001")
            t.send_keys("Enter")
            t.wait_for(lambda ls: ls[3][14:19] == "caf\u03b5 ", what="the note after a restart")
            t.send_keys("Escape", "Escape")
            self.assertEqual(t.exit_status(), 0)


    def test_after_alt_a_typing_goes_into_the_note(self):
        """"&Add file to Notepad" by Alt+A: the window goes and the notepad's text box
        has the focus, so the keys typed next are the note's (Enter a new line there,
        not the file window back to add the file again)."""
        with self.first_file_selected() as t:
            t.wait_for(lambda ls: ls[9][44:59] == "Hello from disk", what="the preview")
            t.send_keys("M-a")
            t.wait_for(lambda ls: ls[3][14:29] == "Hello from disk" and "ESC exits" not in "".join(ls),
                       what="the file in the notepad")
            t.send_bytes(b"!")
            t.send_keys("Enter")
            t.send_bytes(b"typed")
            note = lambda ls: "".join(l[14:69] for l in ls[3:19])
            t.wait_for(lambda ls: "typed" in note(ls) and "!" in note(ls), what="the keys in the note")
            time.sleep(0.2)
            self.assertNotIn("ESC exits", "".join(t.text()), "the file window came back")
            t.send_keys("M-o")
            t.wait_for(lambda ls: "Thursday March 15, 2001" not in "".join(ls), what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        caldat = self.home.read_caldat()
        self.assertEqual(caldat.count(b"Hello from disk"), 1, caldat)
        for typed in (b"!", b"typed", b"\r\n"):
            self.assertIn(typed, caldat[:caldat.index(b"\xee")].replace(LETTER, b""))


def main():
    global PROBE
    if len(sys.argv) > 1:
        daylo_session.DAYLO = os.path.abspath(sys.argv[1])
        PROBE = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "tests", "file_access_probe")
    if not PROBE or not os.access(PROBE, os.X_OK):
        sys.exit(f"file_access_probe not found (looked for {PROBE}); pass the daylo path")
    missing = tmuxlib.require_tools()
    if missing:
        sys.exit(f"missing tools: {missing}")
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
