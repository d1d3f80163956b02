"""DAYLO in a real xterm with its stock resources on a virtual X server, the keys typed
as a keyboard would: inside tmux and GNU screen Alt+O and Alt+C, which the stock xterm
sends as meta characters, press no button and the user is told once how to make Alt
send Esc; the user's own meta mode is what it was after DAYLO ends; where the
alternate screen does nothing (GNU screen's stock configuration) Quit leaves no grid."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

import tmuxlib
import xtermlib
from daylo_session import DayloDir, main
from xtermlib import wait_until

EE = b"\xee"
FIXTURE = b"46371*Dentist 3pm" + EE
WHEN = "2026-12-22 09:30:00"
DONE = "__DAYLO_DONE__"
BEFORE = "__BEFORE_DAYLO__"
META_ON = r"printf '\033[?1036h'; "  # what a user who wants Alt as Esc types first
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xterm_probe.py")


def daylo_line(home, args=("--keyboard",)):
    """A shell line that runs daylo from `home` on the fixed date, its standard error
    and status kept beside it, then marks its end."""
    env = " ".join(f"{k}={shlex.quote(v)}" for k, v in tmuxlib.faketime_env(WHEN).items())
    err, rc = os.path.join(home.path, "err"), os.path.join(home.path, "rc")
    return (f"env {env} {shlex.quote(home.program)} {' '.join(args)} 2>{err}; echo $? >{rc}.new; "
            f"mv {rc}.new {rc}; echo {DONE}")


class Tmux:
    """tmux run by the xterm as its program, on a private server; the pane read back
    through that server."""

    name = "tmux"

    def __init__(self, work):
        self.socket = "xt-" + os.path.basename(work)
        self.conf = os.path.join(work, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g status off\n")

    def command(self, line):
        return ["tmux", "-L", self.socket, "-f", self.conf, "new-session", line + "; exec sleep 600"]

    def text(self):
        r = subprocess.run(["tmux", "-L", self.socket, "capture-pane", "-p"], capture_output=True, text=True)
        return r.stdout if r.returncode == 0 else ""

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


class Screen:
    """GNU screen with the system's stock configuration (no .screenrc of the user's),
    its window read back with hardcopy (Latin-1 letters as they are, any other
    character as its low byte)."""

    name = "screen"

    def __init__(self, work):
        self.work = work
        self.session = "xt" + os.path.basename(work)[-8:]
        self.dir = os.path.join(work, "screens")
        os.mkdir(self.dir, 0o700)
        self.env = {"SCREENDIR": self.dir}

    def command(self, line):
        return ["screen", "-c", "/dev/null", "-S", self.session, "sh", "-c", line + "; exec sleep 600"]

    def text(self):
        out = os.path.join(self.work, "hardcopy")
        if os.path.exists(out):
            os.unlink(out)
        r = subprocess.run(["screen", "-S", self.session, "-X", "hardcopy", out],
                           env={**os.environ, **self.env}, capture_output=True)
        if r.returncode != 0:
            return ""
        try:
            wait_until(lambda: os.path.exists(out), 2, "the hardcopy")
        except AssertionError:
            return ""
        # hardcopy writes each character's low byte: a Latin-1 letter as itself.
        with open(out, "rb") as f:
            return f.read().decode("latin-1")

    def close(self):
        subprocess.run(["screen", "-S", self.session, "-X", "quit"], env={**os.environ, **self.env},
                       capture_output=True)


class XtermTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = xtermlib.XServer()
        for tool in ("tmux", "screen"):
            if shutil.which(tool) is None:
                cls.x.close()
                raise unittest.SkipTest(f"no {tool} (scripts/deps.sh test installs it)")

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def fresh(self):
        """A program directory and a work directory of their own for one case."""
        self.home = DayloDir(FIXTURE)
        self.work = tempfile.mkdtemp(prefix="xterm-test-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.addCleanup(self.home.remove)

    def run_in(self, mux_class, line, before=""):
        """xterm running the shell line `before`, then `line` inside the multiplexer;
        returns (xterm, multiplexer)."""
        mux = mux_class(self.work)
        self.addCleanup(mux.close)
        term = self.x.xterm(["sh", "-c", before + "exec " + shlex.join(mux.command(line))],
                            env=getattr(mux, "env", None))
        self.addCleanup(term.close)
        return term, mux

    def wait_text(self, mux, check, what):
        last = [""]

        def shown():
            last[0] = mux.text()
            return check(last[0]) and last[0]
        try:
            return wait_until(shown, 10, what)
        except AssertionError:
            self.fail(f"timed out waiting for {what}; {mux.name} shows:\n{last[0]}")

    def finished(self):
        """daylo's exit status and standard error, once it has ended."""
        rc = os.path.join(self.home.path, "rc")
        wait_until(lambda: os.path.exists(rc), 10, "daylo to end")
        with open(rc) as f, open(os.path.join(self.home.path, "err"), encoding="utf-8", errors="replace") as e:
            return int(f.read()), e.read()

    def test_alt_inside_a_multiplexer_presses_no_button_where_it_comes_as_meta(self):
        # The stock xterm sends Alt+O as the meta character U+00EF ("ï"), and tmux
        # passes it on as that letter: the letters go into the text (so does a "ï"
        # typed on purpose), the notepad stays open, and the user is told at the end
        # how to make Alt send Esc. GNU screen hands DAYLO's request for Esc to the
        # xterm around it, and Alt+C is Cancel there, as it is where the user has
        # metaSendsEscape on; after DAYLO, Alt+B in screen is what it was before.
        for mux_class, meta_on, letters in ((Tmux, False, True), (Tmux, True, False),
                                            (Screen, False, False), (Screen, True, False)):
            with self.subTest(mux=mux_class.name, meta_sends_escape=meta_on):
                self.fresh()
                probe = os.path.join(self.work, "probe")
                after = f"; python3 {shlex.quote(PROBE)} {probe} --keys-only"
                term, mux = self.run_in(mux_class, daylo_line(self.home) + after, META_ON if meta_on else "")
                self.wait_text(mux, lambda s: "Thur" in s, "the month view")
                term.keys("Return")
                self.wait_text(mux, lambda s: "Only for current year?" in s, "the notepad")
                if letters:
                    term.keys("alt+o", "alt+c")
                    s = self.wait_text(mux, lambda s: "\u00ef\u00e3" in s, "the meta letters")
                    self.assertIn("Only for current year?", s)
                    term.keys("Escape")
                else:
                    term.keys("alt+c")
                self.wait_text(mux, lambda s: "Only for current year?" not in s and "Thur" in s,
                               "the notepad to close")
                term.keys("Escape")
                status, err = self.finished()
                self.assertEqual(status, 0)
                self.assertEqual(err.count("metaSendsEscape"), 1 if letters else 0, err)
                self.assertEqual(self.home.read_caldat(), FIXTURE)
                wait_until(lambda: os.path.exists(probe), 10, "the probe")
                term.keys("alt+b", "q")
                wait_until(lambda: read(probe).endswith(b"q"), 10, "the keys")
                self.assertEqual(read(probe).split(b"\n", 1)[1], (b"\x1bb" if meta_on else b"\xc3\xa2") + b"q")
                self.doCleanups()

    def test_quit_leaves_no_grid_where_the_alternate_screen_does_nothing(self):
        # GNU screen's stock configuration has no alternate screen: the calendar is
        # cleared and the shell goes on from the first line. tmux has one: what was on
        # the screen before comes back.
        for mux_class, kept in ((Screen, False), (Tmux, True)):
            with self.subTest(mux=mux_class.name):
                self.fresh()
                term, mux = self.run_in(mux_class, f"echo {BEFORE}; " + daylo_line(self.home))
                self.wait_text(mux, lambda s: "Thur" in s, "the month view")
                term.keys("Escape")
                s = self.wait_text(mux, lambda s: DONE in s, "the shell after Quit")
                self.assertEqual(self.finished()[0], 0)
                for grid in ("Thur", "December", "Next", "Quit", "\u2500", "\u2502", "qqqq", "lqq"):
                    self.assertNotIn(grid, s)
                lines = s.split("\n")
                self.assertEqual(BEFORE in s, kept, s)
                self.assertFalse("".join(lines[:next(i for i, l in enumerate(lines) if DONE in l)]).strip()
                                 .replace(BEFORE, ""), s)
                self.doCleanups()

    def test_the_users_meta_mode_is_as_it_was_after_daylo(self):
        # xterm itself answers whether metaSendsEscape (mode 1036) is set (DECRQM), and
        # Alt+B typed after DAYLO ends arrives as Esc b where the user had it on, as
        # the meta character where the user had left it off.
        for meta_on, answer, alt_b in ((True, 1, b"\x1bb"), (False, 2, b"\xc3\xa2")):
            with self.subTest(meta_sends_escape=meta_on):
                self.fresh()
                log, probe = os.path.join(self.work, "xterm.log"), os.path.join(self.work, "probe")
                line = ((META_ON if meta_on else "") + daylo_line(self.home) +
                        f"; exec python3 {shlex.quote(PROBE)} {probe}")
                term = self.x.xterm(["sh", "-c", line], log=log)
                self.addCleanup(term.close)
                wait_until(lambda: os.path.exists(log) and b"Thur" in read(log), 10, "the month view")
                term.keys("Escape")
                self.assertEqual(self.finished()[0], 0)
                wait_until(lambda: os.path.exists(probe), 10, "the answer to DECRQM")
                self.assertEqual(read(probe).split(b"\n")[0], f"\x1b[?1036;{answer}$y".encode())
                term.keys("alt+b", "q")
                wait_until(lambda: read(probe).endswith(b"q"), 10, "the keys")
                self.assertEqual(read(probe).split(b"\n", 1)[1], alt_b + b"q")
                self.doCleanups()


def read(path):
    with open(path, "rb") as f:
        return f.read()


if __name__ == "__main__":
    main()
