"""A small library for tests that run a program in a real terminal: a detached tmux
session on a private server socket, keys and raw bytes sent in, the pane read back as
text or as cells with their PC colours.

    with Tmux(["./daylo"], width=80, height=25, env={"TERM": "tmux-256color"}) as t:
        t.wait_for_text("February  2000")
        t.send_keys("PageDown")
        t.send_bytes(b"\\x1b[6~")
        assert t.row(0).startswith(...)
        assert t.cells()[0][29].fg == 14
"""

import atexit
import fcntl
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

# ANSI colour index -> PC palette colour (the inverse of the backend's table).
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
# The PC palette's own values on a terminal of 256 colours: the entries of xterm's
# colour cube and grey ramp nearest to them, by PC colour.
PC_IN_256 = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
PC_OF_256 = {c: pc for pc, c in enumerate(PC_IN_256)}

EXIT_MARK = "__TMUXLIB_EXIT__"


class Cell:
    __slots__ = ("ch", "fg", "bg", "bold", "reverse", "underline")

    def __init__(self, ch, fg, bg, bold, reverse, underline=False):
        self.ch, self.fg, self.bg, self.bold, self.reverse = ch, fg, bg, bold, reverse
        self.underline = underline

    def __repr__(self):
        return (f"Cell({self.ch!r}, fg={self.fg}, bg={self.bg}, bold={self.bold}, rev={self.reverse}, "
                f"ul={self.underline})")


# Every variable that chooses a locale, or where locales are looked for. A program a
# test starts sees only those the test names: from a shell without a locale, Python
# itself puts LC_CTYPE=C.UTF-8 into its own environment, and a caller's LC_* or
# LOCPATH would otherwise decide for the test what the program speaks.
LOCALE_VARIABLES = ("LANG", "LANGUAGE", "LC_ALL", "LC_ADDRESS", "LC_COLLATE", "LC_CTYPE",
                    "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY", "LC_NAME",
                    "LC_NUMERIC", "LC_PAPER", "LC_TELEPHONE", "LC_TIME", "LOCPATH")
# The locale of a program whose test names none.
UTF8_LOCALE = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def without_locale(env=None):
    """`env` (the test's own environment by default) without any locale variable."""
    env = os.environ if env is None else env
    return {k: v for k, v in env.items() if k not in LOCALE_VARIABLES and not k.startswith("LC_")}


def child_env(extra=None, base=None):
    """The environment of a program a test starts: `base` (the test's own by default)
    without its locale, then `extra`; a UTF-8 locale unless `extra` names one."""
    extra = dict(extra or {})
    env = without_locale(base)
    if not any(k in LOCALE_VARIABLES for k in extra):
        env.update(UTF8_LOCALE)
    env.update(extra)
    return env


def remove_stale_faketime_segments(ended=()):
    """libfaketime makes a semaphore and a shared memory object named after each
    process's id and removes them when the process exits normally; a process that is
    killed leaves them behind, and a later process that gets the same id then fails
    to start ("shm_open failed: File exists"). Those of processes that are gone (or
    zombies, or among `ended`) are removed here."""
    try:
        names = os.listdir("/dev/shm")
    except OSError:
        return
    for name in names:
        for prefix in ("faketime_shm_", "sem.faketime_sem_"):
            pid = name[len(prefix):]
            if name.startswith(prefix) and pid.isdigit() and (int(pid) in ended or not _running(int(pid))):
                try:
                    os.unlink(os.path.join("/dev/shm", name))
                except OSError:
                    pass


# And at the end of the test, for the programs it ran and killed by other ways.
atexit.register(remove_stale_faketime_segments)


def _session_processes(sid):
    """The ids of the processes in session `sid` (a pane's shell and what it runs)."""
    pids = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                if os.getsid(int(name)) == sid:
                    pids.append(int(name))
            except OSError:
                pass
    return pids


def _running(pid):
    """Whether process `pid` is there and not yet a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def _wait_gone(pids, timeout=5.0):
    """Waits up to `timeout` seconds until the processes `pids` have ended (the hangup
    that ends a tmux server ends them; a test may check that it does)."""
    end = time.monotonic() + timeout
    while any(_running(p) for p in pids) and time.monotonic() < end:
        time.sleep(0.02)


def faketime_env(when):
    """Environment that fixes the clock with libfaketime ("2000-02-29 12:00:00")."""
    remove_stale_faketime_segments()
    for lib in ("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                "/usr/lib/faketime/libfaketime.so.1"):
        if os.path.exists(lib):
            return {"LD_PRELOAD": lib, "FAKETIME": "@" + when, "FAKETIME_DONT_RESET": "1"}
    raise RuntimeError("libfaketime not found (install the faketime package)")


def terminfo_without_mouse(term="tmux-256color", parent=None):
    """A private TERMINFO directory holding `term` without its kmous capability, so
    that ncurses reports no mouse. Returns the directory (made inside `parent` when
    given; remove it when done)."""
    d = tempfile.mkdtemp(prefix="terminfo-", dir=parent)
    src = subprocess.run(["infocmp", "-x", term], check=True, capture_output=True, text=True).stdout
    src = re.sub(r"\s*kmous=[^,]*,", "", src)
    subprocess.run(["tic", "-x", "-o", d, "-"], input=src, check=True, capture_output=True, text=True)
    return d


def terminfo_with_drag(term="tmux-256color", parent=None):
    """A private TERMINFO directory holding `term` with a mouse switch (XM) that asks
    for drag reports (mode 1002) in the SGR form (1006), as ncurses' xterm-1002 entry
    does. Returns the directory (remove it when done)."""
    d = tempfile.mkdtemp(prefix="terminfo-", dir=parent)
    src = subprocess.run(["infocmp", "-x", term], check=True, capture_output=True, text=True).stdout
    src = re.sub(r"\s*(kmous|XM)=[^,]*,", "", src).rstrip() + "\n\tkmous=\\E[<, XM=\\E[?1006;1002%?%p1%{1}%=%th%el%;,\n"
    subprocess.run(["tic", "-x", "-o", d, "-"], input=src, check=True, capture_output=True, text=True)
    return d


_drag_terminfo = None


def drag_terminfo_env():
    """{"TERMINFO": ...} for tmux-256color with drag reports (terminfo_with_drag),
    made once for the process and removed at its end."""
    global _drag_terminfo
    if _drag_terminfo is None:
        _drag_terminfo = terminfo_with_drag()
        atexit.register(shutil.rmtree, _drag_terminfo, True)
    return {"TERMINFO": _drag_terminfo}


class Tmux:
    def __init__(self, command, width=80, height=25, env=None, shell_after=True):
        """Starts `command` (a list) in a detached session. With shell_after, the pane
        runs `command; echo EXIT_MARK<status>` and then stays open, so that what the
        terminal shows after the program ended can be checked. The program's
        environment is the test's without its locale, then `env` (child_env)."""
        # The server's socket in a directory of its own, removed with it.
        self._dir = tempfile.mkdtemp(prefix="tmuxlib-")
        self.socket = os.path.join(self._dir, "socket")
        self.session = "t"
        # The server keeps no locale of the test's for the pane to inherit (tmux picks
        # a UTF-8 one for itself); the pane's command gets the one `env` means.
        self._env = without_locale()
        env = dict(env or {})
        env.setdefault("TERM", "tmux-256color")
        if not any(k in LOCALE_VARIABLES for k in env):
            env.update(UTF8_LOCALE)
        prefix = ["env"] + [f"{k}={v}" for k, v in env.items()]
        inner = shlex.join(prefix + list(command))
        if shell_after:
            inner = f"{inner}; echo {EXIT_MARK}$?; exec sleep 600"
        # The command runs in /bin/sh: the user's own shell may be none (nologin).
        try:
            self._tmux("-f", "/dev/null", "set-option", "-g", "default-shell", "/bin/sh", ";",
                       "new-session", "-d", "-x", str(width), "-y", str(height), "-s", self.session, inner)
            self._tmux("set-option", "-g", "status", "off")
            self._tmux("set-window-option", "-g", "aggressive-resize", "off")
        except BaseException:
            self.kill()
            raise

    # -- plumbing
    def _tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-S", self.socket] + list(args), capture_output=True,
                           encoding="utf-8", env=self._env)
        if check and r.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()

    def kill(self):
        """Ends the server and what runs in its pane, and removes the socket and what
        libfaketime kept in shared memory for the processes killed."""
        left = []
        if os.path.exists(self.socket):
            try:
                left = _session_processes(self.pane_pid())
            except (RuntimeError, ValueError):
                left = []
            self._tmux("kill-server", check=False)
            _wait_gone(left)
        shutil.rmtree(self._dir, ignore_errors=True)
        remove_stale_faketime_segments(ended=set(left))

    # -- input
    def send_keys(self, *keys):
        """tmux key names (Escape, PageDown, F1, S-Up, M-n, C-c) or literal words."""
        self._tmux("send-keys", "-t", self.session, *keys)

    def send_bytes(self, data):
        """Raw bytes, written to the program's terminal as they are."""
        if isinstance(data, str):
            data = data.encode()
        if data:
            self._tmux("send-keys", "-t", self.session, "-H", *[f"{b:02x}" for b in data])

    def paste(self, data, bracketed=True):
        """Pastes through a tmux buffer; with `bracketed`, tmux adds the paste markers
        when the program has asked for them."""
        if isinstance(data, str):
            data = data.encode()
        with tempfile.NamedTemporaryFile(delete=False) as f:
            f.write(data)
        try:
            self._tmux("load-buffer", "-b", "tl", f.name)
            self._tmux("paste-buffer", "-d", "-r", "-b", "tl", "-t", self.session, *(["-p"] if bracketed else []))
        finally:
            os.unlink(f.name)

    def resize(self, width, height):
        self._tmux("resize-window", "-t", self.session, "-x", str(width), "-y", str(height))

    def pane_pid(self):
        return int(self._tmux("display-message", "-p", "-t", self.session, "#{pane_pid}").strip())

    def flag(self, name):
        """A tmux format of the pane, e.g. alternate_on, mouse_any_flag, cursor_flag."""
        return self._tmux("display-message", "-p", "-t", self.session, "#{" + name + "}").strip()

    def size(self):
        w, h = self._tmux("display-message", "-p", "-t", self.session, "#{pane_width} #{pane_height}").split()
        return int(w), int(h)

    def tty_size(self):
        """The size of the pane's terminal as the program reads it (TIOCGWINSZ). tmux
        sets it some time after resize() has returned, and the program learns of it
        (SIGWINCH) only then."""
        tty = self._tmux("display-message", "-p", "-t", self.session, "#{pane_tty}").strip()
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY)
        try:
            rows, cols, _, _ = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, bytes(8)))
        finally:
            os.close(fd)
        return cols, rows

    def wait_for_tty_size(self, width, height, timeout=5.0):
        """Waits until the pane's terminal has the size `width` x `height`: a key sent
        after that is read by the program after it was told of the size."""
        end = time.monotonic() + timeout
        while self.tty_size() != (width, height):
            if time.monotonic() > end:
                raise AssertionError(f"the terminal is {self.tty_size()}, not {(width, height)}")
            time.sleep(0.02)

    # -- output
    def text(self):
        """The pane as lines of text (trailing blanks kept, one line per row); a cell
        of the alternate character set (line drawing) as the glyph it stands for."""
        out = self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.session)
        lines = [_plain_line(l) for l in out.split("\n")]
        if lines and lines[-1] == "":
            lines.pop()
        return lines

    def row(self, y):
        lines = self.text()
        return lines[y] if y < len(lines) else ""

    def cells(self):
        """The pane as rows of Cell, colours mapped back to the PC palette (None for
        the terminal's default colour)."""
        out = self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.session)
        rows = []
        fg = bg = None
        bold = reverse = underline = False
        for line in out.split("\n")[: self.size()[1]]:
            row = []
            i = 0
            acs = False
            while i < len(line):
                if line[i] in "\x0e\x0f":
                    acs = line[i] == "\x0e"
                    i += 1
                    continue
                if line[i] == "\x1b":
                    m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
                    if not m:
                        m = re.match(r"\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b.", line[i:])
                        i += len(m.group(0))
                        continue
                    fg, bg, bold, reverse, underline = _apply_sgr(m.group(1), fg, bg, bold, reverse, underline)
                    i += len(m.group(0))
                    continue
                ch = VT100_GRAPHICS.get(line[i], line[i]) if acs else line[i]
                row.append(Cell(ch, fg, bg, bold, reverse, underline))
                i += 1
            rows.append(row)
        return rows

    def wait_for(self, predicate, timeout=5.0, what="condition"):
        end = time.monotonic() + timeout
        while True:
            lines = self.text()
            if predicate(lines):
                return lines
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}; the pane shows:\n" + "\n".join(lines))
            time.sleep(0.05)

    def wait_for_text(self, text, timeout=5.0):
        return self.wait_for(lambda lines: any(text in l for l in lines), timeout, repr(text))

    def exit_status(self, timeout=5.0):
        """Waits for the program to end (shell_after sessions) and returns its status."""
        lines = self.wait_for(lambda ls: any(EXIT_MARK in l for l in ls), timeout, "the program to end")
        for l in lines:
            if EXIT_MARK in l:
                return int(l.split(EXIT_MARK, 1)[1].split()[0])
        return None

    def restored(self):
        """True when the terminal is back in its normal state: normal screen, cursor
        shown, no mouse reporting."""
        return (self.flag("alternate_on") == "0" and self.flag("cursor_flag") == "1"
                and self.flag("mouse_any_flag") == "0")


# The VT100 line-drawing letters and the glyphs they stand for.
VT100_GRAPHICS = dict(zip("qxlkmjtuwvnah0-.+,~fg`yz{|}", "─│┌┐└┘├┤┬┴┼▒░█↑↓→←·°±◆≤≥π≠£"))
_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|.)")


def _plain_line(line):
    """A line of capture-pane -e without its escape sequences, SO ... SI runs (the
    alternate character set) as line-drawing glyphs."""
    out, acs = [], False
    for part in re.split(r"(\x0e|\x0f)", _ESCAPE.sub("", line)):
        if part == "\x0e":
            acs = True
        elif part == "\x0f":
            acs = False
        else:
            out.append("".join(VT100_GRAPHICS.get(c, c) for c in part) if acs else part)
    return "".join(out)


def _apply_sgr(params, fg, bg, bold, reverse, underline=False):
    nums = [int(p) if p.isdigit() else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(nums):
        n = nums[i]
        if n == 0:
            fg = bg = None
            bold = reverse = underline = False
        elif n == 4:
            underline = True
        elif n == 24:
            underline = False
        elif n == 1:
            bold = True
        elif n == 22:
            bold = False
        elif n == 7:
            reverse = True
        elif n == 27:
            reverse = False
        elif 30 <= n <= 37:
            fg = ANSI_TO_PC[n - 30]
        elif 90 <= n <= 97:
            fg = ANSI_TO_PC[n - 90 + 8]
        elif 40 <= n <= 47:
            bg = ANSI_TO_PC[n - 40]
        elif 100 <= n <= 107:
            bg = ANSI_TO_PC[n - 100 + 8]
        elif n == 39:
            fg = None
        elif n == 49:
            bg = None
        elif n in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
            c = nums[i + 2]
            v = ANSI_TO_PC[c] if c < 16 else PC_OF_256.get(c, 100 + c)
            if n == 38:
                fg = v
            else:
                bg = v
            i += 2
        elif n in (38, 48) and i + 4 < len(nums) and nums[i + 1] == 2:
            i += 4
        i += 1
    return fg, bg, bold, reverse, underline


def require_tools():
    """Names the missing tools, or returns None."""
    missing = [t for t in ("tmux", "infocmp", "tic") if shutil.which(t) is None]
    return ", ".join(missing) if missing else None


def find_probe(name, env_var):
    """The path of the probe program `name` of a test: from `env_var`, else beside the
    daylo binary named on the command line (<build>/tests/<name>). Ends the test with
    a message when it or a tool is missing."""
    probe = os.environ.get(env_var)
    if not probe and len(sys.argv) > 1:
        probe = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "tests", name)
    if not probe or not os.access(probe, os.X_OK):
        sys.exit(f"{name} not found (looked for {probe}); pass the daylo path or set {env_var}")
    missing = require_tools()
    if missing:
        sys.exit(f"missing tools: {missing}")
    return os.path.abspath(probe)
