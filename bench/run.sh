#!/usr/bin/env bash
# Runs every benchmark of a build directory (`make bench` calls it):
#   bench/run.sh BUILD_DIR [terminal_bench.py options, e.g. --runs 5 --sizes empty,100k]
# First the Google Benchmark programs (bench/*_bench.cpp), then DAYLO, the floor
# program and calcurse on a pseudo-terminal (terminal_bench.py), which ends with the
# goals beside what was measured, then the bytes on 12 terminal types beside what
# ncurses writes for the same cells (terminal_types_bench.py), then the iCalendar
# export and import beside calcurse's (ical_bench.py) and --search beside --agenda 7
# (report_bench.py), each with its own goals. A benchmark that fails or runs past its time
# limit says so and the others still run; the exit status is then 1.
set -uo pipefail
build=$(cd "${1:-build/release}" && pwd) || exit 2
shift || true
here=$(cd "$(dirname "$0")" && pwd)
limit=${BENCH_TIMEOUT:-900}  # seconds for one benchmark program

# Files of the benchmarks go beside the build, on the disk a user's CAL.DAT is on; all
# of them are removed at the end, also those of a benchmark stopped on its time limit.
work=$(mktemp -d "$build/bench-work.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export DAYLO_BENCH_DIR="$work"
results="$work/results"
mkdir "$results" || exit 2

status=0
ran() {  # name, exit status of its run, its time limit
  if [ "$2" -eq 124 ] || [ "$2" -eq 137 ]; then
    echo "== $1: stopped, still running after $3 s"
    status=1
  elif [ "$2" -ne 0 ]; then
    echo "== $1: failed (exit status $2)"
    status=1
  fi
}

for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  timeout --kill-after=10 "$limit" "$b" --benchmark_min_time=0.2 \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json
  ran "$name" $? "$limit"
done

# Debian's python3, where python3-pyte is installed.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
echo "== terminal_bench.py"
timeout --kill-after=10 "$((2 * limit))" "$python" "$here/terminal_bench.py" "$build" \
  --cpp-results "$results" "$@"
ran terminal_bench.py $? "$((2 * limit))"
echo "== terminal_types_bench.py"
timeout --kill-after=10 "$limit" "$python" "$here/terminal_types_bench.py" "$build"
ran terminal_types_bench.py $? "$limit"
echo "== ical_bench.py"
timeout --kill-after=10 "$limit" "$python" "$here/ical_bench.py" "$build"
ran ical_bench.py $? "$limit"
echo "== report_bench.py"
timeout --kill-after=10 "$limit" "$python" "$here/report_bench.py" "$build"
ran report_bench.py $? "$limit"
exit $status
