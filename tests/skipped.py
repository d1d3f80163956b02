"""What `make test` says after each ctest run: how many test cases were skipped and
why, read from the output of every test that ctest keeps (Testing/Temporary/
LastTest.log); nothing when none was. A skipped case of GoogleTest is reported as

    file.cpp:61: Skipped
    needs root to plant links of other users
    [  SKIPPED ] NotesTest.Name (0 ms)

and one of unittest (verbosity 2), a subtest's indented and with its parameters, as

    test_name (__main__.Class.test_name) [case] ... skipped 'needs root to ...'

    usage: skipped.py BUILD_DIR"""

import collections
import os
import re
import sys

UNITTEST = re.compile(r"^\s*(\w+) \((?:\w+\.)*?(\w+\.\w+)\).*? \.\.\. skipped '(.*)'$")
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(")


def skipped(lines):
    """[(reason, test)] for each skipped case, in the order of the log."""
    found = []
    reason = None
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines):
            reason = lines[i + 1].strip() or "no reason given"
            continue
        m = GTEST_SKIPPED.match(line)
        if m:
            found.append((reason or "no reason given", m.group(1)))
            reason = None
            continue
        m = UNITTEST.match(line)
        if m:
            found.append((m.group(3), m.group(2)))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.rsplit("\n", 1)[1].strip())
    log = os.path.join(sys.argv[1], "Testing", "Temporary", "LastTest.log")
    try:
        with open(log, errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return
    found = skipped(lines)
    if not found:
        return
    by_reason = collections.OrderedDict()
    for reason, test in found:
        by_reason.setdefault(reason, []).append(test)
    print(f"{len(found)} test case{'s' if len(found) != 1 else ''} skipped in {sys.argv[1]}:")
    for reason, tests in by_reason.items():
        print(f"  {len(tests):3}  {reason}:")
        for name, k in sorted(collections.Counter(tests).items()):
            print(f"         {name}" + (f" ({k} cases)" if k > 1 else ""))


if __name__ == "__main__":
    main()
