#!/usr/bin/env bash
# Runs the fuzz targets for a while:   tests/fuzz/run.sh BUILD_DIR SECONDS
# Each target starts from its seeds in tests/fuzz/corpus/<target>/. The inputs it finds go
# to a scratch directory (the checked-in seeds stay as they are); an input that
# crashes is kept in BUILD_DIR/fuzz-crashes/. Exits non-zero on a crash.
set -euo pipefail

build=${1:?usage: run.sh BUILD_DIR SECONDS}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
crashes="$build/fuzz-crashes"
mkdir -p "$crashes"
work=$(mktemp -d "${TMPDIR:-/tmp}/daylo-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

for target in load_notes_fuzz key_decoder_fuzz text_box_fuzz import_ics_fuzz; do
  bin="$build/tests/fuzz/$target"
  [[ -x "$bin" ]] || { echo "fuzz: $bin is not built" >&2; exit 1; }
  mkdir -p "$work/$target"
  echo "fuzz: $target for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/$target-" \
      "$work/$target" "$here/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log" >&2
    echo "fuzz: $target failed; the input is in $crashes/" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$work/$target.log" || true
done
