"""Wall times of whole processes, measured interleaved, for the benchmark scripts that
time DAYLO's command-line work (ical_bench.py, report_bench.py)."""

import argparse
import os
import statistics
import subprocess
import tempfile
import time


def arguments(doc, runs):
    """BUILD_DIR [--runs N] [--verbose], and the paths of daylo and make_note_file in it."""
    ap = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=runs)
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    return args, os.path.join(args.build, "daylo"), os.path.join(args.build, "bench", "make_note_file")


def work_directory(prefix):
    """A directory for the files of one benchmark, beside the build when bench/run.sh
    names one ($DAYLO_BENCH_DIR)."""
    return tempfile.mkdtemp(prefix=prefix, dir=os.environ.get("DAYLO_BENCH_DIR"))


def timed(cmd, **kw):
    """Runs cmd, its output to /dev/null: (milliseconds from its start to its exit, result)."""
    t = time.perf_counter()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300, **kw)
    return (time.perf_counter() - t) * 1000, r


def interleaved(steps, runs, verbose):
    """steps: (name, step, status), step() -> timed(...). Each run takes every step in
    turn. Returns the times of each name that ended with its status, and how many
    runs did not."""
    times = {name: [] for name, _, _ in steps}
    failed = 0
    for run in range(runs):
        for name, step, status in steps:
            ms, r = step()
            if r.returncode != status:
                failed += 1
                print(f"a run failed: {name}: status {r.returncode}: {r.stderr.decode(errors='replace')}")
                continue
            times[name].append(ms)
            if verbose:
                print(f"run {run + 1}: {name}: {ms:.1f} ms")
    return times, failed


def print_medians(title, times, width):
    """The median and the least time of each name; returns the medians."""
    print(title)
    print(f"{'':{width}}{'median':>12}{'min':>12}")
    med = {}
    for name, ts in times.items():
        if ts:
            med[name] = statistics.median(ts)
            print(f"{name:{width}}{med[name]:>9.1f} ms{min(ts):>9.1f} ms")
    return med


def print_ratio_goal(what, value, base, shown, goal, limit):
    """A goal line: value / base against limit ("not measured" without both)."""
    if value is None or base is None:
        print(f"{what:34}{'-':>16}  {goal:28}not measured")
        return
    ratio = value / base
    print(f"{what:34}{shown(ratio):>16}  {goal:28}{'met' if ratio <= limit else 'NOT MET'}")
