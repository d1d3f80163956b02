"""The manual page: rendered by groff without a warning, it names every option of
the usage text and every exit status, and `cmake --install` puts it in
share/man/man1 beside bin/daylo, with the date and the program's version filled in.

usage: check_man_page.py PAGE BUILD_DIR DAYLO"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from check_report import report


def main():
    page, build, daylo = sys.argv[1:4]
    problems = []

    r = subprocess.run(["groff", "-man", "-Tutf8", "-ww", page], capture_output=True)
    if r.returncode != 0 or r.stderr:
        problems.append(f"groff: status {r.returncode}: {r.stderr.decode(errors='replace')}")
    # groff joins words to their overstrikes and hyphens in UTF-8; the plain text:
    shown = re.sub(r".\x08", "", r.stdout.decode("utf-8", errors="replace")).replace("\u2010", "-")
    shown = re.sub(r"\s+", " ", shown)

    usage = subprocess.run([daylo, "--help"], capture_output=True, stdin=subprocess.DEVNULL).stdout.decode()
    for option in sorted(set(re.findall(r"--[a-z]+", usage))):
        if option not in shown:
            problems.append(f"option {option} of the usage text is not in the page")
    section = shown[shown.find("EXIT STATUS"):shown.find("SEE ALSO")]
    for status in ("0", "1", "2", "70"):
        if not re.search(rf"(^| ){status} ", section):
            problems.append(f"exit status {status} is not described")
    for window in ("Month view", "Year view", "Notepad", "File window", "Help windows", "MOUSE", "CAL.DAT"):
        if window not in shown:
            problems.append(f"nothing on {window}")

    prefix = tempfile.mkdtemp(prefix="daylo-install-")
    try:
        r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True)
        if r.returncode != 0:
            problems.append("cmake --install: " + r.stderr.decode(errors="replace"))
        installed = os.path.join(prefix, "share", "man", "man1", "daylo.1")
        if not os.path.isfile(os.path.join(prefix, "bin", "daylo")):
            problems.append("cmake --install put no bin/daylo")
        if not os.path.isfile(installed):
            problems.append("cmake --install put no share/man/man1/daylo.1")
        else:
            # The build fills in the first line, the date and the program's version, and
            # says where this copy keeps the notes, as its --help does.
            with open(installed, "rb") as a, open(page, "rb") as b:
                got, source = a.read().split(b"\n", 1), b.read().split(b"\n", 1)
            version = subprocess.run([daylo, "--version"], capture_output=True).stdout.decode().split()[-1]
            if not re.fullmatch(rf'\.TH DAYLO 1 "\d{{4}}-\d\d-\d\d" "DAYLO {re.escape(version)}" "User Commands"',
                                got[0].decode()):
                problems.append(f"the installed page's title line names no date or not version {version}: {got[0]!r}")
            beside = b"\nThis copy keeps them beside the program file.\n"
            in_data_home = (b"\nThis copy keeps them in\n.IR $XDG_DATA_HOME /daylo/CAL.DAT,\nor\n"
                            b".I ~/.local/share/daylo/CAL.DAT\nwhen XDG_DATA_HOME is unset or not absolute.\n")
            sentence = beside if "keeps its notes in CAL.DAT beside the program" in usage else in_data_home
            if sentence not in got[-1]:
                problems.append("the installed page does not say where this copy keeps the notes")
            if got[-1].replace(sentence, beside) != source[-1]:
                problems.append("the installed page differs from doc/daylo.1")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)

    report(problems)


if __name__ == "__main__":
    main()
