#!/usr/bin/env bash
# Builds the fuzzers (a clang build of their own, build-fuzz/) and runs each
# on its seed corpus fuzz/corpus/<harness>/; a crash, a failed check, a leak
# or a hang of any fails.
#
#   scripts/fuzz.sh                      each for a fixed number of runs from a
#                                        fixed seed (CI; about a minute in all)
#   scripts/fuzz.sh --time S [NAME...]   each (or those named) for S seconds
#                                        from a random seed; new inputs are
#                                        kept in build-fuzz/corpus/<harness>/
#   scripts/fuzz.sh --build              the build alone
#
# A failing input is saved as build-fuzz/artifacts/<harness>-crash-...; run
# the harness on it to see the failure again: build-fuzz/bin/fuzz_<harness> FILE
set -euo pipefail
cd "$(dirname "$0")/.."

# Each harness: the runs of the fixed run and the longest input.
harnesses=(
  "list_read 2500 8192"
  "list_change 1200 8192"
  "qln_import 2500 4096"
  "text_lines 60000 10000"
  "catalogue_file 10000 10000"
  "pref_file 20000 10000"
  "csv_read 100000 4096"
  "window_protocol 500000 2048"
)

seconds=""
build_only=""
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --build) build_only=1; shift ;;
    *) names+=("$1"); shift ;;
  esac
done

scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_CORE_ONLY=ON \
  -DQUILLON_FUZZ=ON -DQUILLON_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j "${FUZZ_JOBS:-8}"
[ -n "$build_only" ] && exit 0

# The fuzzers' files go to a folder of their own, in memory where the machine
# has it: every change of a list flushes its copy to disk.
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/quillon-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts

passed=0
failed=0
for entry in "${harnesses[@]}"; do
  read -r name runs maxlen <<<"$entry"
  if [ ${#names[@]} -gt 0 ] && [[ ! " ${names[*]} " == *" $name "* ]]; then
    continue
  fi
  if [ -n "$seconds" ]; then
    found=build-fuzz/corpus/$name
    limits=(-max_total_time="$seconds")
  else
    found=$work/found-$name
    limits=(-runs="$runs" -seed=1)
  fi
  mkdir -p "$found" "$work/tmp-$name"
  log=$work/$name.log
  echo "fuzz: $name"
  if TMPDIR=$work/tmp-$name "build-fuzz/bin/fuzz_$name" "${limits[@]}" -max_len="$maxlen" \
       -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/artifacts/$name-" "$found" "fuzz/corpus/$name" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" | head -1 | sed 's/^/  /'
    passed=$((passed + 1))
  else
    tail -n 60 "$log"
    echo "fuzz: $name FAILED (its input is in build-fuzz/artifacts/)"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
