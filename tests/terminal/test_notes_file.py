"""The notes file in a real terminal: --notes FILE in place of CAL.DAT, a second
copy on the same notes, the leftovers of killed saves, a user who may not write
the program's directory, and a save at quit that fails."""

import os
import shutil
import signal
import subprocess
import time
import unittest

import tmuxlib
from daylo_session import DayloDir, cell_origin, click, main, needs_root, program_pid, start
from test_notepad import key, open_and_type

EE = b"\xee"
NOTES = b"35250*Dentist 3pm" + EE + b"35251@Fireworks" + EE
NOBODY = 65534


def as_nobody():
    """What runs the program as user nobody. faketime is loaded only into the
    program: loaded into setpriv, it would share its clock through memory that root
    made and nobody may not open."""
    lib = tmuxlib.faketime_env("2000-01-01 00:00:00")["LD_PRELOAD"]
    return ["env", "-u", "LD_PRELOAD", "setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
            "--clear-groups", "env", "-u", "FAKETIME_SHARED", f"LD_PRELOAD={lib}"]


class NotesFileTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir(NOTES)

    def tearDown(self):
        self.home.remove()

    def test_notes_option_reads_that_file_and_none_beside_the_program(self):
        os.unlink(self.home.caldat)
        other = os.path.join(self.home.path, "elsewhere")
        os.mkdir(other)
        notes = os.path.join(other, "my notes.dat")
        with open(notes, "wb") as f:
            f.write(NOTES)
        with start(self.home, "1996-07-03 12:00:00", args=["--notes", notes]) as t:
            t.wait_for_text("July  1996")
            x, y = cell_origin(5)          # 4 July 1996 is a Thursday: cell 5
            self.assertEqual(t.row(y + 1)[x:x + 7], "Dentist")
            # The named file is the one that is locked.
            with start(self.home, "1996-07-03 12:00:00", args=["--notes", notes]) as second:
                self.assertEqual(second.exit_status(), 1)
                self.assertIn(f"daylo: the notes in {notes} are in use by another copy of DAYLO",
                              "".join(second.text()))
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertFalse(os.path.exists(self.home.caldat))
        self.assertEqual(sorted(os.listdir(other)), ["my notes.dat"])
        with open(notes, "rb") as f:
            self.assertEqual(f.read(), NOTES)

    def test_another_writers_records_are_kept_at_quit(self):
        """Another program writes CAL.DAT while a note is typed; the note stored
        with OK and the other program's records are all in the file at once and
        after Quit, and a note that both changed keeps both texts."""
        follows = b"----- another program saved this note meanwhile; its text follows -----"
        day = key(2001, 3, 15)

        def append(path):
            with open(path, "ab") as f:
                f.write(b"35260*Theirs, appended" + EE)

        def rename_in(path):
            with open(path + ".new", "wb") as f:
                f.write(NOTES + day + b"*Theirs, for the same day" + EE)
            os.rename(path + ".new", path)

        cases = [
            ("a record appended", append,
             NOTES + b"35260*Theirs, appended" + EE + day + b"*Ours" + EE),
            ("a file renamed in with a note for the same day", rename_in,
             NOTES + day + b"*Ours\r\n" + follows + b"\r\nTheirs, for the same day" + EE),
        ]
        for what, write, saved in cases:
            with self.subTest(what):
                home = DayloDir(NOTES)
                try:
                    with start(home, "2001-03-15 12:00:00", mouse=False) as t:
                        t.wait_for_text("March  2001")
                        open_and_type(t, "Thursday March 15, 2001", b"Ours")
                        write(home.caldat)
                        t.send_keys("M-o")         # OK saves, over what the other one wrote
                        t.wait_for(lambda ls: "March 15, 2001" not in ls[2], what="the notepad closed")
                        self.assertEqual(home.read_caldat(), saved)
                        t.send_keys("Escape")
                        self.assertEqual(t.exit_status(), 0)
                    self.assertEqual(home.read_caldat(), saved)
                finally:
                    home.remove()

    def test_a_note_stored_with_ok_outlives_a_sigkill(self):
        # OK writes the note at once: another run reads it while this one still runs,
        # and a SIGKILL right after OK loses nothing, in CAL.DAT nor in the vdir.
        vdir = os.path.join(self.home.path, "calendar")
        os.mkdir(vdir, 0o700)
        env = {"NO_FAKE_STAT": "1"}
        with start(self.home, "2001-03-15 12:00:00", mouse=False, args=["--vdir", vdir], extra_env=env) as t:
            t.wait_for_text("March  2001")
            open_and_type(t, "Thursday March 15, 2001", b"Dentist at nine")
            t.send_keys("M-o")
            t.wait_for(lambda ls: "March 15, 2001" not in ls[2], what="the notepad closed")
            agenda = subprocess.run([self.home.program, "--agenda", "1"], stdin=subprocess.DEVNULL,
                                    capture_output=True, start_new_session=True, timeout=20,
                                    env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                                         **tmuxlib.faketime_env("2001-03-15 12:00:00")})
            self.assertEqual(agenda.stdout, b"2001-03-15 Thu  Dentist at nine\n")
            found = subprocess.run(["pgrep", "-f", "-x", f"{self.home.program} --vdir {vdir}"],
                                   capture_output=True, text=True).stdout.split()
            self.assertEqual(len(found), 1, found)
            pid = int(found[0])
            os.kill(pid, signal.SIGKILL)
            end = time.monotonic() + 5
            while time.monotonic() < end and os.path.exists(f"/proc/{pid}"):
                time.sleep(0.05)
        self.assertEqual(self.home.read_caldat(), NOTES + key(2001, 3, 15) + b"*Dentist at nine" + EE)
        items = {}
        for name in os.listdir(vdir):
            self.assertFalse(name.endswith(".tmp"), name)  # no temporary file left
            if not name.endswith(".ics"):
                continue
            with open(os.path.join(vdir, name), "rb") as f:
                items[name] = f.read()
        ours = [b for b in items.values() if b"SUMMARY:Dentist at nine\r\n" in b]
        self.assertEqual(len(ours), 1, items)
        self.assertIn(b"DTSTART;VALUE=DATE:20010315\r\n", ours[0])
        self.assertEqual(len(items), 3, "the two notes of the file and the new one")

    @needs_root("to run as user nobody")
    def test_a_store_on_a_read_only_file_keeps_the_text_and_says_why(self):
        # As user nobody: CAL.DAT nobody's with mode 0444 in root's directory. OK
        # stores the note but cannot save it: the message, and the notepad keeps the
        # text (to be saved to a file, or stored again); the file is left as it was.
        os.chmod(self.home.path, 0o755)
        os.chown(self.home.caldat, NOBODY, NOBODY)
        os.chmod(self.home.caldat, 0o444)
        x, y = cell_origin(4)          # 3 July 1996
        with start(self.home, "1996-07-03 12:00:00", prefix=as_nobody()) as t:
            t.wait_for_text("July  1996")
            click(t, x + 3, y + 1)
            t.wait_for(lambda ls: " Wednesday July 3, 1996 " in ls[2], what="the notepad")
            t.send_bytes(b"Picnic")
            t.wait_for(lambda ls: ls[3][14:20] == "Picnic", what="the text typed")
            t.send_keys("M-o")
            lines = t.wait_for_text("Permission denied")
            self.assertIn(" Wednesday July 3, 1996 ", lines[2])  # over the notepad
            t.send_keys("Enter")
            t.wait_for(lambda ls: not any("Permission denied" in l for l in ls) and ls[3][14:20] == "Picnic"
                       and " Wednesday July 3, 1996 " in ls[2], what="the notepad with its text")
            self.assertEqual(self.home.read_caldat(), NOTES)
            # OK again: the same message, the text still there.
            t.send_keys("M-o")
            t.wait_for_text("Permission denied")
            t.send_keys("Enter")
            t.wait_for(lambda ls: not any("Permission denied" in l for l in ls) and ls[3][14:20] == "Picnic",
                       what="the notepad with its text again")
            t.send_keys("Escape")      # Cancel; the quit's save fails too, and says so
            t.wait_for(lambda ls: "July 3, 1996" not in ls[2], what="the notepad closed")
            t.send_keys("Escape")
            t.wait_for_text("Permission denied")
            t.send_keys("Enter")
            self.assertEqual(t.exit_status(), 1)  # the notes were not saved
            self.assertTrue(t.restored())
        self.assertEqual(self.home.read_caldat(), NOTES)
        self.assertEqual(os.stat(self.home.caldat).st_mode & 0o777, 0o444)

    def test_a_second_copy_ends_at_once_and_the_first_runs_on(self):
        link = os.path.join(self.home.path, "link.dat")
        os.symlink(self.home.caldat, link)
        with start(self.home, "1996-07-03 12:00:00") as first:
            first.wait_for_text("July  1996")
            for args in ([], ["--notes", link]):
                with self.subTest(args=args):
                    with start(self.home, "1996-07-03 12:00:00", args=args) as second:
                        self.assertEqual(second.exit_status(), 1)
                        lines = second.text()
                        self.assertIn(f"daylo: the notes in {link if args else self.home.caldat} are in use "
                                      "by another copy of DAYLO", "".join(lines))
                        self.assertFalse(any("July  1996" in l for l in lines))
                        self.assertTrue(second.restored())
            first.send_keys("PageDown")
            first.wait_for_text("August  1996")
            first.send_keys("Escape")
            self.assertEqual(first.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), NOTES)  # whole

    def test_leftovers_of_killed_saves_are_removed_at_start(self):
        leftovers = [".CAL.DAT.4242.17.tmp", ".CAL.DAT.1.999999999.tmp"]
        kept = [".CAL.DAT.tmp", "CAL.DAT.4242.17.tmp", ".CAL.DAT.4242.17.tmp.old"]
        for name in leftovers + kept:
            with open(os.path.join(self.home.path, name), "wb") as f:
                f.write(NOTES[:20])
        with start(self.home, "1996-07-03 12:00:00") as t:
            t.wait_for_text("July  1996")
            self.assertEqual(sorted(os.listdir(self.home.path)), sorted(["CAL.DAT", "daylo"] + kept))
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), NOTES)

    @needs_root("to run as user nobody")
    def test_a_read_only_file_in_a_directory_the_user_may_not_write(self):
        # As user nobody: the directory is root's, CAL.DAT nobody's with mode 0444.
        os.chmod(self.home.path, 0o755)
        os.chown(self.home.caldat, NOBODY, NOBODY)
        os.chmod(self.home.caldat, 0o444)
        with start(self.home, "1996-07-03 12:00:00", prefix=as_nobody()) as t:
            t.wait_for_text("July  1996")
            x, y = cell_origin(5)
            self.assertEqual(t.row(y + 1)[x:x + 7], "Dentist")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())
        self.assertEqual(self.home.read_caldat(), NOTES)
        self.assertEqual(os.stat(self.home.caldat).st_mode & 0o777, 0o444)


    @needs_root("to run as user nobody")
    def test_as_nobody_in_a_directory_only_root_may_write(self):
        # The program's directory is root's; the notes are nobody's: a plain file, one
        # with a second hard link, and a symbolic link into another such directory.
        def plain(home):
            os.chown(home.caldat, NOBODY, NOBODY)
            return home.caldat

        def hard_link(home):
            os.chown(home.caldat, NOBODY, NOBODY)
            os.link(home.caldat, os.path.join(home.path, "backup.dat"))
            return home.caldat

        def symbolic_link(home):
            data = os.path.join(home.path, "data")
            os.mkdir(data, 0o755)
            os.rename(home.caldat, os.path.join(data, "notes.dat"))
            os.chown(os.path.join(data, "notes.dat"), NOBODY, NOBODY)
            os.symlink("data/notes.dat", home.caldat)
            return os.path.join(data, "notes.dat")

        for layout in (plain, hard_link, symbolic_link):
            with self.subTest(layout.__name__):
                home = DayloDir(NOTES)
                try:
                    os.chmod(home.path, 0o755)
                    target = layout(home)
                    before = os.stat(target)
                    names = sorted(os.listdir(home.path))
                    with start(home, "1996-07-03 12:00:00", prefix=as_nobody()) as t:
                        t.wait_for_text("July  1996")
                        x, y = cell_origin(5)
                        self.assertEqual(t.row(y + 1)[x:x + 7], "Dentist")
                        # The lock holds in a directory this user may not write.
                        with start(home, "1996-07-03 12:00:00", prefix=as_nobody()) as second:
                            self.assertEqual(second.exit_status(), 1)
                            self.assertIn("are in use by another copy of DAYLO", "".join(second.text()))
                        os.kill(program_pid(home), signal.SIGTERM)
                        self.assertEqual(t.exit_status(), 0)
                        self.assertTrue(t.restored())
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), NOTES)
                    after = os.stat(target)
                    self.assertEqual((after.st_ino, after.st_nlink, after.st_uid, after.st_mtime_ns),
                                     (before.st_ino, before.st_nlink, NOBODY, before.st_mtime_ns))
                    self.assertEqual(sorted(os.listdir(home.path)), names)
                finally:
                    home.remove()
    def test_a_failed_save_at_quit_is_a_centred_message_box_and_ok_ends(self):
        # The notes cannot be saved: a note typed and OK gives the system's text and
        # the notepad keeps it; after Cancel the quit's save tries again and fails:
        # the text in a message box in the middle of the screen, its OK button under
        # it; OK ends the program with status 1 (the notes were not saved), and what
        # was on disk is left as it was.
        def read_only_to_nobody(home):
            os.chmod(home.path, 0o755)
            os.chmod(home.caldat, 0o644)      # root's: nobody may read, not write
            return as_nobody(), lambda: None

        def directory_in_its_place(home):
            def replace():
                os.unlink(home.caldat)
                os.mkdir(home.caldat)
            return (), replace

        def directory_removed(home):
            return (), lambda: shutil.rmtree(home.path)

        cases = [
            (read_only_to_nobody, "Permission denied", NOTES),
            (directory_in_its_place, "Path/File access error", None),
            (directory_removed, "Path not found", None),
        ]
        for layout, text, left_as in cases:
            with self.subTest(layout.__name__):
                if layout is read_only_to_nobody and os.geteuid() != 0:
                    self.skipTest("needs root to run as user nobody")
                home = DayloDir(NOTES)
                try:
                    prefix, spoil = layout(home)
                    names = sorted(os.listdir(home.path))
                    x, y = cell_origin(4)          # 3 July 1996
                    with start(home, "1996-07-03 12:00:00", prefix=prefix) as t:
                        t.wait_for_text("July  1996")
                        spoil()
                        click(t, x + 3, y + 1)
                        t.wait_for(lambda ls: " Wednesday July 3, 1996 " in ls[2], what="the notepad")
                        t.send_bytes(b"Picnic")
                        t.wait_for(lambda ls: ls[3][14:20] == "Picnic", what="the text typed")
                        t.send_keys("M-o")
                        t.wait_for_text(text)
                        t.send_keys("Enter")
                        t.wait_for(lambda ls: not any(text in l for l in ls) and " Wednesday July 3, 1996 " in ls[2]
                                   and ls[3][14:20] == "Picnic", what="the notepad with its text")
                        t.send_keys("Escape")      # Cancel
                        t.wait_for(lambda ls: "July 3, 1996" not in ls[2], what="the notepad closed")
                        t.send_keys("Escape")
                        lines = t.wait_for_text(text)
                        row = next(i for i, l in enumerate(lines) if text in l)
                        # A box of seven rows from row 9: the text on its third, OK on
                        # its fifth, both in the middle of it and of the screen.
                        self.assertEqual(row, 11, "\n".join(lines))
                        self.assertEqual(sum(l.count(text) for l in lines), 1)
                        self.assertEqual(lines[row].index(text), (80 - len(text)) // 2)
                        left = lines[9].index("\u250c")
                        right = lines[9].index("\u2510", left)
                        self.assertEqual(lines[15][left], "\u2514")
                        self.assertLessEqual(abs((left + right) - (80 - 1)), 1)
                        ok = lines[row + 2]
                        self.assertEqual(ok[left + 1:right].strip(), "\u25ba  OK  \u25c4")
                        self.assertLessEqual(abs(2 * ok.index("OK") + 1 - (left + right)), 1)
                        # The month view is still under the box until it is answered.
                        self.assertIn("July  1996", lines[0])
                        t.send_keys("Enter")
                        self.assertEqual(t.exit_status(), 1)
                        self.assertTrue(t.restored())
                    if left_as is not None:
                        self.assertEqual(home.read_caldat(), left_as)
                        self.assertEqual(sorted(os.listdir(home.path)), names)
                    elif os.path.exists(home.path):
                        self.assertTrue(os.path.isdir(home.caldat))
                        self.assertEqual(os.listdir(home.caldat), [])
                        self.assertEqual(sorted(os.listdir(home.path)), names)
                    else:
                        self.assertFalse(os.path.exists(home.path))
                finally:
                    home.remove()


if __name__ == "__main__":
    main()
