"""Checks which folder of src/ includes which, so that the structure holds:
    core/            only core/
    toolkit/         toolkit/ and core/ (errors as values)
    ical/            ical/ and core/: the notes as iCalendar, on nothing of the screen
    a window folder  its own files, toolkit/ and core/: windows meet through core's
                     small interfaces, never through each other's headers
    vdir/            its own files, ical/ and core/
    program/         any window, toolkit/, core/
    main.cpp         anything
Only the terminal backend (toolkit/terminal_backend.cpp and
toolkit/terminal_description.cpp) includes the terminal library, and only main.cpp
includes toolkit/terminal_backend.h. Only ical/ includes libical's headers.

    python3 check_includes.py SRC_DIR
"""

import os
import re
import sys

from check_report import report

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
TERMINAL_BACKEND = (os.path.join("toolkit", "terminal_backend.cpp"),
                    os.path.join("toolkit", "terminal_description.cpp"))
LIBICAL = re.compile(r"^libical/")
CURSES = re.compile(r"^(n?curses(w)?/|n?curses\.h$|term\.h$|panel\.h$|menu\.h$|form\.h$)")


def allowed(folder, target):
    if folder == "core":
        return target == "core"
    if folder == "toolkit":
        return target in ("toolkit", "core")
    if folder == "ical":
        return target in ("ical", "core")
    if folder == "program":
        return True
    if folder == "vdir":
        return target in ("vdir", "ical", "core")
    return target in (folder, "toolkit", "core")


def problems(src):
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
                    if CURSES.match(inc) and rel not in TERMINAL_BACKEND:
                        out.append(f"{rel}: includes <{inc}>: only the terminal backend knows the terminal")
                    if LIBICAL.match(inc) and folder != "ical":
                        out.append(f"{rel}: includes <{inc}>: only ical/ knows libical")
                    continue
                if inc == "toolkit/terminal_backend.h" and rel not in ("main.cpp", os.path.join("toolkit", "terminal_backend.cpp")):
                    out.append(f"{rel}: includes {inc}: only main wires the terminal")
                target = inc.split("/")[0] if "/" in inc else folder
                if folder is None:
                    continue  # main.cpp
                if not allowed(folder, target):
                    out.append(f"{rel}: includes \"{inc}\": {folder}/ may not use {target}/")
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_includes.py SRC_DIR")
    report(problems(sys.argv[1]))


if __name__ == "__main__":
    main()
