"""`make deb`: the Debian package built twice from the same tree with the same
SOURCE_DATE_EPOCH gives the same bytes; its file list, control fields, manual page
and changelog; lintian finds no error. Unpacked with dpkg-deb -x, its program runs
in tmux as user nobody with a home of its own: a stored note lands in
~/.local/share/daylo/CAL.DAT, or in $XDG_DATA_HOME/daylo/CAL.DAT when that is set,
the directories made (0700) at the save and not at the start; nothing is ever
written beside the program."""

import gzip
import os
import shutil
import stat
import subprocess
import tempfile
import time
import types
import unittest

import tmuxlib
from daylo_session import main, needs_root, start
from test_notepad import open_and_type
from test_notes_file import NOBODY, as_nobody

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EPOCH = "1798156800"  # 2026-12-25 00:00:00 UTC
EE = b"\xee"

FILES = [
    "./usr/", "./usr/bin/", "./usr/bin/daylo", "./usr/share/", "./usr/share/doc/",
    "./usr/share/doc/daylo/", "./usr/share/doc/daylo/README.md", "./usr/share/doc/daylo/changelog.gz",
    "./usr/share/doc/daylo/copyright",
    "./usr/share/man/", "./usr/share/man/man1/", "./usr/share/man/man1/daylo.1.gz",
]


def make_deb(out_dir):
    """`make deb` into `out_dir`; the path of the one package it made."""
    env = tmuxlib.child_env({"SOURCE_DATE_EPOCH": EPOCH})
    r = subprocess.run(["make", "--no-print-directory", "-C", SOURCE, "deb", f"DEB_DIR={out_dir}", "JOBS=4"],
                       env=env, capture_output=True, text=True, timeout=1200)
    if r.returncode != 0:
        raise AssertionError(f"make deb failed ({r.returncode}):\n{r.stdout[-3000:]}\n{r.stderr[-3000:]}")
    debs = [n for n in os.listdir(out_dir) if n.endswith(".deb")]
    if len(debs) != 1:
        raise AssertionError(f"make deb made {debs}")
    return os.path.join(out_dir, debs[0])


def listing(tree):
    """Every path under `tree` with its size and time of change."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(tree):
        for name in dirnames + filenames:
            p = os.path.join(dirpath, name)
            st = os.lstat(p)
            out[os.path.relpath(p, tree)] = (st.st_size, st.st_mtime_ns)
    return out


class DebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="daylo-deb-")
        os.chmod(cls.tmp, 0o755)  # user nobody must reach the unpacked program
        cls.deb = make_deb(os.path.join(cls.tmp, "first"))
        cls.again = make_deb(os.path.join(cls.tmp, "second"))
        cls.version = subprocess.run(["dpkg-deb", "-f", cls.deb, "Version"], capture_output=True,
                                     text=True, check=True).stdout.strip()
        cls.root = os.path.join(cls.tmp, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.program = os.path.join(cls.root, "usr", "bin", "daylo")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def read_member(self, path):
        """A file of the package, as the unpacked tree has it."""
        with open(os.path.join(self.root, path), "rb") as f:
            return f.read()

    def test_the_package(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"daylo_{self.version}_{arch}.deb")
        with open(self.deb, "rb") as a, open(self.again, "rb") as b:
            self.assertEqual(a.read(), b.read(), "two builds with the same SOURCE_DATE_EPOCH differ")

        listed = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True, check=True).stdout
        rows = [l.split() for l in listed.splitlines()]
        self.assertEqual([r[-1] for r in rows], FILES)
        for r in rows:
            self.assertEqual(r[1], "root/root", r[-1])
            self.assertEqual(r[0], "drwxr-xr-x" if r[-1].endswith("/") else
                             "-rwxr-xr-x" if r[-1] == "./usr/bin/daylo" else "-rw-r--r--", r[-1])

        fields = subprocess.run(["dpkg-deb", "-f", self.deb], capture_output=True, text=True, check=True).stdout
        self.assertIn("Package: daylo\n", fields)
        self.assertIn(f"Architecture: {arch}\n", fields)
        depends = next(l for l in fields.splitlines() if l.startswith("Depends: "))
        for lib in ("libc6", "libtinfo6", "libstdc++6"):  # from the program, by dpkg-shlibdeps
            self.assertIn(lib, depends)
        self.assertNotIn("libcups", depends)  # opened only when printing
        self.assertNotIn("libncursesw", depends)  # the terminal is read through terminfo alone

        # One version everywhere: the program's, the package's, the page's, the changelog's.
        r = subprocess.run([self.program, "--version"], capture_output=True, text=True)
        self.assertEqual(r.stdout, f"DAYLO {self.version}\n")
        page = gzip.decompress(self.read_member("./usr/share/man/man1/daylo.1.gz")).decode()
        self.assertEqual(page.split("\n")[0], f'.TH DAYLO 1 "2026-12-25" "DAYLO {self.version}" "User Commands"')
        self.assertIn("This copy keeps them in\n.IR $XDG_DATA_HOME /daylo/CAL.DAT", page)
        changelog = gzip.decompress(self.read_member("./usr/share/doc/daylo/changelog.gz")).decode()
        self.assertTrue(changelog.startswith(f"daylo ({self.version}) "), changelog)
        self.assertIn("Fri, 25 Dec 2026 00:00:00 +0000", changelog)
        self.assertIn(b"Copyright: ", self.read_member("./usr/share/doc/daylo/copyright"))
        # The README the manual page points to (the vdir's configuration), as it is.
        with open(os.path.join(SOURCE, "README.md"), "rb") as f:
            self.assertEqual(self.read_member("./usr/share/doc/daylo/README.md"), f.read())

        # lintian leaves files of its own in TMPDIR (mldbm-elf-*): in the test's, removed with it.
        scratch = os.path.join(self.tmp, "lintian")
        os.mkdir(scratch)
        env = tmuxlib.child_env({"TMPDIR": scratch})
        r = subprocess.run(["lintian", "--fail-on", "error", self.deb], capture_output=True, text=True, timeout=600,
                           env=env)
        errors = [l for l in r.stdout.splitlines() if l.startswith("E:")]
        self.assertEqual((r.returncode, errors), (0, []), r.stdout + r.stderr)
        # Nor anything at the lower levels: the copyright file that says no licence is
        # chosen yet is machine-readable and complete as it is.
        r = subprocess.run(["lintian", "--pedantic", "--display-info", "--fail-on", "error,warning,info,pedantic",
                            self.deb], capture_output=True, text=True, timeout=600, env=env)
        tags = [l for l in r.stdout.splitlines() if l[:2] in ("E:", "W:", "I:", "P:", "X:", "O:")]
        self.assertEqual((r.returncode, tags), (0, []), r.stdout + r.stderr)

    @needs_root("to give a home to user nobody and run the program as that user")
    def test_notes_of_the_packaged_copy_live_in_the_users_data_directory(self):
        home = os.path.join(self.tmp, "home")
        os.mkdir(home)
        os.chown(home, NOBODY, NOBODY)
        shown = types.SimpleNamespace(program=self.program, path=home)
        beside = listing(self.root)
        cases = [
            ("XDG_DATA_HOME unset", None, os.path.join(home, ".local", "share"), "Packaged note"),
            ("XDG_DATA_HOME set", os.path.join(home, "xdg"), os.path.join(home, "xdg"), "Its own note"),
            ("XDG_DATA_HOME relative", "relative/dir", os.path.join(home, ".local", "share"), "A second note"),
        ]
        stored = {}
        for what, xdg, data, text in cases:
            with self.subTest(what):
                env = {"HOME": home}
                prefix = as_nobody()
                if xdg is None:
                    prefix = prefix + ["env", "-u", "XDG_DATA_HOME"]
                else:
                    env["XDG_DATA_HOME"] = xdg
                notes = os.path.join(data, "daylo", "CAL.DAT")
                r = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                    "env", "-i"] + [f"{k}={v}" for k, v in env.items()] + [self.program, "--help"],
                                   capture_output=True, text=True)
                self.assertIn(f"\n  {notes}\n", r.stdout)  # --help names the file
                made_before = os.path.exists(os.path.join(data, "daylo"))
                with start(shown, "2026-12-24 10:00:00", extra_env=env, args=["--keyboard"], prefix=prefix) as t:
                    t.wait_for_text("December  2026")
                    time.sleep(0.2)
                    if not made_before:  # nothing made at the start
                        self.assertFalse(os.path.exists(os.path.join(data, "daylo")))
                    open_and_type(t, "Thursday December 24, 2026", text.encode())
                    t.send_keys("M-o")
                    t.wait_for(lambda ls: all("Thursday December 24" not in l for l in ls), what="the notepad closed")
                    t.send_keys("Escape")
                    self.assertEqual(t.exit_status(), 0)
                with open(notes, "rb") as f:
                    got = f.read()
                # (the third run's note goes in front of the text the day already has)
                self.assertTrue(got.startswith(b"46380*" + text.encode()) and got.endswith(EE), got)
                stored[notes] = got
                for d in (os.path.join(data, "daylo"), data):
                    st = os.stat(d)
                    self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid), (0o700, NOBODY), d)
        self.assertEqual(len(stored), 2)  # a relative XDG_DATA_HOME counts as unset
        self.assertEqual(listing(self.root), beside)  # nothing beside the program, nothing anywhere

    @needs_root("to give a home to user nobody and run the program as that user")
    def test_the_packaged_copy_and_a_copy_given_its_file_are_one_copy(self):
        # While the file does not exist yet: the packaged copy's own place and --notes
        # with the same path (whole, or relative to the directory it starts in) are the
        # same notes, whichever starts first, before the directory is made and after.
        home = os.path.join(self.tmp, "home-one-copy")
        os.mkdir(home)
        os.chown(home, NOBODY, NOBODY)
        shown = types.SimpleNamespace(program=self.program, path=home)
        data = os.path.join(home, ".local", "share", "daylo")
        notes = os.path.join(data, "CAL.DAT")
        env = {"HOME": home}
        packaged = []
        named = ["--notes", notes]

        def second(args, cwd=home):
            r = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                "env", "-i", f"HOME={home}", self.program] + args,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, cwd=cwd, timeout=20)
            return r.returncode, r.stderr

        def in_use(path):
            return 1, f"daylo: the notes in {path} are in use by another copy of DAYLO\n"

        with start(shown, "2026-12-24 10:00:00", extra_env=env, prefix=as_nobody()) as t:
            t.wait_for_text("December  2026")
            self.assertEqual(second(packaged), in_use(notes))
            os.makedirs(data)  # made by another program meanwhile
            for d in (os.path.dirname(os.path.dirname(data)), os.path.dirname(data), data):
                os.chown(d, NOBODY, NOBODY)
            self.assertEqual(second(named), in_use(notes))
            self.assertEqual(second(["--notes", "CAL.DAT"], cwd=data), in_use(notes))  # named as a whole path
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        with start(shown, "2026-12-24 10:00:00", extra_env=env, args=named, prefix=as_nobody()) as t:
            t.wait_for_text("December  2026")
            self.assertEqual(second(packaged), in_use(notes))
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(os.listdir(data), [])  # runs that changed nothing wrote nothing


if __name__ == "__main__":
    main()
