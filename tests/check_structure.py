"""Checks which library links which, from the table the build writes (one line per
target: its name, its sources and the libraries it links, the lists split by "|"):
    - each folder of src/ is one library, daylo_<folder>, of exactly the sources
      in it, and no other library holds a source of src/;
    - the toolkit links neither the terminal, the platform nor the test doubles,
      even through what it links;
    - the program (daylo) links no test double;
    - only the terminal links ncurses;
    - the tests of the toolkit, the terminal and the platform link no window and
      not the program's library;
    - the tests of a window link not the program's library;
    - outside debug builds (compile_commands.json), a source of src/ whose first
      line says "// Compiled for speed (-O2)" is compiled with -O2 last, every
      other with -Os last;
    - the terminal knows no meaning of a colour: its sources name no colour of the
      palette, no calendar meaning (today, a holiday, a note, the selection) and do
      not derive a cell's marks from its colours; it draws the marks the cell carries.

    python3 check_structure.py SOURCE_DIR STRUCTURE_TSV COMPILE_COMMANDS
"""

import glob
import json
import os
import re
import shlex
import sys

from check_report import report

NON_WINDOWS = ("core", "toolkit", "terminal", "platform", "program")


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            name, sources, links = (line.rstrip("\n").split("\t") + ["", ""])[:3]
            table[name] = ([s for s in sources.split("|") if s], [l for l in links.split("|") if l])
    return table


def closure(table, name):
    seen, todo = set(), list(table[name][1])
    while todo:
        lib = todo.pop()
        if lib in seen:
            continue
        seen.add(lib)
        if lib in table:
            todo.extend(table[lib][1])
    return seen


def problems(source_dir, table):
    out = []
    src = os.path.join(source_dir, "src")
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    owner = {}
    for name, (sources, _) in table.items():
        for s in sources:
            path = os.path.realpath(os.path.join(source_dir, s))
            if os.path.commonpath([path, os.path.realpath(src)]) == os.path.realpath(src):
                owner.setdefault(path, []).append(name)
    for folder in folders:
        lib = f"daylo_{folder}"
        if lib not in table:
            out.append(f"src/{folder}/ is no library (no {lib})")
            continue
        want = {os.path.realpath(p) for p in glob.glob(os.path.join(src, folder, "*.cpp"))}
        have = {os.path.realpath(os.path.join(source_dir, s)) for s in table[lib][0]}
        for p in sorted(want - have):
            out.append(f"{lib} leaves out {os.path.relpath(p, source_dir)}")
        for p in sorted(have - want):
            out.append(f"{lib} holds {os.path.relpath(p, source_dir)}, which is not in src/{folder}/")
    for path, names in sorted(owner.items()):
        if len(names) > 1:
            out.append(f"{os.path.relpath(path, source_dir)} is built into {', '.join(names)}")

    toolkit = closure(table, "daylo_toolkit")
    for lib in ("daylo_terminal", "daylo_platform", "daylo_test_support"):
        if lib in toolkit:
            out.append(f"daylo_toolkit links {lib}")
    if "daylo_test_support" in closure(table, "daylo"):
        out.append("daylo links daylo_test_support")
    for name, (_, links) in sorted(table.items()):
        if name != "daylo_terminal" and any("curses" in l.lower() for l in links):
            out.append(f"{name} links ncurses: only daylo_terminal does")

    windows = {f"daylo_{f}" for f in folders if f not in NON_WINDOWS} | {"daylo_program"}
    for dir_ in ("toolkit", "terminal", "cups", "shell"):
        tests = f"{dir_}_tests"
        if tests in table:
            for lib in sorted(closure(table, tests) & windows):
                out.append(f"{tests} links {lib}")
    # A window's tests hold the windows they drive, never the whole program.
    for folder in folders:
        tests = f"{folder}_tests"
        if folder not in NON_WINDOWS and tests in table:
            if "daylo_program" in closure(table, tests):
                out.append(f"{tests} links daylo_program")
    return out


SPEED_MARK = "// Compiled for speed (-O2)"


def optimization_problems(source_dir, commands_path):
    with open(commands_path, encoding="utf-8") as f:
        commands = json.load(f)
    src = os.path.realpath(os.path.join(source_dir, "src"))
    out = []
    levels = {}
    for c in commands:
        path = os.path.realpath(os.path.join(c["directory"], c["file"]))
        if os.path.commonpath([path, src]) != src or os.path.basename(path) == "main.cpp":
            continue
        args = c.get("arguments") or shlex.split(c["command"])
        opts = [a for a in args if re.fullmatch(r"-O[0-3sz]?", a)]
        levels.setdefault(path, set()).add(opts[-1] if opts else "")
    if not any("-Os" in l for l in levels.values()):
        return out  # a debug build: no size-or-speed choice
    for path, seen in sorted(levels.items()):
        with open(path, encoding="utf-8", errors="replace") as f:
            first = f.readline()
        want = "-O2" if first.startswith(SPEED_MARK) else "-Os"
        if seen != {want}:
            out.append(f"{os.path.relpath(path, source_dir)} is compiled with {', '.join(sorted(seen))}, "
                       f"not {want} (configure again after a change of its first line)")
    return out


PALETTE_NAMES = re.compile(
    r"\bcolors::|\b(Black|Blue|Green|Cyan|Red|Magenta|Brown|LightGrey|DarkGrey|LightBlue|LightGreen|"
    r"LightCyan|LightRed|LightMagenta|Yellow|White)\b|\bmarksOf\b")
MEANINGS = re.compile(r"\b(today|today's|holidays?|selection|selected|note's)\b|"
                      r"\b(day|days) with a note\b|\blight (red|blue|cyan)\b", re.IGNORECASE)


def terminal_problems(source_dir):
    out = []
    folder = os.path.join(source_dir, "src", "terminal")
    for path in sorted(glob.glob(os.path.join(folder, "*.cpp")) + glob.glob(os.path.join(folder, "*.h"))):
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                for pattern, what in ((PALETTE_NAMES, "a colour of the palette"),
                                      (MEANINGS, "a calendar meaning")):
                    m = pattern.search(line)
                    if m:
                        out.append(f"{os.path.relpath(path, source_dir)}:{number} names {what} "
                                   f"({m.group(0)!r}): the terminal draws the marks a cell carries")
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_structure.py SOURCE_DIR STRUCTURE_TSV COMPILE_COMMANDS")
    report(problems(sys.argv[1], read_table(sys.argv[2])) +
           optimization_problems(sys.argv[1], sys.argv[3]) + terminal_problems(sys.argv[1]))


if __name__ == "__main__":
    main()
