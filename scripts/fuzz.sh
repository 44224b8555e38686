#!/usr/bin/env bash
# Builds the libFuzzer harnesses (preset "fuzz") and runs each for a fixed number of inputs on a
# copy of its seed corpus (fuzz/corpus/<harness>/), so the repository's corpus stays as it is.
# Inputs kept in fuzz/regressions/<harness>/ are run first. Any crash, leak, undefined behaviour,
# hang or memory blow-up fails the script; the input that caused it is left in
# build/fz/findings/<harness>/.
#
#   bash scripts/fuzz.sh [RUNS] [HARNESS...]     RUNS inputs per harness (default 10000)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-10000}"
[ $# -gt 0 ] && shift
bash scripts/setup.sh fuzz

bin=build/fz/fuzzers
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do harnesses+=("$(basename "$dir")"); done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The harnesses' own files (and those a crashed input leaves) go where the trap removes them.
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"
failed=()
start=$SECONDS
for h in "${harnesses[@]}"; do
  [ -x "$bin/$h" ] || { echo "fuzz: no harness $h" >&2; failed+=("$h"); continue; }
  findings="build/fz/findings/$h"
  mkdir -p "$findings" "$work/$h"
  cp -r "fuzz/corpus/$h/." "$work/$h/"
  flags=(-timeout=30 -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1)
  t0=$SECONDS
  ok=1
  if [ -d "fuzz/regressions/$h" ] && [ -n "$(ls -A "fuzz/regressions/$h")" ]; then
    "$bin/$h" "${flags[@]}" "fuzz/regressions/$h"/* >"$work/$h.regressions.log" 2>&1 ||
      { ok=0; tail -n 40 "$work/$h.regressions.log"; }
  fi
  if [ $ok -eq 1 ]; then
    "$bin/$h" "${flags[@]}" -runs="$runs" "$work/$h" >"$work/$h.log" 2>&1 ||
      { ok=0; tail -n 60 "$work/$h.log"; }
  fi
  if [ $ok -eq 1 ]; then
    echo "fuzz: $h: $runs inputs, no finding ($((SECONDS - t0)) s)"
  else
    echo "fuzz: $h: FINDING (input in $findings/)" >&2
    failed+=("$h")
  fi
done
echo "fuzz: ${#harnesses[@]} harness(es) in $((SECONDS - start)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
