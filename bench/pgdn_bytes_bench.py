#!/usr/bin/env python3
"""Bytes written to the terminal for one PgDn against a full paint of the screen.

Runs daylo in a pseudo-terminal of 80x25, reads what it writes until the
output is quiet, then presses PgDn a few times and counts the bytes of each.
The first paint after start-up is the full repaint it is measured against.
usage: pgdn_bytes_bench.py PATH_TO_DAYLO
"""
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import fcntl
import termios


def read_quiet(fd, quiet=0.3, limit=10.0):
    data = b""
    end = time.time() + limit
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], quiet)
        if not r:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def main():
    daylo = sys.argv[1]
    home = tempfile.mkdtemp(prefix="daylo-bench-")
    prog = os.path.join(home, "daylo")
    shutil.copy(daylo, prog)
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execve(prog, [prog], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.kill(pid, 28)  # SIGWINCH, in case the size came late
    full = read_quiet(fd, quiet=0.5)
    sizes = []
    for _ in range(6):
        os.write(fd, b"\x1b[6~")
        sizes.append(len(read_quiet(fd)))
    os.write(fd, b"\x1b")
    read_quiet(fd)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    shutil.rmtree(home, ignore_errors=True)
    worst = max(sizes)
    print(f"full paint at start-up: {len(full)} bytes")
    print(f"PgDn: {sizes} bytes (worst {worst}, {100.0 * worst / max(1, len(full)):.1f}% of a full paint)")


if __name__ == "__main__":
    main()
