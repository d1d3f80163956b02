"""Run in a terminal after the program under test: asks the terminal whether
metaSendsEscape (xterm's private mode 1036) is set (DECRQM) and writes the answer as
the first line of the file named on the command line, then appends the bytes of the
keys typed, until a "q" or ten seconds without a key. With --keys-only (where the
terminal may not answer, inside a multiplexer) the first line is empty."""

import os
import select
import sys
import termios
import tty

out = open(sys.argv[1] + ".new", "wb", buffering=0)
keys_only = sys.argv[2:] == ["--keys-only"]
fd = sys.stdin.fileno()
saved = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    reply = b""
    if not keys_only:
        os.write(sys.stdout.fileno(), b"\x1b[?1036$p")
    while not keys_only and not reply.endswith(b"$y") and select.select([fd], [], [], 5)[0]:
        reply += os.read(fd, 1)
    out.write(reply + b"\n")
    os.rename(sys.argv[1] + ".new", sys.argv[1])
    while select.select([fd], [], [], 10)[0]:
        data = os.read(fd, 64)
        out.write(data)
        if data.endswith(b"q"):
            break
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, saved)
