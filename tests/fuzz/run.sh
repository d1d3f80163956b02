#!/usr/bin/env bash
# Runs the fuzz targets:
#   tests/fuzz/run.sh BUILD_DIR --check     each target over its corpus, then a fixed
#                                           number of inputs from a fixed seed: the same
#                                           answer every time (`make test`)
#   tests/fuzz/run.sh BUILD_DIR SECONDS     each target for SECONDS from a random seed,
#                                           to look for new faults (`make fuzz`)
# Each target starts from its seeds in tests/fuzz/corpus/<target>/. The inputs it finds go
# to a scratch directory (the checked-in seeds stay as they are). An input that crashes is
# copied into the corpus, so that every later run tries it again (commit it with the fix),
# and kept in BUILD_DIR/fuzz-crashes/. Exits non-zero on a crash.
set -euo pipefail

build=${1:?usage: run.sh BUILD_DIR --check|SECONDS}
mode=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
crashes="$build/fuzz-crashes"
mkdir -p "$crashes"
work=$(mktemp -d "${TMPDIR:-/tmp}/daylo-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

# --check: the seed and, per target, the inputs tried after the corpus (a few seconds
# each on one core). libFuzzer repeats itself only with the address space laid out
# the same each time (it hashes code addresses) and without rereading its output
# directory on a clock, hence setarch -R and -reload=0.
seed=20261225
declare -A runs=([load_notes_fuzz]=20000 [key_decoder_fuzz]=200000 [text_box_fuzz]=8000 [import_ics_fuzz]=1000)
fixed=()
setarch -R true 2>/dev/null && fixed=(setarch -R)

for target in load_notes_fuzz key_decoder_fuzz text_box_fuzz import_ics_fuzz; do
  bin="$build/tests/fuzz/$target"
  [[ -x "$bin" ]] || { echo "fuzz: $bin is not built" >&2; exit 1; }
  mkdir -p "$work/$target"
  rm -f "$crashes/$target-"*  # from an earlier run: already in the corpus
  if [[ $mode == --check ]]; then
    echo "fuzz: $target, the corpus and ${runs[$target]} inputs from seed $seed"
    how=(-seed="$seed" -runs="${runs[$target]}" -reload=0)
    run=("${fixed[@]}" "$bin")
  else
    echo "fuzz: $target for ${mode}s"
    how=(-max_total_time="$mode")
    run=("$bin")
  fi
  if ! "${run[@]}" "${how[@]}" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/$target-" \
      "$work/$target" "$here/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log" >&2
    for found in "$crashes/$target-"*; do
      [[ -f $found ]] || continue
      name=$(basename "$found")
      cp -n "$found" "$here/corpus/$target/${name#"$target-"}"
      echo "fuzz: $target failed; the input is now in tests/fuzz/corpus/$target/${name#"$target-"}" >&2
    done
    exit 1
  fi
  # What was covered (the same for every --check run of a tree), without the speed.
  sed -nE 's/^(#[0-9]+[[:space:]]+DONE[[:space:]]+cov: [0-9]+ ft: [0-9]+ corp: [^ ]+).*/\1/p' \
    "$work/$target.log"
  grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
done
