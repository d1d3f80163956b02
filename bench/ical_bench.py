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

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd, **kw):
    t = time.perf_counter()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300, **kw)
    elapsed = (time.perf_counter() - t) * 1000
    return elapsed, r


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    daylo = os.path.join(args.build, "daylo")
    maker = os.path.join(args.build, "bench", "make_note_file")
    calcurse = shutil.which("calcurse")

    work = tempfile.mkdtemp(prefix="ical-bench-", dir=os.environ.get("DAYLO_BENCH_DIR"))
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

        steps = [("daylo export", export), ("daylo import", import_fresh), ("again", import_again)]
        if calcurse:
            steps.append(("calcurse -xical", calcurse_export))
        else:
            print("calcurse is not installed (scripts/deps.sh bench installs it): left out")
        times = {name: [] for name, _ in steps}
        failed = 0
        for run in range(args.runs):
            for name, step in steps:
                ms, r = step()
                if r.returncode != 0:
                    failed += 1
                    print(f"a run failed: {name}: status {r.returncode}: {r.stderr.decode(errors='replace')}")
                    continue
                times[name].append(ms)
                if args.verbose:
                    print(f"run {run + 1}: {name}: {ms:.1f} ms")

        print(f"iCalendar: {events:,} events ({os.path.getsize(exported) / 1e6:.2f} MB), "
              f"median of {args.runs} interleaved runs")
        print(f"{'':20}{'median':>12}{'min':>12}")
        med = {}
        for name, _ in steps:
            if times[name]:
                med[name] = statistics.median(times[name])
                print(f"{name:20}{med[name]:>9.1f} ms{min(times[name]):>9.1f} ms")

        print("\n== Goals")
        base = med.get("calcurse -xical")
        for name in ("daylo export", "daylo import"):
            if base is None or name not in med:
                print(f"{name + ', 10k':34}{'-':>16}  {'<= 0.5x calcurse -xical':28}not measured")
                continue
            ratio = med[name] / base
            verdict = "met" if ratio <= 0.5 else "NOT MET"
            print(f"{name + ', 10k':34}{ratio:>14.2f}x  {'<= 0.5x calcurse -xical':28}{verdict}")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
