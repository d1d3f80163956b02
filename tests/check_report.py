"""What the check scripts (check_includes.py, check_man_page.py) end with: each
problem on a line of its own, a line counting the check as passed or failed, and
the exit status that tells ctest."""

import sys


def report(problems):
    for p in problems:
        print(p)
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    sys.exit(1 if problems else 0)
