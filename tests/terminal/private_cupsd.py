"""A private CUPS scheduler for a terminal test (tests/cups/private_cupsd.sh): its own
directory, reached through its own socket, ended and removed with the object.

    with PrivateCupsd() as cupsd:
        env = cupsd.client_env()       # for daylo: CUPS_SERVER, HOME
        ...
        job = cupsd.job(1)             # the bytes the printer received
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import tmuxlib

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cups", "private_cupsd.sh")


class PrivateCupsd:
    def __init__(self, option=None):
        """`option`: None (the test queues, "daylo" the default), "--no-printers"."""
        self.dir = tempfile.mkdtemp(prefix="daylo-cups-")
        self.socket = os.path.join(self.dir, "cups.sock")
        self._log = open(os.path.join(self.dir, "private_cupsd.log"), "w")
        args = ["bash", SCRIPT, self.dir] + ([option] if option else [])
        self.process = subprocess.Popen(args, stdout=self._log, stderr=subprocess.STDOUT, env=tmuxlib.child_env())
        end = time.monotonic() + 10
        while not os.path.exists(self.socket):
            if self.process.poll() is not None or time.monotonic() > end:
                raise RuntimeError("the private scheduler did not start:\n" + self.log())
            time.sleep(0.01)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def log(self):
        out = ""
        for name in ("private_cupsd.log", "log/error_log"):
            try:
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    out += f.read()
            except OSError:
                pass
        return out

    def client_env(self):
        """What a program needs to print here and nowhere else."""
        return {"CUPS_SERVER": self.socket, "HOME": self.dir}

    def job(self, job_id, timeout=10.0):
        """The bytes the device received for job `job_id`, or None when it never came."""
        path = os.path.join(self.dir, "jobs", f"job-{job_id}")
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(path):
                with open(path, "rb") as f:
                    return f.read()
            time.sleep(0.02)
        return None

    def jobs_printed(self):
        return sorted(os.listdir(os.path.join(self.dir, "jobs")))

    def queued(self):
        """`lpstat -o`: the jobs not finished."""
        env = tmuxlib.child_env(self.client_env())
        return subprocess.run(["lpstat", "-o"], env=env, capture_output=True, text=True).stdout
