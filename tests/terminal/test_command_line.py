"""The command line and what stops the start: usage and exit statuses without a
terminal, and every refusal said on standard error before a byte reaches the
terminal (the program runs on a pseudo-terminal whose output is read back)."""

import fcntl
import os
import resource
import select
import struct
import subprocess
import termios
import threading
import time
import unittest

from daylo_session import DayloDir, main, needs_root, start

EE = b"\xee"
NOTES = b"35250*Dentist 3pm" + EE + b"tail"


def run_plain(program, args, env=None):
    """Runs without any terminal: standard input from /dev/null, a session of its own."""
    return subprocess.run([program] + args, stdin=subprocess.DEVNULL, capture_output=True,
                          start_new_session=True, env=env if env is not None else {}, timeout=10)


def run_in_pty(program, args, env, limit_files=None, timeout=10, modes=None, stdin=None,
               stdout=None):
    """Runs with a new pseudo-terminal as its controlling terminal and standard
    input and output (unless `stdin` or `stdout` is given), standard error to a
    pipe. Returns (status, what reached the terminal, standard error). When `modes`
    is a list, the terminal's modes before the run and after it are appended to it."""
    master, slave = os.openpty()
    name = os.ttyname(slave)
    kept = None
    if modes is not None:
        kept = os.dup(slave)
        modes.append(termios.tcgetattr(kept))

    def child_setup():
        os.setsid()
        os.close(os.open(name, os.O_RDWR))  # the session's controlling terminal
        if limit_files:
            resource.setrlimit(resource.RLIMIT_NOFILE, (limit_files, limit_files))

    p = subprocess.Popen([program] + args, stdin=slave if stdin is None else stdin,
                         stdout=slave if stdout is None else stdout, stderr=subprocess.PIPE,
                         env=env, preexec_fn=child_setup)
    os.close(slave)
    shown = b""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:  # every copy of the terminal's other side is closed
                break
            if not data:
                break
            shown += data
        elif p.poll() is not None:
            break
    else:
        p.kill()
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    status = p.wait(timeout)
    if kept is not None:
        modes.append(termios.tcgetattr(kept))
        os.close(kept)
    os.close(master)
    return status, shown, err


def hold_as_a_copy_does(f):
    """The lock a running copy holds on its notes (and its vdir's state file): a
    write lock of the whole open file, of the open file description itself."""
    fcntl.fcntl(f.fileno(), fcntl.F_OFD_SETLK, struct.pack("hh4xqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))

class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(NOTES)

    def tearDown(self):
        self.home.remove()

    def test_usage_and_exit_statuses(self):
        usage = run_plain(self.home.program, ["--help"]).stdout.decode()
        self.assertTrue(usage.startswith("Usage: daylo [--keyboard] [--notes FILE] [--vdir DIR] [--holidays WHICH]\n"),
                        usage)
        for option in ("--keyboard", "--notes FILE", "--vdir DIR", "--holidays WHICH", "--week-starts monday|sunday",
                       "--help", "--version"):
            self.assertIn(option, usage)
        cases = [
            (["--help"], 0, usage, ""),
            (["--keyboard", "--help"], 0, usage, ""),
            (["--version"], 0, "DAYLO 0.1\n", ""),
            (["--bogus"], 2, "", "daylo: unknown option '--bogus'\n" + usage),
            (["-x"], 2, "", "daylo: unknown option '-x'\n" + usage),
            (["--notes"], 2, "", "daylo: option '--notes' needs a file name\n" + usage),
            (["--vdir"], 2, "", "daylo: option '--vdir' needs a directory name\n" + usage),
            (["--version=2"], 2, "", "daylo: option '--version' takes no value\n" + usage),
            (["notes.dat"], 2, "", "daylo: unexpected argument 'notes.dat'\n" + usage),
            (["--keyboard", "--", "--help"], 2, "", "daylo: unexpected argument '--help'\n" + usage),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = run_plain(self.home.program, args)
                self.assertEqual((r.returncode, r.stdout.decode(), r.stderr.decode()), (status, out, err))
        # Nothing was read or made: the notes are as they were, no lock file exists.
        self.assertEqual(sorted(os.listdir(self.home.path)), ["CAL.DAT", "daylo"])
        self.assertEqual(self.home.read_caldat(), NOTES)

    def test_help_and_version_say_when_their_output_cannot_be_written(self):
        def closed_output():
            os.setsid()
            os.close(1)

        for args in (["--help"], ["--version"]):
            cases = [
                ("a full disk", {"stdout": open("/dev/full", "wb")}, "Disk full"),
                ("a closed standard output", {"stdout": None, "preexec_fn": closed_output},
                 "Bad file name or number"),
            ]
            for name, how, text in cases:
                with self.subTest(args=args, output=name):
                    out = how.get("stdout")
                    try:
                        r = subprocess.run([self.home.program] + args, stdin=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE, env={}, timeout=10, **how)
                    finally:
                        if out is not None:
                            out.close()
                    self.assertEqual((r.returncode, r.stderr.decode()),
                                     (1, f"daylo: standard output could not be written: {text}\n"))

    def test_what_stops_the_start_is_said_before_the_terminal_is_touched(self):
        base = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "tmux-256color"}
        without_term = {k: v for k, v in base.items() if k != "TERM"}
        cases = [
            ("TERM unset", without_term, None, "daylo: TERM is not set\n"),
            ("TERM empty", dict(base, TERM=""), None, "daylo: TERM is not set\n"),
            ("unknown", dict(base, TERM="xyz"), None, "daylo: unknown terminal type 'xyz'\n"),
            ("control bytes", dict(base, TERM="x\x1b[2Jy"), None, "daylo: unknown terminal type 'x?[2Jy'\n"),
            ("no cursor addressing", dict(base, TERM="dumb"), None,
             "daylo: the terminal 'dumb' cannot place the cursor\n"),
            # Descriptors for the notes' lock, none left for the terminal.
            ("out of descriptors", base, 4, "daylo: Too many files\n"),
        ]
        for name, env, limit, err in cases:
            with self.subTest(name):
                modes = []
                status, shown, got = run_in_pty(self.home.program, [], env, limit_files=limit,
                                                modes=modes)
                self.assertEqual((status, got), (1, err))
                self.assertEqual(shown, b"", "bytes reached the terminal")
                self.assertEqual(modes[1], modes[0], "the terminal's modes were changed")
        self.assertEqual(self.home.read_caldat(), NOTES)
        self.assertEqual(sorted(os.listdir(self.home.path)), ["CAL.DAT", "daylo"])

    def test_input_or_output_that_is_not_the_terminal(self):
        env = {"LANG": "C.UTF-8", "TERM": "tmux-256color"}
        cases = [
            ("standard input from /dev/null", {"stdin": subprocess.DEVNULL},
             "daylo: standard input is not a terminal\n"),
            ("standard output to a pipe", {"stdout": subprocess.PIPE},
             "daylo: standard output is not a terminal\n"),
        ]
        for name, redirect, err in cases:
            with self.subTest(name):
                status, shown, got = run_in_pty(self.home.program, [], env, **redirect)
                self.assertEqual((status, got), (1, err))
                self.assertEqual(shown, b"", "bytes reached the terminal")
        self.assertEqual(self.home.read_caldat(), NOTES)

    def test_no_terminal_at_all(self):
        r = run_plain(self.home.program, [], env={"TERM": "xterm"})
        self.assertEqual((r.returncode, r.stderr.decode()),
                         (1, "daylo: Device unavailable: DAYLO runs in a terminal.\n"))

    def test_notes_in_use_or_far_too_big_are_refused_before_the_screen(self):
        env = {"LANG": "C.UTF-8", "TERM": "tmux-256color"}
        with open(self.home.caldat, "r+b") as held:
            hold_as_a_copy_does(held)
            status, shown, err = run_in_pty(self.home.program, [], env)
        self.assertEqual((status, err), (1, f"daylo: the notes in {self.home.caldat} are in use by another copy of DAYLO\n"))
        self.assertEqual(shown, b"")
        self.assertEqual(self.home.read_caldat(), NOTES)

        big = (256 << 20) + 1
        os.truncate(self.home.caldat, big)  # sparse: costs no disk
        before = os.stat(self.home.caldat)
        status, shown, err = run_in_pty(self.home.program, [], env)
        self.assertEqual((status, err), (1, f"daylo: {self.home.caldat} is too large to be a notes file "
                                            f"({big} bytes, at most 256 MiB); it is left as it is\n"))
        self.assertEqual(shown, b"")
        after = os.stat(self.home.caldat)
        self.assertEqual((after.st_size, after.st_mtime_ns, after.st_blocks),
                         (before.st_size, before.st_mtime_ns, before.st_blocks))

    def test_notes_that_are_no_regular_file_are_refused_before_the_screen(self):
        env = {"LANG": "C.UTF-8", "TERM": "tmux-256color"}
        d = os.path.join(self.home.path, "dir")
        os.mkdir(d)
        fifo = os.path.join(self.home.path, "pipe")
        os.mkfifo(fifo)
        # A writer waiting on the FIFO: it would be let through if daylo opened it.
        writer_opened = threading.Event()

        def wait_for_a_reader():
            fd = os.open(fifo, os.O_WRONLY)
            writer_opened.set()
            os.close(fd)

        writer = threading.Thread(target=wait_for_a_reader, daemon=True)
        writer.start()
        cases = [
            (d, "is a directory"),
            ("/dev/null", "is not a regular file"),
            ("/dev/zero", "is not a regular file"),
            (fifo, "is not a regular file"),
            (os.path.join(self.home.path, "missing", "notes.dat"), "cannot be made: Path not found"),
        ]
        for path, why in cases:
            with self.subTest(path):
                status, shown, err = run_in_pty(self.home.program, ["--notes", path], env)
                self.assertEqual((status, err), (1, f"daylo: the notes file {path} {why}\n"))
                self.assertEqual(shown, b"", "bytes reached the terminal")
        self.assertFalse(writer_opened.is_set(), "the FIFO was opened for reading")
        os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))  # lets the writer go
        writer.join(5)
        self.assertEqual(sorted(os.listdir(self.home.path)), ["CAL.DAT", "daylo", "dir", "pipe"])

    @needs_root("to run as user nobody")
    def test_a_new_notes_file_where_none_can_be_made_is_refused_before_the_screen(self):
        # As user nobody: a new file in root's directory could never be saved.
        os.chmod(self.home.path, 0o755)
        path = os.path.join(self.home.path, "new.dat")
        env = {"LANG": "C.UTF-8", "TERM": "tmux-256color"}
        status, shown, err = run_in_pty("setpriv", ["--reuid=65534", "--regid=65534", "--clear-groups",
                                                    self.home.program, "--notes", path], env)
        self.assertEqual((status, err), (1, f"daylo: the notes file {path} cannot be made: Permission denied\n"))
        self.assertEqual(shown, b"")
        self.assertFalse(os.path.exists(path))

    def test_two_copies_on_two_new_files_of_one_directory_both_run(self):
        env = {"LANG": "C.UTF-8", "TERM": "tmux-256color"}
        first, second = (os.path.join(self.home.path, name) for name in ("first.dat", "second.dat"))
        with start(self.home, args=["--notes", first]) as a, start(self.home, args=["--notes", second]) as b:
            a.wait_for_text("February  2000")
            b.wait_for_text("February  2000")
            # The same new file is still refused, named as it is or through a link.
            os.symlink(first, os.path.join(self.home.path, "link.dat"))
            for name in (first, os.path.join(self.home.path, "link.dat")):
                status, shown, err = run_in_pty(self.home.program, ["--notes", name], env)
                self.assertEqual((status, err), (1, f"daylo: the notes in {name} are in use by another copy of DAYLO\n"))
                self.assertEqual(shown, b"")
            for t in (a, b):
                t.send_keys("Escape")
                self.assertEqual(t.exit_status(), 0)
        self.assertFalse(os.path.exists(first) or os.path.exists(second), "a run that changed nothing wrote")

    def test_a_vdir_that_cannot_serve_is_refused_before_the_screen(self):
        env = {"LANG": "C.UTF-8", "TERM": "tmux-256color"}
        vdir = os.path.join(self.home.path, "calendar")
        os.makedirs(vdir)
        not_a_dir = os.path.join(self.home.path, "file")
        with open(not_a_dir, "w") as f:
            f.write("x")
        cases = [
            ("--vdir naming a file", ["--vdir", not_a_dir], {}, f"daylo: the vdir {not_a_dir} is not a directory\n"),
            ("DAYLO_VDIR naming a file", [], {"DAYLO_VDIR": not_a_dir},
             f"daylo: the vdir {not_a_dir} is not a directory\n"),
            ("a path through a file", ["--vdir", not_a_dir + "/cal"], {},
             f"daylo: the vdir {not_a_dir}/cal cannot be created: Path not found\n"),
        ]
        for name, args, extra, err in cases:
            with self.subTest(name):
                status, shown, got = run_in_pty(self.home.program, args, dict(env, **extra))
                self.assertEqual((status, got), (1, err))
                self.assertEqual(shown, b"", "bytes reached the terminal")
        with open(os.path.join(vdir, ".daylo-state"), "w") as held:
            hold_as_a_copy_does(held)
            status, shown, err = run_in_pty(self.home.program, ["--vdir", vdir], env)
        self.assertEqual((status, err), (1, f"daylo: the vdir {vdir} is in use by another copy of DAYLO\n"))
        self.assertEqual(shown, b"")
        self.assertEqual(self.home.read_caldat(), NOTES)


if __name__ == "__main__":
    main()
