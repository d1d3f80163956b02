"""A program on a pseudo-terminal of its own, every byte it writes kept: for tests of
exactly what reaches the terminal. With `DescribedScreen`, the bytes are read the way
a terminal of a given terminfo description reads them: each escape sequence must be
one that the description declares (as `infocmp -1 -x` lists it, expanded with the
parameters a screen of 80x25 can need), and the text it shows is rebuilt.

    with PtyProgram([program], env, 80, 25) as p:
        p.read_until(b"February")
        p.send(b"\\x1b")
        status = p.wait()
        p.output   # everything written
"""

import fcntl
import json
import os
import re
import select
import struct
import subprocess
import sys
import termios
import time

import tmuxlib


class PtyProgram:
    def __init__(self, argv, env, columns=80, lines=25, read=True):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))
        name = os.ttyname(slave)

        def child_setup():
            os.setsid()
            os.close(os.open(name, os.O_RDWR))  # the session's controlling terminal

        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                                     preexec_fn=child_setup)
        os.close(slave)
        self.output = b""
        self.status = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        # A program ended by a signal leaves libfaketime's shared memory behind.
        tmuxlib.remove_stale_faketime_segments(ended={self.proc.pid})
        self.proc.stderr.close()
        os.close(self.master)

    def pump(self, timeout):
        """Reads what there is within `timeout` seconds; False once the terminal's
        other side is closed."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def read_until(self, predicate, timeout=10.0, quiet=0.3):
        """Reads until `predicate(output)` holds (or bytes: they have been written),
        then on until the program has been quiet for `quiet` seconds."""
        if isinstance(predicate, bytes):
            marker = predicate
            predicate = lambda out: marker in out  # noqa: E731
        end = time.monotonic() + timeout
        while not predicate(self.output):
            if time.monotonic() > end:
                raise AssertionError(f"timed out; the program wrote {self.output[-400:]!r}")
            if not self.pump(0.05):
                raise AssertionError(f"the terminal closed; the program wrote {self.output[-400:]!r}")
        self.settle(quiet)

    def settle(self, quiet=0.3):
        last = len(self.output)
        end = time.monotonic() + quiet
        while time.monotonic() < end:
            if not self.pump(0.02):
                return
            if len(self.output) != last:
                last = len(self.output)
                end = time.monotonic() + quiet

    def send(self, data):
        os.write(self.master, data)

    def kill(self, sig):
        self.proc.send_signal(sig)

    def wait(self, timeout=10.0):
        """Reads until the program ends; its exit status (-N for a signal)."""
        end = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < end:
            self.pump(0.02)
        if self.proc.poll() is None:
            raise AssertionError("the program did not end")
        while self.pump(0.05):
            pass
        self.status = self.proc.returncode
        return self.status


# -- what a description declares

_DECLARED_SCRIPT = r"""
import curses, json, subprocess, sys
term = sys.argv[1]
curses.setupterm(term, 1)
src = subprocess.run(["infocmp", "-1", "-x", term], capture_output=True, text=True, check=True).stdout
names = [m.split("=", 1)[0].strip() for m in src.splitlines() if "=" in m and m.startswith("\t")]
strings, motions = {}, {"cup": {}, "hpa": {}}
for name in names:
    s = curses.tigetstr(name)
    if not s:
        continue
    values = {s}
    if b"%s" in s or b"%l" in s:
        continue  # string parameters: nothing this program sends
    if b"%" in s and name not in ("cup", "hpa"):
        values = set()
        for a in range(0, 256):
            try:
                values.add(curses.tparm(s, a))
            except curses.error:
                pass
    strings[name] = [v.decode("latin-1") for v in values if b"%" not in v]
for name in ("cup", "hpa"):
    s = curses.tigetstr(name)
    if not s:
        continue
    for y in range(0, 60) if name == "cup" else (None,):
        for x in range(0, 132):
            v = curses.tparm(s, y, x) if name == "cup" else curses.tparm(s, x)
            motions[name][v.decode("latin-1")] = [y, x]
flags = {f: curses.tigetflag(f) > 0 for f in ("am", "xenl", "bce", "msgr")}
numbers = {n: curses.tigetnum(n) for n in ("colors", "ncv")}
print(json.dumps({"strings": strings, "motions": motions, "flags": flags, "numbers": numbers}))
"""

PADDING = re.compile(rb"\$<[0-9.*/]*>")


def description(term, terminfo=None):
    """What `term`'s description declares: {"strings": {cap: [forms]}, "motions":
    {"cup": {form: [y, x]}, "hpa": {form: [None, x]}}, "flags": {...}}, padding removed
    and the forms as bytes."""
    env = tmuxlib.child_env({"TERM": term})
    if terminfo:
        env["TERMINFO"] = terminfo
    r = subprocess.run([sys.executable, "-c", _DECLARED_SCRIPT, term], capture_output=True, text=True,
                       check=True, env=env)
    d = json.loads(r.stdout)
    unpad = lambda v: PADDING.sub(b"", v.encode("latin-1"))  # noqa: E731
    d["strings"] = {k: sorted({unpad(v) for v in vs}, key=len, reverse=True) for k, vs in d["strings"].items()}
    d["motions"] = {k: {unpad(v): tuple(p) for v, p in m.items()} for k, m in d["motions"].items()}
    return d


# The VT100 line-drawing letters of acsc (as bytes) and what they draw.
VT100_GRAPHICS = {ord(letter): glyph for letter, glyph in tmuxlib.VT100_GRAPHICS.items()}


class DescribedScreen:
    """A terminal of `term`'s description, `columns` x `lines`, fed the bytes a
    program wrote: `undeclared` collects every sequence the description does not
    declare, `names` every capability used in order, `text()` what it shows (line
    drawing of the alternate character set as the glyphs it stands for)."""

    def __init__(self, term, columns=80, lines=25, desc=None, modes=None, saves_modes=True):
        """`modes`: the private modes the terminal has on or off before the program
        starts ({1036: True}); `saves_modes`: whether it saves and restores them
        (XTSAVE, CSI ? Pm s, and XTRESTORE, CSI ? Pm r) where its family does."""
        self.term = term
        self.modes = dict(modes or {})
        self.saved_modes = {}
        self.switched_on = set()  # the private modes the program switched on
        self.d = desc or description(term)
        self.w, self.h = columns, lines
        self.cells = [[" "] * columns for _ in range(lines)]
        self.x = self.y = 0
        self.pending_wrap = False
        self.acs = self.insert = False
        self.wrap = True
        self.scrolled = 0
        self.undeclared, self.names = [], []
        self.pending = b""
        s = self.d["strings"]
        self.seqs = {}
        for name, forms in s.items():
            for f in forms:
                if f and (f[0] < 0x20 or f[0] == 0x7F):
                    self.seqs.setdefault(f, name)
        for name, forms in self.d["motions"].items():
            for f in forms:
                self.seqs.setdefault(f, name)
        # Conventions beside the description: the mouse switch that ncurses sends for a
        # mouse key (kmous) of the xterm protocol where the description has no switch
        # (XM) of its own; drag reports (1002) beside xterm's tracking mode 1000, where
        # the description's switch or that convention uses it; the meta mode 1036,
        # sibling of the xterm family's declared meta mode 1034 (smm, rmm).
        kmous = (s.get("kmous") or [b""])[0]
        extra = []
        if "XM" not in s and kmous == b"\x1b[M":
            extra += [b"\x1b[?1000h", b"\x1b[?1000l"]
        if "XM" not in s and kmous == b"\x1b[<":
            extra += [b"\x1b[?1006;1000h", b"\x1b[?1006;1000l"]
        if any(re.search(rb"[?;]1000[;hl]", f) for f in s.get("XM", []) + extra):
            extra += [b"\x1b[?1002h", b"\x1b[?1002l"]
        xterm = (s.get("smm") or [b""])[0].startswith(b"\x1b[?1034")
        urxvt = self.d.get("name", term).startswith("rxvt-unicode")
        if xterm:
            extra += [b"\x1b[?1036h", b"\x1b[?1036l"]
        # rxvt-unicode: bracketed paste, which it does though its description does
        # not say so.
        if urxvt and "BE" not in s:
            extra += [b"\x1b[?2004h", b"\x1b[?2004l"]
        # The xterm family and rxvt-unicode save and restore private modes.
        self.save_restore = (xterm or urxvt) and saves_modes
        self.knows_save = xterm or urxvt
        for f in extra:
            self.seqs.setdefault(f, "convention")
        self.by_len = sorted(self.seqs, key=len, reverse=True)
        # The parameters of each declared colour string of the form CSI n m.
        self.sgr = set()
        for name in ("setaf", "setab"):
            for f in s.get(name, []):
                m = re.fullmatch(rb"\x1b\[([0-9;]+)m", f)
                if m:
                    self.sgr.add(m.group(1))
        acsc = (s.get("acsc") or [b""])[0]
        self.acs_map = {acsc[i + 1]: VT100_GRAPHICS[acsc[i]]
                        for i in range(0, len(acsc) - 1, 2) if acsc[i] in VT100_GRAPHICS}

    def feed(self, data, final=False):
        """Bytes as they come; a sequence or a character cut off at the end waits for
        the rest, unless these are the `final` bytes."""
        data = self.pending + data
        self.pending = b""
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b < 0x20 or b == 0x7F:
                seq = next((q for q in self.by_len if data.startswith(q, i)), None)
                rest = data[i:]
                if not final and (seq is None or len(seq) == len(rest)) and (
                        any(len(q) > len(rest) and q.startswith(rest) for q in self.by_len)
                        or re.fullmatch(rb"\x1b(\[[0-9;?<=>]*)?", rest)):
                    self.pending = rest  # perhaps the start of a longer one
                    return
                if seq is not None:
                    self._apply(self.seqs[seq], seq)
                    i += len(seq)
                    continue
                m = re.match(rb"\x1b\[\?([0-9;]+)([sr])", data[i:])
                if m and self.knows_save:
                    self.names.append("XTSAVE" if m.group(2) == b"s" else "XTRESTORE")
                    if self.save_restore:
                        for mode in map(int, m.group(1).split(b";")):
                            if m.group(2) == b"s":
                                self.saved_modes[mode] = self.modes.get(mode, False)
                            elif mode in self.saved_modes:
                                self.modes[mode] = self.saved_modes[mode]
                    i += len(m.group(0))
                    continue
                m = re.match(rb"\x1b\[([0-9;]+)m", data[i:])
                if m and self._merged_colours(m.group(1)):
                    self.names.append("colours")
                    i += len(m.group(0))
                    continue
                m = re.match(rb"\x1b(\[[0-9;?<=>]*[ -/]*[@-~]|\][^\x07]*\x07|.)", data[i:], re.S)
                bad = m.group(0) if m else data[i:i + 1]
                self.undeclared.append(bad)
                i += len(bad)
                continue
            length = 1
            if b >= 0xC0:
                length = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            if i + length > n and not final:
                self.pending = data[i:]
                return
            try:
                ch = data[i:i + length].decode("utf-8")
            except UnicodeDecodeError:
                ch, length = data[i:i + 1].decode("latin-1"), 1
            self._put(ch, b)
            i += length

    def _merged_colours(self, params):
        # Two declared colour strings CSI a m and CSI b m, sent as one: CSI a;b m.
        parts = params.split(b";")
        return any(b";".join(parts[:k]) in self.sgr and b";".join(parts[k:]) in self.sgr
                   for k in range(1, len(parts)))

    def _apply(self, name, seq):
        self.names.append(name)
        m = re.fullmatch(rb"\x1b\[\?([0-9;]+)([hl])", seq)
        if m:
            for n in map(int, m.group(1).split(b";")):
                self.modes[n] = m.group(2) == b"h"
                if self.modes[n]:
                    self.switched_on.add(n)
        s = self.d["strings"]
        if name in ("cup", "hpa"):
            y, x = self.d["motions"][name][seq]
            self.y = self.y if y is None else y
            self.x = x
            self.pending_wrap = False
        elif name == "clear":
            self.cells = [[" "] * self.w for _ in range(self.h)]
            self.x = self.y = 0
            self.pending_wrap = False
        elif name == "smacs":
            self.acs = True
        elif name == "rmacs":
            self.acs = False
        elif name == "sgr0":
            # A reset that leaves the alternate character set: it holds rmacs, or
            # resets the font as rmacs does (ansi: ESC [ 0;10m and ESC [ 10m).
            rmacs = (s.get("rmacs") or [b"-"])[0]
            if rmacs in seq or (rmacs.endswith(b"10m") and b"10m" in seq):
                self.acs = False
        elif name == "smir":
            self.insert = True
        elif name == "rmir":
            self.insert = False
        elif name in ("ich1", "ich"):
            row = self.cells[self.y]
            row.insert(self.x, " ")
            row.pop()
        elif name == "smam":
            self.wrap = True
        elif name == "rmam":
            self.wrap = False
        elif name == "home":
            self.x = self.y = 0
            self.pending_wrap = False
        elif name == "el":
            self.cells[self.y][self.x:] = [" "] * (self.w - self.x)
            self.pending_wrap = False

    def _put(self, ch, byte):
        if self.acs and byte in self.acs_map:
            ch = self.acs_map[byte]
        if self.pending_wrap:
            self.pending_wrap = False
            self.x = 0
            self._down()
        row = self.cells[self.y]
        if self.insert:
            row.insert(self.x, ch)
            row.pop()
        else:
            row[self.x] = ch
        self.x += 1
        if self.x >= self.w:
            if not (self.d["flags"]["am"] and self.wrap):
                self.x = self.w - 1
            elif self.d["flags"]["xenl"]:
                self.x = self.w - 1
                self.pending_wrap = True
            else:
                self.x = 0
                self._down()

    def _down(self):
        self.y += 1
        if self.y >= self.h:
            self.cells.pop(0)
            self.cells.append([" "] * self.w)
            self.y = self.h - 1
            self.scrolled += 1

    def text(self):
        return ["".join(r) for r in self.cells]


def program_env(extra=None):
    """A small environment for the program: PATH, a UTF-8 locale, and `extra`."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
    env.update(extra or {})
    return env
