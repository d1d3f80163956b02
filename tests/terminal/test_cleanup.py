"""The terminal tests leave nothing behind: a tmux session's socket goes with it, and
so does the shared memory libfaketime keeps for each program it fixes the clock of,
whether the program ended by itself, was killed or went with its terminal."""

import os
import signal
import time
import unittest

import ptylib
import tmuxlib
from daylo_session import DayloDir, main, program_pid, start


def faketime_segments(pid):
    return [n for n in (f"faketime_shm_{pid}", f"sem.faketime_sem_{pid}") if os.path.exists("/dev/shm/" + n)]


class CleanupTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(b"")

    def tearDown(self):
        self.home.remove()

    def test_a_session_leaves_neither_its_socket_nor_the_programs_shared_memory(self):
        def escape(t, pid):
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

        def killed(t, pid):
            os.kill(pid, signal.SIGKILL)
            t.wait_for_text(tmuxlib.EXIT_MARK)

        def terminal_closed(t, pid):
            pass  # the session ends with the program in it

        for end in (escape, killed, terminal_closed):
            with self.subTest(end.__name__):
                with start(self.home, "2026-12-22 09:30:00") as t:
                    t.wait_for_text("December  2026")
                    pid = program_pid(self.home)
                    self.assertTrue(faketime_segments(pid), "libfaketime made no shared memory")
                    socket = t.socket
                    self.assertTrue(os.path.exists(socket))
                    end(t, pid)
                self.assertFalse(os.path.exists(socket))
                self.assertFalse(os.path.exists(os.path.dirname(socket)))
                self.assertEqual(faketime_segments(pid), [])

    def test_a_program_killed_on_a_pseudo_terminal_leaves_no_shared_memory(self):
        env = ptylib.program_env({"TERM": "xterm-256color", **tmuxlib.faketime_env("2026-12-22 09:30:00")})
        with ptylib.PtyProgram([self.home.program], env) as p:
            p.read_until(b"Thur")
            pid = p.proc.pid
            self.assertTrue(faketime_segments(pid), "libfaketime made no shared memory")
            p.proc.send_signal(signal.SIGKILL)
            end = time.monotonic() + 5
            while p.proc.poll() is None and time.monotonic() < end:
                time.sleep(0.02)
        self.assertEqual(faketime_segments(pid), [])


if __name__ == "__main__":
    main()
