"""A terminal that is not read (a frozen emulator, a stalled connection) never holds
a stop signal: with the program's writes stuck, SIGTERM and SIGHUP still save the
notes and end it within a second, however much of the screen is left unwritten."""

import fcntl
import signal
import struct
import termios
import time
import unittest

import ptylib
import tmuxlib
from daylo_session import DayloDir, main

EE = b"\xee"
FIXTURE = b"46371*Dentist 3pm" + EE


class StalledTerminalTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(FIXTURE)

    def tearDown(self):
        self.home.remove()

    def test_stop_signal_while_the_terminal_is_not_read(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                env = ptylib.program_env({"TERM": "xterm-256color", **tmuxlib.faketime_env("2026-12-22 09:30:00")})
                with ptylib.PtyProgram([self.home.program, "--keyboard"], env) as p:
                    p.read_until(b"Thur")
                    # Today's notepad, a note stored: the table differs from the file.
                    p.send(b"\r")
                    p.read_until(b"Only for current year?")
                    p.send(b"Stalled\x1bo")
                    p.settle(0.5)
                    # From now on nothing is read: a stream of month changes fills the
                    # terminal's buffers until the program's writes cannot go on.
                    p.send(b"\x1b[6~\x1b[5~" * 300)
                    time.sleep(1.0)
                    self.assertIsNone(p.proc.poll())
                    p.kill(sig)
                    began = time.monotonic()
                    try:
                        status = p.proc.wait(timeout=5)
                    except Exception:
                        self.fail("the program did not end while its terminal was not read")
                    self.assertLess(time.monotonic() - began, 1.0)
                    self.assertEqual(status, 0)
                self.assertEqual(self.home.read_caldat(), FIXTURE + b"46378*Stalled" + EE)
                with open(self.home.caldat, "wb") as f:
                    f.write(FIXTURE)

    def test_a_resize_while_the_terminal_is_not_read_is_drawn_once_it_is(self):
        env = ptylib.program_env({"TERM": "xterm-256color", **tmuxlib.faketime_env("2026-12-22 09:30:00")})
        with ptylib.PtyProgram([self.home.program], env) as p:
            p.read_until(b"Thur")
            p.send(b"\x1b[6~\x1b[5~" * 300)
            time.sleep(1.0)  # the writes are stuck now
            fcntl.ioctl(p.master, termios.TIOCSWINSZ, struct.pack("HHHH", 20, 60, 0, 0))
            time.sleep(0.3)
            start = len(p.output)
            p.read_until(lambda out: b"DAYLO needs a terminal" in out[start:], timeout=15)
            p.kill(signal.SIGTERM)  # keys do nothing behind the message
            self.assertEqual(p.wait(), 0)


if __name__ == "__main__":
    main()
