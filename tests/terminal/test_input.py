"""Whatever is typed or pasted into the month view (unknown escape sequences,
control characters, invalid UTF-8, pastes, a burst of resizes) neither crashes
the program nor leaves stray characters on the screen."""

import random
import unittest

from daylo_session import DayloDir, main, start

# Bytes that mean nothing to the month view: no Esc of its own, no PgUp/PgDn, no
# Tab, no Enter, no Ctrl+F (the search window), no Ctrl+Z, no Alt+letter, no F3.
UNKNOWN_SEQUENCES = [
    b"\x1b[99~", b"\x1b[1;9Z", b"\x1b[?25l", b"\x1b[38;5;196m", b"\x1b]0;title\x07",
    b"\x1b]52;c;SGVsbG8=\x1b\\", b"\x1bP1$r0m\x1b\\", b"\x1b[200~pasted \x01\x02 text\x1b[201~",
    b"\x1bOZ", b"\x1b[<64;10;10M", b"\x1b[M`!!", b"\x1b[2J", b"\x1b[H\x1b[K", b"\x1b[6n",
    b"\x1b[" + b"1;" * 40 + b"m", b"\x1b[<0;200;200M\x1b[<0;200;200m",
]
HARMLESS_BYTES = [b for b in range(1, 32) if b not in (6, 9, 10, 13, 26, 27)] + list(b"acdefgijklmortuvwxz0123456789 .,;-")
UTF8 = ["é", "日本", "€", "😀", "ß"]


def soup(rng, n):
    out = b""
    for _ in range(n):
        pick = rng.random()
        if pick < 0.4:
            out += rng.choice(UNKNOWN_SEQUENCES)
        elif pick < 0.8:
            out += bytes([rng.choice(HARMLESS_BYTES)])
        else:
            out += rng.choice(UTF8).encode()
    return out


class InputTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(b"35250*Dentist 3pm\xee")

    def tearDown(self):
        self.home.remove()

    def test_noise_leaves_the_screen_as_it_was(self):
        rng = random.Random(1996)
        with start(self.home, "1996-07-04 12:00:00") as t:
            t.wait_for_text("July  1996")
            before = t.text()
            for _ in range(20):
                t.send_bytes(soup(rng, 40))
            t.paste("pasted\x1b[31m text\r\nwith\x07 controls\x01\r\n")
            for w, h in [(100, 30), (79, 23), (40, 10), (120, 40), (80, 25)] * 3:
                t.resize(w, h)
            t.wait_for_tty_size(80, 25)  # the resizes still to come change the screen
            t.wait_for(lambda lines: lines[:25] == before[:25], what="the month view as before")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())
        self.assertEqual(self.home.read_caldat(), b"35250*Dentist 3pm\xee")

    def test_a_paste_of_tabs_and_line_breaks_presses_nothing(self):
        # Pasted as keys, "a<TAB>b<LF>" would move the focus to Quit and press it.
        for mouse in (True, False):
            with self.subTest(mouse=mouse):
                with start(self.home, "1996-07-04 12:00:00", mouse=mouse) as t:
                    t.wait_for_text("July  1996")
                    before = t.text()
                    t.paste("a\tb\n")
                    t.paste("\t\r\n\t\r\n")
                    t.send_keys("PageDown")  # read after the pastes: the program still runs
                    t.wait_for_text("August  1996")
                    t.send_keys("PageUp")
                    t.wait_for(lambda lines: lines[:25] == before[:25], what="the month view as before")
                    t.send_keys("Escape")
                    self.assertEqual(t.exit_status(), 0)
                    self.assertTrue(t.restored())

    def test_stray_high_bytes_are_no_commands(self):
        # Not part of valid UTF-8: 0x9B (CSI), 0x8F (SS3) with "A", and Latin-1 letters
        # that carry the low bits of Alt+C, Alt+O, Alt+L, Alt+S, Alt+Q, Alt+N.
        stray = [b"\x9b", b"\x8fA", b"S\xe3o", b"\xef", b"\xec", b"\xf3", b"\xf1", b"\xee"]
        with start(self.home, "1996-07-04 12:00:00", mouse=False) as t:
            t.wait_for_text("July  1996")
            before = t.text()
            for b in stray:
                t.send_bytes(b)
            # The notepad of the selected day (today, the 4th): the stray bytes are no
            # text and press neither Cancel, OK, Clear nor the file window.
            t.send_keys("Enter")
            t.wait_for_text("Only for current year?")
            for b in stray:
                t.send_bytes(b)
            t.send_bytes(b"ok")
            t.send_keys("C-End")
            t.send_bytes(b" ok")
            t.send_keys("M-o")
            t.wait_for(lambda lines: not any("Only for current year?" in l for l in lines), what="OK")
            self.assertEqual(t.text()[1:3], before[1:3])
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), b"35250*ASookDentist 3pm ok\xee")


if __name__ == "__main__":
    main()
