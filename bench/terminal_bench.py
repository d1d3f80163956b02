#!/usr/bin/env python3
"""DAYLO on an 80x25 pseudo-terminal, side by side with the floor program
(bench/month_floor.cpp, a bare ncursesw month grid) and calcurse; DAYLO also with its
notes mirrored in a vdir, and with the holidays of Bavaria (--holidays de-by).

For each note file size (bench/note_files.h: empty, 10k, 100k, damaged, 1M) each
program runs several times in its own directory, interleaved, the date fixed at
14 October 2026 by faketime. One run measures:
  first screen  from the exec to the last byte that changed the screen, the
                screen being the month view and the output quiet;
  next month    from the key (PgDn; calcurse's "m") to the last byte that
                changed the screen;
  bytes         written for each of the two;
  own           the pages only this process holds because it made or wrote them:
                Private_Dirty of every mapping of /proc/PID/smaps, and Private_Clean of
                the anonymous ones; beside it its anonymous part (heap, stacks), all
                private pages (Private_Clean + Private_Dirty, library code that no other
                process happens to map included) and the
  peak RSS      VmHWM of /proc/PID/status, all after the first screen;
  quit          DAYLO only: from Alt+Q ("&Quit"; a lone Esc waits for the key
                decoder's 25 ms) to the process's exit, and whether CAL.DAT was
                written.
The end of a screen is found afterwards: the output is replayed through a
terminal emulator (pyte) and the last chunk read that changed the screen (text,
colours, cursor) is the end mark, so the quiet wait that tells the run to go on is
never part of a time. Medians are printed with ratios against the floor of the
same size, then the goals with each measured value.

usage: terminal_bench.py BUILD_DIR [--runs N] [--sizes LIST] [--timeout S]
                         [--cpp-results DIR] [--no-calcurse] [--verbose]
BUILD_DIR holds daylo, bench/month_floor and bench/make_note_file; the programs' directories
go into $DAYLO_BENCH_DIR (bench/run.sh sets it), else the system's temporary directory.
"""
import argparse
import codecs
import errno
import fcntl
import json
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

try:
    import pyte
except ImportError:
    sys.exit("terminal_bench.py needs pyte (Debian's python3-pyte; scripts/deps.sh bench "
             "installs it) and Debian's python3 to run it")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "terminal"))
from tmuxlib import remove_stale_faketime_segments  # noqa: E402

ROWS, COLS = 25, 80
TODAY = "2026-10-14 12:00:00"
PGDN = b"\x1b[6~"
FAKETIME_LIBS = ("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                 "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                 "/usr/lib/faketime/libfaketime.so.1")
# How long the output must be still before the screen is looked at; not part of any time.
QUIET = 0.15
CALCURSE_MAX_NOTES = 10_000  # its load grows with the square of the events: 73 s for 100k
MIB = 1024 * 1024
MAPPING = re.compile(r"[0-9a-f]+-[0-9a-f]+ ")


# --- the screen ---------------------------------------------------------------------

class Screen(pyte.Screen):
    """pyte's screen with REP (CSI n b), which ncurses uses for runs of one character."""

    last = " "

    def draw(self, data):
        super().draw(data)
        if data:
            self.last = data[-1]

    def repeat(self, count=1, *args, **kwargs):
        self.draw(self.last * max(1, count))


class Stream(pyte.Stream):
    """Reads UTF-8 and, as xterm does, still honours ESC ( 0, the line-drawing set that
    ncurses switches to for its ACS characters (pyte ignores it in UTF-8)."""

    csi = dict(pyte.Stream.csi, b="repeat")

    def __init__(self, screen):
        super().__init__(screen)
        self.use_utf8 = False
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")

    def feed_bytes(self, data):
        self.feed(self.decoder.decode(data))


class Emulator:
    def __init__(self):
        self.screen = Screen(COLS, ROWS)
        self.stream = Stream(self.screen)

    def feed(self, data):
        self.stream.feed_bytes(data)

    def picture(self):
        """Everything a user sees: characters, their colours and styles, the cursor."""
        s = self.screen
        cells = tuple(tuple(s.buffer[y][x] for x in range(COLS)) for y in range(ROWS))
        return cells, s.cursor.x, s.cursor.y, s.cursor.hidden

    def text(self):
        return "\n".join(self.screen.display)


def end_of_screen(chunks, start, stop, pictures):
    """Index of the last chunk in chunks[start:stop] that changed the picture."""
    last = None
    for i in range(start, stop):
        if pictures[i] != pictures[i - 1]:
            last = i
    return last


def replay(chunks):
    """The picture after each chunk (pictures[-1] is the empty screen)."""
    emu = Emulator()
    pictures = {-1: emu.picture()}
    for i, (_, data) in enumerate(chunks):
        emu.feed(data)
        pictures[i] = emu.picture()
    return pictures


# --- the programs ------------------------------------------------------------------

class Program:
    name = ""
    next_key = PGDN
    quit_key = b"q"
    first_mark = re.compile(r"October\s+2026")
    next_mark = re.compile(r"November\s+2026")
    last_mark = ""  # text on the screen once it is drawn to its end

    def __init__(self, path):
        self.path = path

    def prepare(self, run_dir, files):
        """Makes the run's directory; returns the command line, or a reason to skip."""
        raise NotImplementedError

    def shows(self, text, mark):
        return bool(mark.search(text)) and self.last_mark in text


class Floor(Program):
    name = "floor"
    last_mark = "└"

    def prepare(self, run_dir, files):
        return [self.path]


class Daylo(Program):
    name = "daylo"
    quit_key = b"\x1bq"
    last_mark = "Quit"

    def prepare(self, run_dir, files):
        program = os.path.join(run_dir, "daylo")
        try:
            os.link(self.path, program)  # never written: a link is as good as a copy
        except OSError:
            shutil.copy2(self.path, program)
        shutil.copyfile(files["caldat"], os.path.join(run_dir, "CAL.DAT"))
        return [program]


class DayloVdir(Daylo):
    """DAYLO with its notes mirrored in a vdir that nothing changed since (the goal: a
    first screen at most 1.05 times DAYLO's without one). The vdir is made once per
    size, by mirror_notes, and every run starts on it and quits without a change."""
    name = "daylo+vdir"
    # The clock is fixed, the files' times are not: libfaketime would shift the
    # mtimes stat gives by each run's own offset, and every file would look changed.
    extra_env = {"NO_FAKE_STAT": "1"}

    def prepare(self, run_dir, files):
        if files.get("vdir") is None:
            return "not run: a vdir is mirrored for the 10k notes only"
        return super().prepare(run_dir, files) + ["--vdir", files["vdir"]]


class DayloBavaria(Daylo):
    """DAYLO with the holidays of a country's region from their table of rules instead
    of the United States' (the goal: a first screen at most 1.05 times DAYLO's)."""
    name = "daylo+de-by"

    def prepare(self, run_dir, files):
        return super().prepare(run_dir, files) + ["--holidays", "de-by"]


class Calcurse(Program):
    name = "calcurse"
    next_key = b"m"
    last_mark = "Quit"
    CONF = ("general.confirmquit=no\ngeneral.systemdialogs=no\ngeneral.progressbar=no\n"
            "appearance.notifybar=no\ngeneral.firstdayofweek=sunday\n")

    def prepare(self, run_dir, files):
        if files["apts"] is None:
            return files["apts_reason"]
        conf, data = os.path.join(run_dir, "conf"), os.path.join(run_dir, "data")
        os.mkdir(conf)
        os.mkdir(data)
        with open(os.path.join(conf, "conf"), "w") as f:
            f.write(self.CONF)
        shutil.copyfile(files["apts"], os.path.join(data, "apts"))
        return [self.path, "-C", conf, "-D", data]


# --- one run -----------------------------------------------------------------------

class RunFailed(Exception):
    pass


def memory(pid):
    """The process's own pages, its anonymous memory, all its private pages and its peak
    RSS (VmHWM), in bytes. All private pages (Private_Clean + Private_Dirty) also count
    the pages of library code that no other process maps at the time: 1.5 MiB more on an
    idle machine than beside another program of the same runtime. What the process made
    or wrote itself (its own pages) does not depend on what else runs."""
    own = anon = private = 0
    anonymous_mapping = False
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            if MAPPING.match(line):  # a mapping's first line: range perms offset dev inode [path]
                parts = line.split()
                path = parts[5] if len(parts) > 5 else ""
                anonymous_mapping = path == "" or path.startswith("[")
                continue
            k, _, v = line.partition(":")
            if not v.strip().endswith("kB"):
                continue
            kib = int(v.split()[0]) * 1024
            if k == "Private_Dirty":
                own += kib
                private += kib
            elif k == "Private_Clean":
                private += kib
                if anonymous_mapping:
                    own += kib
            elif k == "Anonymous":
                anon += kib
    peak = None
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1]) * 1024
    return {"own": own, "anon": anon, "private": private, "peak": peak}


class Session:
    """One program on its own pseudo-terminal; every chunk it writes, with the time read."""

    def __init__(self, argv, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        name = os.ttyname(slave)
        self.chunks = []
        self.emu = Emulator()
        self.fed = 0
        self.exited_at = None
        self.status = None
        self.start = time.perf_counter()
        try:
            # setsid, then open the terminal: it becomes the controlling terminal (DAYLO
            # opens /dev/tty). posix_spawn returns once the exec has happened.
            self.pid = os.posix_spawn(argv[0], argv, env, setsid=True, file_actions=[
                (os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
                (os.POSIX_SPAWN_DUP2, 0, 1),
                (os.POSIX_SPAWN_DUP2, 0, 2)])
        except OSError:
            os.close(self.master)
            raise
        finally:
            os.close(slave)
        self.pidfd = os.pidfd_open(self.pid)

    def _read(self, timeout):
        """Waits up to `timeout` for output or the exit; False when nothing came."""
        fds = [self.master] if self.master >= 0 else []
        if self.exited_at is None:
            fds.append(self.pidfd)
        if not fds:
            return False
        r, _, _ = select.select(fds, [], [], max(0.0, timeout))
        now = time.perf_counter()
        if self.master in r:
            try:
                data = os.read(self.master, 65536)
            except OSError as e:
                if e.errno != errno.EIO:
                    raise
                data = b""
            if data:
                self.chunks.append((time.perf_counter(), data))
            else:  # the terminal's other side is closed: the program is ending
                os.close(self.master)
                self.master = -1
            return True
        if self.pidfd in r:
            self.exited_at = now
            self.status = os.waitpid(self.pid, 0)[1]
            return True
        return False

    def wait_for(self, mark_ok, since, timeout, what):
        """Reads until the screen passes `mark_ok` and the output is quiet; returns the
        number of chunks read by then."""
        deadline = since + timeout
        while True:
            now = time.perf_counter()
            if now >= deadline:
                raise RunFailed(f"no {what} within {timeout:g} s (killed)")
            if self._read(min(QUIET, deadline - now)):
                if self.exited_at is not None:
                    raise RunFailed(f"ended ({self.describe_status()}) before the {what}")
                continue
            for _, data in self.chunks[self.fed:]:
                self.emu.feed(data)
            self.fed = len(self.chunks)
            if mark_ok(self.emu.text()):
                return len(self.chunks)

    def send(self, data):
        t = time.perf_counter()
        os.write(self.master, data)
        return t

    def wait_exit(self, deadline):
        while self.exited_at is None:
            now = time.perf_counter()
            if now >= deadline:
                raise RunFailed("did not end within the time limit after the quit key")
            self._read(deadline - now)
        return self.exited_at

    def describe_status(self):
        s = self.status
        if os.WIFSIGNALED(s):
            return f"killed by signal {os.WTERMSIG(s)}"
        return f"exit status {os.WEXITSTATUS(s)}"

    def close(self):
        if self.exited_at is None:
            os.kill(self.pid, signal.SIGKILL)  # only ever the process this session started
            os.waitpid(self.pid, 0)
            self.exited_at = time.perf_counter()
        os.close(self.pidfd)
        if self.master >= 0:
            os.close(self.master)


def run_once(program, files, work, timeout):
    """One run of `program`: a dict of measures, or a RunFailed."""
    run_dir = tempfile.mkdtemp(prefix=program.name + "-", dir=work)
    remove_stale_faketime_segments()
    try:
        argv = program.prepare(run_dir, files)
        if isinstance(argv, str):
            raise RunFailed(argv)
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "HOME": run_dir, "PATH": "/usr/bin:/bin",
               "LD_PRELOAD": files["faketime"], "FAKETIME": "@" + TODAY,
               "FAKETIME_DONT_RESET": "1"}
        env.update(getattr(program, "extra_env", {}))
        caldat = os.path.join(run_dir, "CAL.DAT")
        before = os.stat(caldat) if os.path.exists(caldat) else None
        s = Session(argv, env)
        try:
            first_end = s.wait_for(lambda t: program.shows(t, program.first_mark),
                                   s.start, timeout, "first screen")
            mem = memory(s.pid)
            key_at = s.send(program.next_key)
            next_end = s.wait_for(lambda t: program.shows(t, program.next_mark),
                                  key_at, timeout, "next-month screen")
            quit_at = s.send(program.quit_key)
            exit_at = s.wait_exit(quit_at + timeout)
        finally:
            s.close()
        pictures = replay(s.chunks)
        first = end_of_screen(s.chunks, 0, first_end, pictures)
        nxt = end_of_screen(s.chunks, first_end, next_end, pictures)
        if first is None or nxt is None:
            raise RunFailed("wrote nothing that changed the screen")
        after = os.stat(caldat) if os.path.exists(caldat) else None
        saved = after is not None and (before is None or (after.st_ino, after.st_mtime_ns) !=
                                       (before.st_ino, before.st_mtime_ns))
        return {
            "first_ms": (s.chunks[first][0] - s.start) * 1e3,
            "first_bytes": sum(len(d) for _, d in s.chunks[:first_end]),
            "next_ms": (s.chunks[nxt][0] - key_at) * 1e3,
            "next_bytes": sum(len(d) for _, d in s.chunks[first_end:next_end]),
            **mem,
            "quit_ms": (exit_at - quit_at) * 1e3, "saved": saved,
        }
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)


# --- the table ---------------------------------------------------------------------

def median(runs, key):
    values = [r[key] for r in runs if r.get(key) is not None]
    return statistics.median(values) if values else None


def fmt(v, style, width):
    return (format(v, style) if v is not None else "-").rjust(width)


def ratio(v, base, width):
    if v is None or not base:
        return "-".rjust(width)
    return f"{v / base:.2f}x".rjust(width)


def print_size(size, file_bytes, results, runs):
    notes = {"empty": "no notes", "damaged": "only bytes 0xEE"}.get(size, f"{size} notes")
    print(f"\n== CAL.DAT {size}: {notes}, {file_bytes:,} bytes ({file_bytes / MIB:.2f} MiB); "
          f"median of up to {runs} runs")
    print(f"{'':9}{'first screen':>25} {'next month':>25} {'private memory':>34} {'peak RSS':>18}"
          f" {'quit':>8}")
    print(f"{'program':9}{'ms':>9}{'x floor':>9}{'bytes':>7} {'ms':>9}{'x floor':>9}{'bytes':>7}"
          f" {'own MiB':>9}{'x file':>7}{'anon':>9}{'all':>9} {'MiB':>9}{'x floor':>9} {'ms':>8}  runs")
    floor = results.get("floor", {})
    fm = {k: median(floor.get("ok", []), k) for k in ("first_ms", "next_ms", "peak")}
    for name, res in results.items():
        ok = res["ok"]
        if not ok:
            print(f"{name:9}{res['failed'][0] if res['failed'] else 'not run'}")
            continue
        m = {k: median(ok, k) for k in ok[0]}
        daylo = name.startswith("daylo")
        own_x = f"{m['own'] / file_bytes:.1f}x" if daylo and file_bytes else ""
        saved = ""
        if daylo:
            saved = " saved" if all(r["saved"] for r in ok) else (
                " not saved" if not any(r["saved"] for r in ok) else " saved in some")
        print(f"{name:9}{fmt(m['first_ms'], '.2f', 9)}{ratio(m['first_ms'], fm['first_ms'], 9)}"
              f"{fmt(m['first_bytes'], '.0f', 7)} {fmt(m['next_ms'], '.2f', 9)}"
              f"{ratio(m['next_ms'], fm['next_ms'], 9)}{fmt(m['next_bytes'], '.0f', 7)}"
              f" {fmt(m['own'] / MIB, '.2f', 9)}{own_x:>7}{fmt(m['anon'] / MIB, '.2f', 9)}"
              f"{fmt(m['private'] / MIB, '.2f', 9)}"
              f" {fmt(m['peak'] / MIB, '.2f', 9)}"
              f"{ratio(m['peak'], fm['peak'], 9)} {fmt(m['quit_ms'], '.1f', 8) if daylo else '':>8}"
              f"  {len(ok)}/{len(ok) + len(res['failed'])}{saved}")
        for why in res["failed"]:
            print(f"{'':9}a run failed: {why}")
    if "daylo" in results and results["daylo"]["ok"]:
        ok = results["daylo"]["ok"]
        first, nxt = median(ok, "first_bytes"), median(ok, "next_bytes")
        print(f"{'':9}daylo's next month writes {100 * nxt / first:.1f}% of the bytes of its "
              "first screen")


# --- the goals ---------------------------------------------------------------------

def cpp_benchmark(cpp_dir, name):
    """The Google Benchmark result `name` (that worked) in the JSON files of cpp_dir."""
    if not cpp_dir or not os.path.isdir(cpp_dir):
        return None
    for f in sorted(os.listdir(cpp_dir)):
        if not f.endswith(".json"):
            continue
        try:
            with open(os.path.join(cpp_dir, f)) as fh:
                data = json.load(fh)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            # The name may carry suffixes such as "/real_time".
            named = b.get("name") == name or b.get("name", "").startswith(name + "/")
            if named and not b.get("error_occurred"):
                return b
    return None


def cpp_result(cpp_dir, name):
    """Real time in ms of a Google Benchmark result `name` in the JSON files of cpp_dir."""
    b = cpp_benchmark(cpp_dir, name)
    if b is None:
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def cpp_counter(cpp_dir, name, counter):
    """A user counter of the Google Benchmark result `name` in the JSON files of cpp_dir."""
    b = cpp_benchmark(cpp_dir, name)
    return b.get(counter) if b else None


def print_goals(all_results, cpp_dir):
    """Each goal of the speed work beside what was measured, for the sizes that ran."""
    def m(size, prog, key):
        res = all_results[size]["programs"].get(prog)
        return median(res["ok"], key) if res and res["ok"] else None

    def vs_floor(size, key):
        d, f = m(size, "daylo", key), m(size, "floor", key)
        return d / f if d and f else None

    def line(what, size, value, shown, goal, met):
        daylo = all_results[size]["programs"].get("daylo") if size else None
        if value is not None:
            verdict = "met" if met(value) else "NOT MET"
        elif daylo and daylo["failed"] and not daylo["ok"]:
            verdict = "NOT MET (no run of daylo worked)"
        else:
            verdict = "not measured"
        print(f"{what:34}{shown(value) if value is not None else '-':>16}  {goal:28}{verdict}")

    times = lambda r: f"{r:.2f}x floor"  # noqa: E731
    mib = lambda b: f"{b / MIB:.2f} MiB"  # noqa: E731
    ms = lambda t: f"{t:.1f} ms"  # noqa: E731
    print("\n== Goals")
    for size, limit in (("empty", 1.2), ("10k", 1.2), ("100k", 2.0)):
        if size in all_results:
            line(f"first screen, {size}", size, vs_floor(size, "first_ms"), times,
                 f"<= {limit}x floor", lambda r: r <= limit)
    for size in all_results:
        line(f"next month, {size}", size, vs_floor(size, "next_ms"), times, "<= 1.3x floor",
             lambda r: r <= 1.3)
    if "10k" in all_results:
        d, v = m("10k", "daylo", "first_ms"), m("10k", "daylo+vdir", "first_ms")
        line("first screen, 10k, vdir unchanged", "10k", v / d if d and v else None,
             lambda r: f"{r:.2f}x no vdir", "<= 1.05x without the vdir", lambda r: r <= 1.05)
    for size in ("empty", "10k"):
        if size in all_results:
            d, b = m(size, "daylo", "first_ms"), m(size, "daylo+de-by", "first_ms")
            line(f"first screen, {size}, DE-BY", size, b / d if d and b else None,
                 lambda r: f"{r:.2f}x US", "<= 1.05x with the US's", lambda r: r <= 1.05)
    if cpp_dir:
        line("vdir save after one change", None, cpp_counter(cpp_dir, "BM_VdirSaveOneChanged/10k", "items_touched"),
             lambda n: f"{n:.0f} item(s)", "touches 1 item (vdir_bench)", lambda n: n == 1)
        line("vdir first run over 10k notes", None, cpp_result(cpp_dir, "BM_VdirFirstRun/10k"), ms,
             "<= 2000 ms (vdir_bench)", lambda t: t <= 2000)
    if "100k" in all_results:
        limit = 2 * all_results["100k"]["file_bytes"] + MIB
        line("own private memory, 100k", "100k", m("100k", "daylo", "own"), mib,
             f"<= {mib(limit)} (2x file + 1)", lambda p: p <= limit)
    if "empty" in all_results:
        line("peak RSS, empty", "empty", vs_floor("empty", "peak"), times, "<= 1.2x floor",
             lambda r: r <= 1.2)
    if cpp_dir:
        line("save of 100k after a change", None, cpp_result(cpp_dir, "BM_SaveChanged/100k"), ms,
             "< 50 ms (notes_bench)", lambda t: t < 50)
    if cpp_dir:
        line("store with 100k, OK to closed", None, cpp_result(cpp_dir, "BM_StoreWithOk/100k"), ms,
             "<= 25 ms (notes_bench)", lambda t: t <= 25)
        # OK saves, a key does not: a key in the notepad costs with 100k notes what it
        # costs with none.
        empty, full = cpp_result(cpp_dir, "BM_NotepadKey/empty"), cpp_result(cpp_dir, "BM_NotepadKey/100k")
        line("a notepad key with 100k notes", None, full / empty if empty and full else None,
             lambda r: f"{r:.2f}x no notes", "<= 1.2x with no notes", lambda r: r <= 1.2)
    if cpp_dir:
        # A key typed into the notepad's box costs the same in a 10 MB note as in 1 kB.
        for what, name in (("short lines", "BM_TextBoxTypeAtTheStart"),
                           ("one paragraph", "BM_TextBoxTypeAtTheStartOfOneLine")):
            small, large = cpp_result(cpp_dir, f"{name}/1000"), cpp_result(cpp_dir, f"{name}/10000000")
            line(f"a key in 10 MB, {what}", None, large / small if small and large else None,
                 lambda r: f"{r:.2f}x 1 kB", "<= 2x a key in 1 kB", lambda r: r <= 2)
        # And one typed at the end of the file window's one-line name box.
        small, large = cpp_result(cpp_dir, "BM_OneLineBoxTypeAtTheEnd/100"), cpp_result(
            cpp_dir, "BM_OneLineBoxTypeAtTheEnd/44000")
        line("a key in a 44 kB one-line box", None, large / small if small and large else None,
             lambda r: f"{r:.2f}x 100 bytes", "<= 2x a key in 100 bytes", lambda r: r <= 2)
    if cpp_dir:
        # The slowest of the searches: from the words entered to the list drawn.
        found = [cpp_result(cpp_dir, f"BM_SearchToList/{i}") for i in range(4)]
        line("search of 100k, words to list", None,
             max(found) if all(t is not None for t in found) else None, ms, "<= 20 ms (search_bench)",
             lambda t: t <= 20)
    if "100k" in all_results:
        line("quit with 100k, Alt+Q to the exit", "100k", m("100k", "daylo", "quit_ms"), ms,
             "< 50 ms", lambda t: t < 50)
    for size in ("damaged", "1M"):
        if size in all_results:
            limit = 2 * all_results[size]["file_bytes"]
            line(f"first screen, {size}", size, m(size, "daylo", "first_ms"), ms, "< 500 ms",
                 lambda t: t < 500)
            line(f"peak RSS, {size}", size, m(size, "daylo", "peak"), mib,
                 f"<= {mib(limit)} (2x file)", lambda p: p <= limit)


# --- main --------------------------------------------------------------------------

SIZES = ("empty", "10k", "100k", "damaged", "1M")
# Runs of the large files are few: today one damaged-file run of DAYLO takes seconds.
DEFAULT_RUNS = {"empty": 21, "10k": 21, "100k": 15, "damaged": 9, "1M": 11}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build", help="build directory (holds daylo and bench/)")
    ap.add_argument("--runs", type=int, help="runs of each program per size (default 21 to 9)")
    ap.add_argument("--sizes", default=",".join(SIZES), help="comma-separated: " + ",".join(SIZES))
    ap.add_argument("--timeout", type=float, default=60.0,
                    help="seconds for each step of a run before it counts as failed (default 60)")
    ap.add_argument("--cpp-results", help="directory of Google Benchmark JSON files for the goals")
    ap.add_argument("--no-calcurse", action="store_true")
    ap.add_argument("--verbose", action="store_true", help="print every run")
    args = ap.parse_args()
    # Stopped from outside (bench/run.sh's time limit): end the running program on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminal_bench.py: stopped"))

    build = os.path.abspath(args.build)
    daylo = os.path.join(build, "daylo")
    floor = os.path.join(build, "bench", "month_floor")
    maker = os.path.join(build, "bench", "make_note_file")
    mirror = os.path.join(build, "bench", "mirror_notes")
    for p in (daylo, floor, maker, mirror):
        if not os.access(p, os.X_OK):
            sys.exit(f"terminal_bench.py: {p} is missing: build with -DDAYLO_BENCH=ON")
    faketime = next((p for p in FAKETIME_LIBS if os.path.exists(p)), None)
    if faketime is None:
        sys.exit("terminal_bench.py: libfaketime not found (install the faketime package)")
    sizes = [s for s in args.sizes.split(",") if s]
    for s in sizes:
        if s not in SIZES:
            sys.exit(f"terminal_bench.py: unknown size {s} (one of {','.join(SIZES)})")
    programs = [Floor(floor), Daylo(daylo), DayloVdir(daylo), DayloBavaria(daylo)]
    calcurse = shutil.which("calcurse")
    if args.no_calcurse:
        pass
    elif calcurse:
        programs.append(Calcurse(calcurse))
    else:
        print("calcurse is not installed (scripts/deps.sh bench installs it): left out")

    work = tempfile.mkdtemp(prefix="terminal-bench-", dir=os.environ.get("DAYLO_BENCH_DIR"))
    print(f"80x25 pseudo-terminal, TERM=xterm-256color, faketime {TODAY}; programs in {work}")
    all_results = {}
    try:
        for size in sizes:
            files = make_files(maker, mirror, size, work, faketime)
            runs = args.runs or DEFAULT_RUNS[size]
            results = {p.name: {"ok": [], "failed": []} for p in programs}
            if size == sizes[0]:
                for p in programs:  # a first run warms the caches; not counted
                    try:
                        run_once(p, files, work, args.timeout)
                    except (RunFailed, OSError):
                        pass  # the counted runs say what went wrong
            for r in range(runs):
                order = programs[r % len(programs):] + programs[:r % len(programs)]
                for p in order:
                    res = results[p.name]
                    if res["failed"] and not res["ok"] and r > 0:
                        continue  # failed the first time: not tried again at this size
                    try:
                        res["ok"].append(run_once(p, files, work, args.timeout))
                        if args.verbose:
                            print(f"{size} {p.name} run {r + 1}: " + " ".join(
                                f"{k}={v:.3f}" if isinstance(v, float) else f"{k}={v}"
                                for k, v in res["ok"][-1].items()))
                    except RunFailed as e:
                        res["failed"].append(str(e))
                    except OSError as e:
                        res["failed"].append(f"could not run: {e}")
            print_size(size, files["size"], results, runs)
            all_results[size] = {"programs": results, "file_bytes": files["size"]}
            sys.stdout.flush()
        print_goals(all_results, args.cpp_results)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def make_files(maker, mirror, size, work, faketime):
    """The size's CAL.DAT and calcurse's file of the same notes, and what a run needs;
    for 10k notes also a vdir they are mirrored in."""
    d = os.path.join(work, "files-" + size)
    os.mkdir(d)
    caldat, apts = os.path.join(d, "CAL.DAT"), os.path.join(d, "apts")
    subprocess.run([maker, size, caldat, apts], check=True)
    files = {"caldat": caldat, "apts": apts, "apts_reason": None, "size": os.path.getsize(caldat),
             "faketime": faketime, "vdir": None}
    if size == "10k":
        files["vdir"] = os.path.join(d, "vdir")
        subprocess.run([mirror, caldat, files["vdir"]], check=True)
    with open(apts, "rb") as f:
        count = sum(1 for _ in f)
    if size == "damaged":
        files.update(apts=None, apts_reason="not run: a damaged CAL.DAT has no notes to give it")
    elif count > CALCURSE_MAX_NOTES:
        files.update(apts=None, apts_reason=f"not run: loading {count:,} events takes it over a "
                     f"minute (its load grows with their square)")
    return files


if __name__ == "__main__":
    main()
