"""The Linux console declares a mouse key whether or not a mouse serves it: there
DAYLO counts the mouse as present only when the gpm daemon answers on its control
socket, and works in keyboard mode otherwise."""

import socket
import unittest

from daylo_session import DayloDir, main, start

EE = b"\xee"


def gpm_answers():
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect("/dev/gpmctl")
        return True
    except OSError:
        return False
    finally:
        s.close()


class ConsoleTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(b"")

    def tearDown(self):
        self.home.remove()

    def test_linux_console_without_gpm_is_in_keyboard_mode(self):
        if gpm_answers():
            self.skipTest("a gpm daemon runs here")
        with start(self.home, "2026-12-22 09:30:00", extra_env={"TERM": "linux"}) as t:
            t.wait_for_text("December  2026")
            self.assertEqual(t.flag("mouse_any_flag"), "0", "mouse reporting stays off")
            # The keyboard selection: Enter opens the notepad of today, the 22nd.
            t.send_keys("Enter")
            t.wait_for_text("Only for current year?")
            t.send_keys("Escape")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())


if __name__ == "__main__":
    main()
