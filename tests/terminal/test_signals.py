"""Closing the terminal or stopping the program saves the notes as Quit does,
and leaves the terminal as it was. A run that changed nothing writes nothing: the
runs here only look (a change needs the notepad), so the file is deleted while the
program runs and must stay deleted, and a damaged file keeps its bytes."""

import os
import signal
import time
import unittest

from daylo_session import DayloDir, main, program_pid, start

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


if __name__ == "__main__":
    main()
