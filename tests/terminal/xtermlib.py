"""A real xterm on a private virtual X server (Xvfb) for the terminal tests, with
xterm's stock resources; keys are typed into it with xdotool as a keyboard would
(XTEST), so that xterm itself turns Alt into what it sends.

    with XServer() as x:
        with x.xterm(["tmux", ...]) as term:
            term.keys("alt+o", "Return")

XServer() raises unittest.SkipTest where a tool is missing or the server does not start.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

TOOLS = ("Xvfb", "xterm", "xdotool")


def wait_until(predicate, timeout=10.0, what="condition"):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def end(proc):
    """Ends a process that this library started, killing it where it does not end."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class XServer:
    def __init__(self):
        missing = [t for t in TOOLS if shutil.which(t) is None]
        if missing:
            raise unittest.SkipTest(f"no {', '.join(missing)} (scripts/deps.sh test installs them)")
        # Xvfb picks a free display itself and writes its number once it takes clients.
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp", "-noreset"],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(write)
        number = b""
        try:
            end = time.monotonic() + 10
            os.set_blocking(read, False)
            while not number.endswith(b"\n") and self.proc.poll() is None and time.monotonic() < end:
                try:
                    chunk = os.read(read, 16)
                except BlockingIOError:
                    time.sleep(0.02)
                    continue
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read)
        if not number.strip().isdigit():
            err = b""
            if self.proc.poll() is not None:
                err = self.proc.stderr.read()
            self.close()
            raise unittest.SkipTest("Xvfb did not start: " + err.decode(errors="replace").strip()[-300:])
        self.display = ":" + number.decode().strip()

    def env(self, extra=None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": os.environ.get("HOME", "/tmp")}
        env.update(extra or {})
        return env

    def xterm(self, command, width=80, height=25, env=None, log=None):
        return XTerm(self, command, width, height, env, log)

    def close(self):
        end(self.proc)
        self.proc.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class XTerm:
    """xterm running `command` (a list), with no resources but its own defaults: a
    private XENVIRONMENT and no resource database of the user's. With `log`, xterm
    writes everything the program sends it to that file (its -l option)."""

    def __init__(self, server, command, width, height, env, log):
        self.server = server
        self._dir = tempfile.mkdtemp(prefix="xtermlib-")
        resources = os.path.join(self._dir, "none")
        open(resources, "w").close()
        self.env = server.env({"XENVIRONMENT": resources, "XAPPLRESDIR": self._dir,
                               "XUSERFILESEARCHPATH": resources, **(env or {})})
        logging = ["-l", "-lf", log] if log else []
        self.proc = subprocess.Popen(["xterm", "-geometry", f"{width}x{height}"] + logging + ["-e"] + list(command),
                                     env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.window = wait_until(self._find_window, 10, "the xterm window")

    def _find_window(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"xterm ended ({self.proc.returncode})")
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                           env=self.env, capture_output=True, text=True)
        ids = r.stdout.split()
        return ids[0] if ids else None

    def keys(self, *keys):
        """xdotool key names (alt+o, Return, Escape), typed through XTEST into the
        focused xterm."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, check=True,
                       capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(keys), env=self.env, check=True,
                       capture_output=True)

    def close(self):
        end(self.proc)
        shutil.rmtree(self._dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
