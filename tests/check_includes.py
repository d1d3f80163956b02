"""Checks which folder of src/ includes which, so that the structure holds:
    core/            only core/ (it holds the interfaces the windows see)
    toolkit/         toolkit/ and core/
    terminal/        terminal/, toolkit/ and core/
    platform/        platform/, toolkit/ and core/
    ical/            ical/ and core/: the notes as iCalendar, nothing of the screen
    vdir/            vdir/, ical/ and core/: the notes mirrored in a vdir
    program/         any folder but terminal/ and platform/
    main.cpp         anything of src/
    any other folder its own files, toolkit/ and core/: a window meets the others
                     through core's small interfaces, never through their headers,
                     and reaches the terminal and the platform only through those
                     interfaces
Only src/terminal/ includes a curses or terminfo header, only src/ical/ libical's,
and nothing in src/ includes the tests' files (the test doubles in tests/support/).

    python3 check_includes.py SRC_DIR
"""

import os
import re
import sys

from check_report import report

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
LIBICAL = re.compile(r"^libical/")
CURSES = re.compile(r"^(n?curses(w)?/|n?curses\.h$|term\.h$|termcap\.h$|panel\.h$|menu\.h$|form\.h$)")
SRC_FOLDERS_BELOW = {
    "core": {"core"},
    "toolkit": {"toolkit", "core"},
    "terminal": {"terminal", "toolkit", "core"},
    "platform": {"platform", "toolkit", "core"},
    "ical": {"ical", "core"},
    "vdir": {"vdir", "ical", "core"},
}


def allowed(folder, target, folders):
    if target not in folders:
        return False  # not a folder of src/: the tests' support, a typo
    if folder is None:
        return True  # main.cpp
    if folder in SRC_FOLDERS_BELOW:
        return target in SRC_FOLDERS_BELOW[folder]
    if folder == "program":
        return target not in ("terminal", "platform")
    return target in (folder, "toolkit", "core")


def problems(src):
    folders = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    out = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            parts = rel.split(os.sep)
            folder = parts[0] if len(parts) > 1 else None
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, inc in INCLUDE.findall(text):
                if kind == "<":
                    if CURSES.match(inc) and folder != "terminal":
                        out.append(f"{rel}: includes <{inc}>: only src/terminal/ knows the terminal")
                    if LIBICAL.match(inc) and folder != "ical":
                        out.append(f"{rel}: includes <{inc}>: only src/ical/ knows libical")
                    continue
                target = inc.split("/")[0] if "/" in inc else folder
                if not allowed(folder, target, folders):
                    where = folder + "/" if folder else rel
                    out.append(f"{rel}: includes \"{inc}\": {where} may not use {target}/")
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_includes.py SRC_DIR")
    report(problems(sys.argv[1]))


if __name__ == "__main__":
    main()
