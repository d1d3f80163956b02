"""Running daylo in tmux for the terminal tests: a private program directory
(daylo copied there, CAL.DAT beside it), the date fixed with faketime."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxlib  # noqa: E402

DAYLO = None  # set by main()

# Screen positions of the month view.
def cell_origin(cell):
    """Screen column and row of the top left of day cell 1-35."""
    return 2 + 10 * ((cell - 1) % 7), 3 + 4 * ((cell - 1) // 7)


class DayloDir:
    """A directory holding a copy of daylo and, when given, a CAL.DAT."""

    def __init__(self, caldat=None):
        self.path = tempfile.mkdtemp(prefix="daylo-term-")
        self.program = os.path.join(self.path, "daylo")
        shutil.copy(DAYLO, self.program)
        if caldat is not None:
            with open(self.caldat, "wb") as f:
                f.write(caldat)

    @property
    def caldat(self):
        return os.path.join(self.path, "CAL.DAT")

    def read_caldat(self):
        with open(self.caldat, "rb") as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def start(home, when="2000-02-29 12:00:00", width=80, height=25, mouse=True, extra_env=None,
          args=(), prefix=()):
    """daylo from `home` in tmux, with `args` on its command line; `prefix` goes in
    front of the program (setpriv ... to run it as another user)."""
    env = {"TERM": "tmux-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
    env.update(tmuxlib.faketime_env(when))
    if not mouse:
        env["TERMINFO"] = tmuxlib.terminfo_without_mouse(parent=home.path)
    env.update(extra_env or {})
    return tmuxlib.Tmux(list(prefix) + [home.program] + list(args), width=width, height=height, env=env)


def needs_root(why):
    """For a test that gives files to other users or runs the program as one (`why`,
    "to run as user nobody"): skipped with its reason when run by another user than
    root (CI runs the suite as root)."""
    return unittest.skipUnless(os.geteuid() == 0, "needs root " + why)


def click(t, x, y):
    """A left press and release at screen column x, row y, as X10 mouse reports."""
    t.send_bytes(b"\x1b[M" + bytes([32, 33 + x, 33 + y]))
    t.send_bytes(b"\x1b[M" + bytes([35, 33 + x, 33 + y]))


class ScreenAssertions:
    """For unittest.TestCase classes that read the pane."""

    def assertRun(self, t, x, y, text, fg=None, bg=None):
        """`text` at column x of row y, its characters in `fg` on `bg` (blanks,
        whose colour nobody sees, are not looked at)."""
        cells = t.cells()
        got = "".join(c.ch for c in cells[y][x:x + len(text)])
        self.assertEqual(got, text, f"text at ({x},{y})")
        for i, c in enumerate(cells[y][x:x + len(text)]):
            if c.ch == " ":
                continue
            if fg is not None:
                self.assertEqual(c.fg, fg, f"fg of {c.ch!r} at ({x + i},{y})")
            if bg is not None:
                self.assertEqual(c.bg, bg, f"bg of {c.ch!r} at ({x + i},{y})")


def program_pid(home, timeout=5.0):
    """The pid of the daylo running from `home`."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r = subprocess.run(["pgrep", "-f", "-x", home.program], capture_output=True, text=True)
        pids = [int(p) for p in r.stdout.split()]
        if pids:
            return pids[0]
        time.sleep(0.05)
    raise AssertionError("daylo is not running")


def main():
    global DAYLO
    if len(sys.argv) < 2:
        sys.exit("usage: test_*.py PATH_TO_DAYLO [unittest args]")
    DAYLO = os.path.abspath(sys.argv.pop(1))
    missing = tmuxlib.require_tools()
    if missing:
        sys.exit(f"missing tools: {missing}")
    unittest.main(verbosity=2)
