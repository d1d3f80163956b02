"""Closing the terminal or stopping the program saves the notes as Quit does,
and leaves the terminal as it was."""

import os
import signal
import time
import unittest

from daylo_session import DayloDir, main, program_pid, start

EE = b"\xee"
FIXTURE = b"35250*Dentist 3pm" + EE + b"35251@Fireworks" + EE + b"tail piece"
SAVED = b"35250*Dentist 3pm" + EE + b"35251@Fireworks" + EE


class SignalSaveTest(unittest.TestCase):
    def test_signals_save_the_notes(self):
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                home = DayloDir(FIXTURE)
                try:
                    with start(home, "1996-07-03 12:00:00") as t:
                        t.wait_for_text("July  1996")
                        pid = program_pid(home)
                        # The file is gone: only the program's own table can bring it back.
                        os.unlink(home.caldat)
                        os.kill(pid, sig)
                        self.assertEqual(t.exit_status(), 0)
                        self.assertTrue(t.restored())
                    self.assertEqual(home.read_caldat(), SAVED)
                finally:
                    home.remove()

    def test_hangup_of_the_whole_terminal_saves(self):
        home = DayloDir(FIXTURE)
        try:
            t = start(home, "1996-07-03 12:00:00")
            try:
                t.wait_for_text("July  1996")
                pid = program_pid(home)
                os.unlink(home.caldat)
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
            self.assertEqual(home.read_caldat(), SAVED)
        finally:
            home.remove()


if __name__ == "__main__":
    main()
