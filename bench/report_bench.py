"""--search over the 100,000 notes of the benchmarks' 100k file beside --agenda 7 on
the same file, measured in one run, interleaved.

    report_bench.py BUILD_DIR [--runs N] [--verbose]

Each figure is the median wall time of a whole process, from its start to its exit,
its output to /dev/null:
  agenda 7              daylo --notes CAL.DAT --agenda 7
  search WORDS          daylo --notes CAL.DAT --search WORDS, for two words that few
                        notes hold, one word that thousands hold ("cafe", which the
                        notes write "Café"), and one that none holds (status 1)
The goal: every search takes no longer than --agenda 7."""

import os
import shutil
import subprocess
import sys

from process_times import arguments, interleaved, print_medians, print_ratio_goal, timed, work_directory

SEARCHES = [("search tickets leeds", ["tickets", "leeds"], 0),
            ("search cafe", ["cafe"], 0),
            ("search nowhere", ["nowhere"], 1)]


def main():
    args, daylo, maker = arguments(__doc__, 21)

    work = work_directory("report-bench-")
    try:
        caldat = os.path.join(work, "CAL.DAT")
        subprocess.run([maker, "100k", caldat], check=True)

        def run(cmd):
            return lambda: timed(cmd)

        steps = [("agenda 7", run([daylo, "--notes", caldat, "--agenda", "7"]), 0)]
        steps += [(name, run([daylo, "--notes", caldat, "--search"] + words), status)
                  for name, words, status in SEARCHES]
        times, failed = interleaved(steps, args.runs, args.verbose)

        med = print_medians(f"100k notes ({os.path.getsize(caldat) / 1e6:.2f} MB), median of {args.runs} "
                            "interleaved runs", times, 24)

        print("\n== Goals")
        for name, _, _ in SEARCHES:
            print_ratio_goal(f"--{name}, 100k", med.get(name), med.get("agenda 7"), lambda r: f"{r:.2f}x agenda",
                             "<= --agenda 7", 1.0)
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
