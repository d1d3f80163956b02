"""The iCalendar export and import of 10,000 notes beside calcurse's export of the same
10,000 events (calcurse -D DIR -xical), measured in one run, interleaved.

    ical_bench.py BUILD_DIR [--runs N] [--verbose]

Each figure is the median wall time of a whole process, from its start to its exit:
  daylo export   daylo --notes CAL.DAT --export-ics FILE (written through a temporary
                 file, fsync and rename)
  daylo import   daylo --notes NEW.DAT --import-ics FILE into notes that do not exist yet
                 (the calendar DAYLO exported; the notes saved as at a quit)
  again          the same import once more into what it made: nothing added, nothing written
  calcurse       calcurse -D DIR -xical with the same notes as its appointments, to
                 /dev/null
The goals: the export and the import each take at most half of calcurse's time."""

import os
import shutil
import subprocess
import sys

from process_times import arguments, interleaved, print_medians, print_ratio_goal, timed, work_directory


def main():
    args, daylo, maker = arguments(__doc__, 11)
    calcurse = shutil.which("calcurse")

    work = work_directory("ical-bench-")
    try:
        caldat = os.path.join(work, "CAL.DAT")
        cdir = os.path.join(work, "calcurse")
        os.mkdir(cdir)
        subprocess.run([maker, "10k", caldat, os.path.join(cdir, "apts")], check=True)
        exported = os.path.join(work, "notes.ics")
        r = subprocess.run([daylo, "--notes", caldat, "--export-ics", exported], capture_output=True)
        if r.returncode != 0:
            print("daylo --export-ics failed:", r.stderr.decode(errors="replace"))
            return 1
        events = open(exported, "rb").read().count(b"BEGIN:VEVENT")

        fresh = os.path.join(work, "NEW.DAT")
        out = os.path.join(work, "out.ics")

        def export():
            return timed([daylo, "--notes", caldat, "--export-ics", out])

        def import_fresh():
            if os.path.exists(fresh):
                os.remove(fresh)
            return timed([daylo, "--notes", fresh, "--import-ics", exported])

        def import_again():
            return timed([daylo, "--notes", fresh, "--import-ics", exported])

        def calcurse_export():
            return timed([calcurse, "-D", cdir, "-xical"])

        steps = [("daylo export", export, 0), ("daylo import", import_fresh, 0), ("again", import_again, 0)]
        if calcurse:
            steps.append(("calcurse -xical", calcurse_export, 0))
        else:
            print("calcurse is not installed (scripts/deps.sh bench installs it): left out")
        times, failed = interleaved(steps, args.runs, args.verbose)

        med = print_medians(f"iCalendar: {events:,} events ({os.path.getsize(exported) / 1e6:.2f} MB), "
                            f"median of {args.runs} interleaved runs", times, 20)

        print("\n== Goals")
        base = med.get("calcurse -xical")
        for name in ("daylo export", "daylo import"):
            print_ratio_goal(f"{name}, 10k", med.get(name), base, lambda r: f"{r:.2f}x",
                             "<= 0.5x calcurse -xical", 0.5)
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
