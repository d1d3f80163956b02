"""The month view's "&Print" and "&Shell", and the notepad's "&Print", in a real
terminal. Print goes to a private CUPS scheduler with a raw default queue whose
backend copies each job to a file; with no scheduler or no destination the message
comes once and nothing hangs. Shell hands the terminal to /bin/sh and the month
view comes back as it was."""

import os
import signal
import subprocess
import time
import unittest

from daylo_session import DayloDir, main, program_pid, start
from private_cupsd import PrivateCupsd
from test_notepad import key, open_and_type

NOT_RESPONDING = "The printer is not responding.  Is it connected and turned on?"
NOTHING_REACHES = "Nothing could reach a printer: `daylo --month` writes the month as text."
CAPTIONS = ["Next", "Back", "Year", "Print", "Shell", "Help", "Quit"]
GRID_WIDTH = 72  # the columns left of the buttons


def buttons_shown(lines, captions=CAPTIONS):
    return all(any(c in l[GRID_WIDTH:] for l in lines) for c in captions)


# The ways of having no printer: the private scheduler's option, None for none.
NO_PRINTER = [("no scheduler", None), ("no destination", "--no-printers")]


def no_printer_env(cupsd, option, home):
    """What daylo needs to print to `cupsd`, stopped first when there is to be no
    scheduler: then its socket goes with it and nobody listens."""
    env = cupsd.client_env()
    if option is None:
        cupsd.stop()
        env["CUPS_SERVER"] = home.path + "/nobody-listens.sock"
    return env


class PrintTest(unittest.TestCase):
    def setUp(self):
        self.home = DayloDir()

    def tearDown(self):
        self.home.remove()

    def test_print_puts_the_month_view_without_its_buttons_on_the_printer(self):
        with PrivateCupsd() as cupsd, start(self.home, "2000-02-29 12:00:00",
                                            extra_env=cupsd.client_env()) as t:
            month = t.wait_for_text("February  2000")
            t.send_keys("M-p")
            job = cupsd.job(1)
            self.assertIsNotNone(job, "no job was printed:\n" + cupsd.log())
            text = job.decode("utf-8")
            # The window's image row by row, as the screen showed it, trailing blanks
            # left out, and the page ejected.
            want = "".join(l[:GRID_WIDTH].rstrip() + "\r\n" for l in month) + "\f"
            self.assertEqual(text, want)
            self.assertIn("February  2000", text)
            self.assertIn("Sun      Mon", text)
            for caption in CAPTIONS:
                self.assertNotIn(caption, text)
            self.assertEqual(cupsd.queued(), "")
            # The buttons are back and nothing else came.
            lines = t.wait_for(buttons_shown, what="the seven buttons")
            time.sleep(0.3)
            self.assertFalse(any("printer" in l for l in t.text()))
            self.assertEqual([l[:GRID_WIDTH] for l in t.text()], [l[:GRID_WIDTH] for l in month])
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)

    def test_no_printer_gives_the_message_once_with_every_button_shown(self):
        for what, option in NO_PRINTER:
            with self.subTest(what):
                with PrivateCupsd(option) as cupsd:
                    env = no_printer_env(cupsd, option, self.home)
                    with start(self.home, "2000-02-29 12:00:00", extra_env=env) as t:
                        t.wait_for_text("February  2000")
                        began = time.monotonic()
                        t.send_keys("M-p")
                        lines = t.wait_for_text(NOT_RESPONDING, timeout=5)
                        self.assertLess(time.monotonic() - began, 4, "printing hung")
                        self.assertEqual(sum(l.count(NOT_RESPONDING) for l in lines), 1)
                        # With no scheduler at all the box says what prints the month
                        # instead (the line wrapped in the box); a scheduler without a
                        # printer does not. Under the box the buttons it leaves show.
                        words = " ".join(" ".join(l.split("\u2502")[2:3] or [""]) for l in lines).split()
                        self.assertEqual(NOTHING_REACHES in " ".join(words), option is None, "\n".join(lines))
                        uncovered = ["Next", "Back", "Help", "Quit"] if option is None else \
                            ["Next", "Back", "Shell", "Help", "Quit"]
                        self.assertTrue(buttons_shown(lines, uncovered), "\n".join(lines))
                        t.send_keys("Enter")
                        lines = t.wait_for(lambda ls: not any(NOT_RESPONDING in l for l in ls),
                                           what="the message closed")
                        time.sleep(0.3)  # a second message would be there by now
                        lines = t.text()
                        self.assertFalse(any(NOT_RESPONDING in l for l in lines))
                        self.assertTrue(buttons_shown(lines))
                        t.send_keys("Escape")
                        self.assertEqual(t.exit_status(), 0)


class NotepadPrintTest(unittest.TestCase):
    """29 February 2000, today, opened with Enter in keyboard mode."""

    CAPTION = "Tuesday February 29, 2000"
    KEY = b"36585"  # its day key

    def setUp(self):
        self.home = DayloDir()

    def tearDown(self):
        self.home.remove()

    def open_and_type(self, t, text):
        t.wait_for_text("February  2000")
        open_and_type(t, self.CAPTION, text)
        return t.text()

    def test_print_sends_the_long_date_two_empty_lines_the_text_and_a_form_feed(self):
        with PrivateCupsd() as cupsd, start(self.home, "2000-02-29 12:00:00", mouse=False,
                                            extra_env=cupsd.client_env()) as t:
            notepad = self.open_and_type(t, b"Buy milk\rand  bread")
            t.send_keys("M-p")  # the notepad's "&Print"
            job = cupsd.job(1)
            self.assertIsNotNone(job, "no job was printed:\n" + cupsd.log())
            self.assertEqual(job, self.CAPTION.encode() + b"\r\n\r\n\r\nBuy milk\r\nand  bread\r\n\f")
            self.assertEqual(cupsd.queued(), "")
            # One job only, and the notepad is as it was, no message over it (Alt+P
            # left the focus on "&Print").
            time.sleep(0.3)
            self.assertEqual(cupsd.jobs_printed(), ["job-1"])
            self.assertEqual(t.text()[:22], notepad[:22])
            t.send_keys("M-o")
            t.wait_for(lambda ls: self.CAPTION not in ls[2], what="the notepad closed")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
        self.assertEqual(self.home.read_caldat(), self.KEY + b"*Buy milk\r\nand  bread\xee")

    def test_no_printer_gives_the_message_once_and_the_notepad_goes_on(self):
        for what, option in NO_PRINTER:
            with self.subTest(what):
                home = DayloDir()
                try:
                    with PrivateCupsd(option) as cupsd:
                        env = no_printer_env(cupsd, option, home)
                        with start(home, "2000-02-29 12:00:00", mouse=False, extra_env=env) as t:
                            notepad = self.open_and_type(t, b"Call Bob\rat ten")
                            began = time.monotonic()
                            t.send_keys("M-p")
                            lines = t.wait_for_text(NOT_RESPONDING, timeout=5)
                            self.assertLess(time.monotonic() - began, 4, "printing hung")
                            self.assertEqual(sum(l.count(NOT_RESPONDING) for l in lines), 1)
                            self.assertIn(self.CAPTION, lines[2])  # over the notepad
                            t.send_keys("Enter")
                            t.wait_for(lambda ls: ls[:22] == notepad[:22], what="the notepad as it was")
                            time.sleep(0.3)  # a second message would be there by now
                            self.assertFalse(any(NOT_RESPONDING in l for l in t.text()))
                            # The focus went to "&Print"; Tab goes on to the text, and
                            # typing and OK go on.
                            t.send_keys("Tab", "C-End")
                            t.send_bytes(b"!")
                            t.wait_for(lambda ls: ls[4][14:21] == "at ten!", what="typing goes on")
                            t.send_keys("M-o")
                            t.wait_for(lambda ls: self.CAPTION not in ls[2], what="the notepad closed")
                            t.send_keys("Escape")
                            self.assertEqual(t.exit_status(), 0)
                    self.assertEqual(home.read_caldat(), self.KEY + b"*Call Bob\r\nat ten!\xee")
                finally:
                    home.remove()


class ShellTest(unittest.TestCase):
    PROMPT = "daylo-shell$ "

    def setUp(self):
        self.home = DayloDir()

    def tearDown(self):
        self.home.remove()

    def shell_and_back(self, t, commands=()):
        """Alt+S, the prompt, `commands` each waited for, exit; the screen after."""
        t.send_keys("M-s")
        t.wait_for(lambda ls: any(l.startswith(self.PROMPT) for l in ls), what="the shell's prompt")
        for command, answer in commands:
            t.send_keys("-l", command)
            t.send_keys("Enter")
            t.wait_for_text(answer)
        t.send_keys("-l", "exit")
        t.send_keys("Enter")
        return t.wait_for_text("February  2000")

    def test_shell_runs_commands_and_the_month_view_comes_back_exactly(self):
        env = {"SHELL": "/bin/sh", "PS1": self.PROMPT}
        with start(self.home, "2000-02-29 12:00:00", mouse=False, extra_env=env) as t:
            month = t.wait_for_text("February  2000")
            t.send_keys("Left")  # the keyboard selection on the 28th
            t.wait_for(lambda _: t.cells()[19][15].bg == 15, what="the selection on the 28th")
            before = t.cells()
            after = self.shell_and_back(t, [
                ("echo answer-$((6 * 7))", "answer-42"),
                # The shell has the terminal and nothing else of DAYLO's (its notes
                # lock); `ls` sees its three, its own directory and its pipe's end.
                ("echo fds=$(ls /proc/self/fd | tr '\\n' ' ')", "fds=0 1 2 3 "),
            ])
            time.sleep(0.2)
            first = t.cells()
            # Alt+S left the focus on the Shell button; the rest is as it was.
            # (A blank's foreground shows nowhere: it is not compared.)
            grid = lambda cells: [[(c.ch, c.fg if c.ch != " " else None, c.bg) for c in row[:GRID_WIDTH]]
                                  for row in cells]
            self.assertEqual(grid(first), grid(before))
            self.assertEqual([l[:GRID_WIDTH] for l in after], [l[:GRID_WIDTH] for l in month])
            # Ctrl+C is the shell's; the month view comes back exactly as the last time.
            t.send_keys("M-s")
            t.wait_for(lambda ls: any(l.startswith(self.PROMPT) for l in ls), what="the prompt")
            t.send_keys("C-c")
            t.send_keys("-l", "exit")
            t.send_keys("Enter")
            t.wait_for_text("February  2000")
            time.sleep(0.2)
            second = t.cells()
            self.assertEqual([[(c.ch, c.fg, c.bg) for c in row] for row in second],
                             [[(c.ch, c.fg, c.bg) for c in row] for row in first])
            # The calendar has its keyboard back.
            t.send_keys("PageDown")
            t.wait_for_text("March  2000")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())

    def test_keys_typed_while_the_shell_ran_and_not_read_by_it_are_dropped(self):
        """Keys the shell never read were meant for it, not for the calendar: with
        the focus on Shell an Enter would run the shell again, a PageDown would
        turn the month."""
        env = {"SHELL": "/bin/sh", "PS1": self.PROMPT}
        with start(self.home, "2000-02-29 12:00:00", mouse=False, extra_env=env) as t:
            month = t.wait_for_text("February  2000")
            t.send_keys("M-s")
            t.wait_for(lambda ls: any(l.startswith(self.PROMPT) for l in ls), what="the shell's prompt")
            t.send_keys("-l", "sleep 1; exit")
            t.send_keys("Enter")
            time.sleep(0.4)  # the shell has read its line and sleeps
            t.send_keys("PageDown")
            t.send_keys("Enter")
            t.send_keys("PageDown")
            t.wait_for_text("February  2000")
            time.sleep(0.8)
            lines = t.text()
            self.assertFalse(any(l.startswith(self.PROMPT) for l in lines), lines)
            self.assertEqual([l[:GRID_WIDTH] for l in lines], [l[:GRID_WIDTH] for l in month])
            # What is typed after that is the calendar's.
            t.send_keys("PageDown")
            t.wait_for_text("March  2000")
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())

    def test_a_stop_signal_while_the_shell_runs_ends_the_calendar_after_it(self):
        env = {"SHELL": "/bin/sh", "PS1": self.PROMPT}
        with start(self.home, "2000-02-29 12:00:00", extra_env=env) as t:
            t.wait_for_text("February  2000")
            t.send_keys("M-s")
            t.wait_for(lambda ls: any(l.startswith(self.PROMPT) for l in ls), what="the prompt")
            t.send_keys("-l", "kill -TERM $PPID; echo still-here")
            t.send_keys("Enter")
            t.wait_for_text("still-here")  # the shell keeps the terminal meanwhile
            t.send_keys("-l", "exit")
            t.send_keys("Enter")
            self.assertEqual(t.exit_status(), 0)
            self.assertTrue(t.restored())

    def test_a_stop_signal_while_the_shell_runs_saves_at_once(self):
        """SIGTERM or SIGHUP from outside, as at a shutdown: CAL.DAT holds the note
        within a second while the shell still runs; the calendar ends when the
        shell does. SIGINT and SIGQUIT are passed over while the shell runs."""
        env = {"SHELL": "/bin/sh", "PS1": self.PROMPT}
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                home = DayloDir()
                try:
                    with start(home, "2000-02-29 12:00:00", mouse=False, extra_env=env) as t:
                        t.wait_for_text("February  2000")
                        open_and_type(t, "Tuesday February 29, 2000", b"Leap day")
                        t.send_keys("M-o")
                        t.wait_for(lambda ls: "February 29, 2000" not in ls[2], what="the notepad closed")
                        t.send_keys("M-s")
                        t.wait_for(lambda ls: any(l.startswith(self.PROMPT) for l in ls), what="the prompt")
                        pid = program_pid(home)
                        shells = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True)
                        shell = int(shells.stdout.split()[0])
                        for passed_over in (signal.SIGINT, signal.SIGQUIT):
                            os.kill(pid, passed_over)
                        os.kill(pid, sig)
                        end = time.monotonic() + 1.0
                        while time.monotonic() < end and not os.path.exists(home.caldat):
                            time.sleep(0.02)
                        self.assertEqual(home.read_caldat(), key(2000, 2, 29) + b"*Leap day\xee")
                        os.kill(shell, 0)  # the shell still runs, and so does the calendar
                        os.kill(pid, 0)
                        t.send_keys("-l", "echo still-here")
                        t.send_keys("Enter")
                        t.wait_for_text("still-here")
                        t.send_keys("-l", "exit")
                        t.send_keys("Enter")
                        self.assertEqual(t.exit_status(), 0)
                        self.assertTrue(t.restored())
                    self.assertEqual(home.read_caldat(), key(2000, 2, 29) + b"*Leap day\xee")
                finally:
                    home.remove()

    def test_a_shell_that_cannot_start_is_a_message_and_the_month_view_stays(self):
        env = {"SHELL": self.home.path + "/no-such-shell"}
        with start(self.home, "2000-02-29 12:00:00", extra_env=env) as t:
            month = t.wait_for_text("February  2000")
            t.send_keys("M-s")
            lines = t.wait_for_text("File not found")
            self.assertEqual([l[:GRID_WIDTH] for l in lines][:2], [l[:GRID_WIDTH] for l in month][:2])
            t.send_keys("Enter")
            lines = t.wait_for(lambda ls: not any("File not found" in l for l in ls), what="the box closed")
            self.assertEqual([l[:GRID_WIDTH] for l in lines], [l[:GRID_WIDTH] for l in month])
            t.send_keys("Escape")
            self.assertEqual(t.exit_status(), 0)


if __name__ == "__main__":
    main()
