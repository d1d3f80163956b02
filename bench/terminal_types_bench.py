#!/usr/bin/env python3
"""The bytes DAYLO writes to terminals of 12 types against what ncurses writes for the
same cells (bench/paint_cells.cpp).

DAYLO runs on an 80x25 pseudo-terminal of each type (its terminfo description as
TERM, keyboard mode, the date fixed at 22 December 2026 by faketime) for: the start,
Next (PgDn) and Quit (Esc). The cells it shows after the start and after Next are read
once, in tmux; for each type they are given the colours and attributes DAYLO gives them
there (the PC colours as the nearest of 256, the terminal's 16 or 8 with reverse and
bold for the bright ones, or marks alone without colour), and paint_cells paints the
two screens with ncurses on a pseudo-terminal of the same type, ending as DAYLO does.
Printed: the bytes of each part for both, the ratio of the totals, and the goal (at
most 1.0x on every type).

usage: terminal_types_bench.py BUILD_DIR
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "terminal"))
import ptylib  # noqa: E402
import tmuxlib  # noqa: E402

TYPES = ["xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color", "linux", "vt100",
         "vt220", "ansi", "rxvt-unicode-256color", "putty", "vt52"]
EE = b"\xee"
FIXTURE = b"46371*Dentist 3pm" + EE + b"46359 Secret plan" + EE
TODAY = "2026-12-22 09:30:00"
PGDN = b"\x1b[6~"
ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]  # PC colour -> ANSI number
BOLD, REVERSE, UNDERLINE = 1, 2, 4


def marks_of(ch, fg, bg, colours, reverse_with_colour):
    """The terminal colours and marks DAYLO gives a cell of PC colours `fg` on `bg`."""
    f, b = ANSI[fg], ANSI[bg]
    if colours >= 256:
        return tmuxlib.PC_IN_256[fg], tmuxlib.PC_IN_256[bg], 0
    if colours >= 16:
        return f, b, 0
    if colours >= 8:
        if b >= 8 and (bg == 15 or f < 8) and reverse_with_colour:
            return b - 8, f & 7, REVERSE | BOLD
        return f & 7, b & 7, BOLD if f >= 8 or b >= 8 else 0
    light_bg = bg in (7, 3, 10, 11, 14)
    light_fg = fg in (7, 15, 3, 10, 11, 14)
    m = REVERSE if bg == 15 or (not light_bg and light_fg) else 0
    if ch != " " and not 0x2190 <= ord(ch) <= 0x25FF:
        if fg in (12, 11, 15):
            m |= BOLD
        if fg in (9, 11):
            m |= UNDERLINE
    return -1, -1, m


def shown_cells(program, env):
    """The cells of the start and of Next, in PC colours, as tmux shows them."""
    screens = []
    with tmuxlib.Tmux([program, "--keyboard"], 80, 25, env) as t:
        t.wait_for_text("December  2026")
        t.wait_for(lambda _: "Thur" in "".join(t.text()), what="the grid")
        screens.append(settled_cells(t))
        t.send_bytes(PGDN)
        t.wait_for_text("January  2027")
        screens.append(settled_cells(t))
        t.send_keys("Escape")
    return screens


def settled_cells(t):
    import time
    before = None
    while True:
        time.sleep(0.3)
        now = [[(c.ch, c.fg, c.bg) for c in row] for row in t.cells()]
        if now == before:
            return now
        before = now


def cell_file(path, screens, colours, reverse_with_colour):
    with open(path, "w") as f:
        for s in screens:
            for row in s[:25]:
                words = []
                for ch, fg, bg in (row + [(" ", 0, 0)] * 80)[:80]:
                    fg = 7 if fg is None or fg >= 16 else fg
                    bg = 0 if bg is None or bg >= 16 else bg
                    ch = ch or " "
                    tf, tb, m = marks_of(ch, fg, bg, colours, reverse_with_colour)
                    words.append(f"{ord(ch):x}:{tf}:{tb}:{m}")
                f.write(" ".join(words) + "\n")
            f.write("\n")


def measure(argv, env, start_done, keys):
    """Bytes of the start, of each key's answer, the last one's to the exit."""
    parts = []
    with ptylib.PtyProgram(argv, env) as p:
        p.read_until(start_done, quiet=0.5)
        parts.append(len(p.output))
        for key in keys[:-1]:
            p.send(key)
            p.read_until(lambda out, n=len(p.output): len(out) > n, quiet=0.5)
            parts.append(len(p.output) - sum(parts))
        p.send(keys[-1])
        p.wait()
        parts.append(len(p.output) - sum(parts))
    return parts


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="daylo-types-", dir=os.environ.get("DAYLO_BENCH_DIR"))
    try:
        program = os.path.join(work, "daylo")
        shutil.copy(os.path.join(build, "daylo"), program)
        caldat = os.path.join(work, "CAL.DAT")
        with open(caldat, "wb") as f:
            f.write(FIXTURE)
        fake = tmuxlib.faketime_env(TODAY)
        screens = shown_cells(program, fake)
        painter = os.path.join(build, "bench", "paint_cells")
        print(f"{'type':24} {'DAYLO start/next/quit':>24} {'ncurses start/next/quit':>26}  ratio")
        worst = 0.0
        for term in TYPES:
            d = ptylib.description(term)
            numbers = d["numbers"]
            colours = numbers["colors"] if numbers["colors"] > 0 else 0
            ncv = numbers["ncv"]
            cells = os.path.join(work, f"{term}.cells")
            cell_file(cells, screens, colours, ncv < 0 or (ncv & 4) == 0)
            env = ptylib.program_env({"TERM": term, **fake})
            screen = ptylib.DescribedScreen(term, desc=d)
            fed = 0

            def shows_grid(out):
                nonlocal fed
                screen.feed(out[fed:])
                fed = len(out)
                return "Thur" in "\n".join(screen.text())
            ours = measure([program, "--keyboard"], env, shows_grid, [PGDN, b"\x1b"])
            with open(caldat, "wb") as f:
                f.write(FIXTURE)
            theirs = measure([painter, cells], env, lambda out: len(out) > 0, [b"x", b"x"])
            ratio = sum(ours) / sum(theirs)
            worst = max(worst, ratio)
            print(f"{term:24} {'/'.join(map(str, ours)):>24} {'/'.join(map(str, theirs)):>26}  {ratio:.2f}x",
                  flush=True)
        print(f"goal: at most 1.0x of ncurses on every type: worst {worst:.2f}x, "
              f"{'met' if worst <= 1.0 else 'NOT met'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
