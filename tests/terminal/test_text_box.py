"""Text boxes in a real terminal (tmux), through tests/text_box_probe: a bracketed
paste keeps its tabs and line breaks, a mouse drag selects.

    python3 test_text_box.py <build>/daylo      (finds <build>/tests/text_box_probe)
    TEXT_BOX_PROBE=/path/to/text_box_probe python3 test_text_box.py
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402
from tmuxlib import Tmux  # noqa: E402

PROBE = None
TITLE = "DAYLO text box probe"
BOX_X, BOX_Y = 2, 2  # Text1's top left cell


class Probe(Tmux):
    def __init__(self):
        # A description that declares drag reports: motion while a button is held.
        super().__init__([PROBE], 80, 25, env=tmuxlib.drag_terminfo_env())
        self.wait_for_text(TITLE)

    def wait_row(self, y, start, what=None):
        """Waits until row `y` starts with `start` (after the first two blanks of the
        status rows, which begin at column 0)."""
        return self.wait_for(lambda ls: len(ls) > y and ls[y].startswith(start), 5.0, what or repr(start))

    def wait_text1(self, data):
        self.wait_row(17, "text1: " + data.hex() + " ", f"Text1 holding {data!r}")

    def mouse(self, report, x, y, release=False):
        """An SGR mouse report at screen column x, row y (0-based)."""
        self.send_bytes(f"\x1b[<{report};{x + 1};{y + 1}{'m' if release else 'M'}")


class TextBoxTest(unittest.TestCase):
    def test_a_bracketed_paste_keeps_tabs_and_line_breaks(self):
        with Probe() as t:
            t.paste(b"a\tb\r\nc\nd")
            t.wait_text1(b"a\tb\r\nc\r\nd")
            lines = t.text()
            self.assertEqual(lines[16].rstrip(), "focus: Text1")  # the TAB moved no focus
            self.assertEqual(lines[18].rstrip(), "sel1: 9 0")
            # The TAB shows as blanks to column 8, each line on its row.
            self.assertEqual(lines[BOX_Y][BOX_X:BOX_X + 10], "a       b ")
            self.assertEqual(lines[BOX_Y + 1][BOX_X:BOX_X + 2], "c ")
            self.assertEqual(lines[BOX_Y + 2][BOX_X:BOX_X + 2], "d ")
            # Typing goes on after the paste.
            t.send_keys("x")
            t.wait_text1(b"a\tb\r\nc\r\ndx")
            # The one-line box takes the paste up to its first line break.
            t.send_keys("Tab")
            t.wait_row(16, "focus: Text2")
            t.paste(b"x\ty\nz")
            t.wait_row(19, "text2: " + b"x\ty".hex() + " ")
            self.assertEqual(t.row(16).rstrip(), "focus: Text2")
            self.assertEqual(t.row(12)[3:13], "x       y ")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

    def test_a_mouse_drag_selects_text(self):
        with Probe() as t:
            # Drag reporting (motion while a button is held, mode 1002) is switched on
            # where the description declares it: without it the terminal would send no
            # motion of a real mouse.
            self.assertEqual(t.flag("mouse_any_flag"), "1")
            self.assertEqual(t.flag("mouse_button_flag"), "1")
            t.paste(b"first line\nsecond line")
            t.wait_text1(b"first line\r\nsecond line")
            # Press on "r" of "first", drag to "c" of "second", release.
            t.mouse(0, BOX_X + 2, BOX_Y)
            t.mouse(32, BOX_X + 5, BOX_Y)
            t.mouse(32, BOX_X + 2, BOX_Y + 1)
            t.mouse(0, BOX_X + 2, BOX_Y + 1, release=True)
            t.wait_row(18, "sel1: 2 12 ", "the selection of the drag")
            # The selected cells show inverted: black on grey, the rest grey on black.
            cells = t.cells()
            self.assertEqual(cells[BOX_Y][BOX_X + 1].bg, 7)
            for x in range(BOX_X + 2, BOX_X + 10):
                self.assertEqual(cells[BOX_Y][x].bg, 0, f"column {x}")
            self.assertEqual(cells[BOX_Y + 1][BOX_X + 1].bg, 0)
            self.assertEqual(cells[BOX_Y + 1][BOX_X + 2].bg, 7)
            # A double click selects the word under the pointer.
            for _ in range(2):
                t.mouse(0, BOX_X + 8, BOX_Y + 1)
                t.mouse(0, BOX_X + 8, BOX_Y + 1, release=True)
            t.wait_row(18, "sel1: 19 4 ", "the word of the double click")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)


def main():
    global PROBE
    PROBE = tmuxlib.find_probe("text_box_probe", "TEXT_BOX_PROBE")
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
