#!/usr/bin/env bash
# Says which tests the last ctest run in a build folder skipped, and why: the
# tests on an XFS image, for one, need root and a loop device, and a run
# without them passes without having run them. Prints nothing when none was
# skipped. Usage: skipped-tests.sh BUILD_DIR
set -euo pipefail
dir=${1:?usage: skipped-tests.sh BUILD_DIR}
log=$dir/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
skipped=$(awk '
  /^[0-9]+\/[0-9]+ Test: / {
    test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); sub(/ +#.*$/, "", test); why = "" }
  /: Skipped$/ { getline why }
  /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ { print "  " test ": " why }' "$log" | sort -u)
[ -z "$skipped" ] && exit 0
echo "Skipped in $dir ($(wc -l <<<"$skipped") tests):"
echo "$skipped"
