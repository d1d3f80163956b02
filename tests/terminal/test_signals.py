"""Closing the terminal or stopping the program saves the notes as Quit does,
and leaves the terminal as it was. A run that changed nothing writes nothing: the
runs that only look have the file deleted while the program runs, and it must stay
deleted, and a damaged file keeps its bytes. A run that stored a note saves it
even when the signal comes while a message box or the file window is up."""

import os
import signal
import time
import unittest

from daylo_session import DayloDir, main, program_pid, start
from test_notepad import caption_shown, key, open_and_type

EE = b"\xee"
FIXTURE = b"35250*Dentist 3pm" + EE + b"35251@Fireworks" + EE + b"tail piece"


class SignalSaveTest(unittest.TestCase):
    def test_signals_end_a_run_that_changed_nothing_without_a_write(self):
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                home = DayloDir(FIXTURE)
                try:
                    with start(home, "1996-07-03 12:00:00") as t:
                        t.wait_for_text("July  1996")
                        pid = program_pid(home)
                        # Deleted meanwhile: a save would bring it back.
                        os.unlink(home.caldat)
                        os.kill(pid, sig)
                        self.assertEqual(t.exit_status(), 0)
                        self.assertTrue(t.restored())
                    self.assertFalse(os.path.exists(home.caldat))
                finally:
                    home.remove()

    def test_closing_the_whole_terminal_leaves_the_file_as_it_was(self):
        home = DayloDir(FIXTURE)
        try:
            t = start(home, "1996-07-03 12:00:00")
            try:
                t.wait_for_text("July  1996")
                pid = program_pid(home)
                t.kill()  # the terminal goes away: the program gets SIGHUP
                end = time.monotonic() + 5
                while time.monotonic() < end:
                    try:
                        os.kill(pid, 0)
                    except ProcessLookupError:
                        break
                    time.sleep(0.05)
                else:
                    self.fail("daylo did not end after its terminal was closed")
            finally:
                t.kill()
            self.assertEqual(home.read_caldat(), FIXTURE)  # the damaged tail too
        finally:
            home.remove()

    def test_a_signal_while_a_message_box_or_the_file_window_is_up_saves_the_change(self):
        not_responding = "The printer is not responding.  Is it connected and turned on?"
        for sig in (signal.SIGHUP, signal.SIGTERM):
            for window in ("message box", "file window"):
                with self.subTest(signal=sig.name, window=window):
                    home = DayloDir()
                    try:
                        # No print scheduler listens: Print brings up its message.
                        env = {"CUPS_SERVER": home.path + "/nobody-listens.sock"}
                        with start(home, "2001-03-15 12:00:00", mouse=False, extra_env=env) as t:
                            t.wait_for_text("March  2001")
                            open_and_type(t, "Thursday March 15, 2001", b"Kept")
                            t.send_keys("M-o")
                            t.wait_for(lambda ls: "March 15, 2001" not in ls[2], what="the notepad closed")
                            if window == "message box":
                                t.send_keys("M-p")
                                t.wait_for_text(not_responding)
                            else:
                                t.send_keys("Enter")
                                t.wait_for(caption_shown("Thursday March 15, 2001"), what="the notepad")
                                t.send_keys("M-f")
                                t.wait_for_text("* ESC exits.")
                            os.kill(program_pid(home), sig)
                            self.assertEqual(t.exit_status(), 0)
                            self.assertTrue(t.restored())
                        self.assertEqual(home.read_caldat(), key(2001, 3, 15) + b"*Kept" + EE)
                    finally:
                        home.remove()


if __name__ == "__main__":
    main()
