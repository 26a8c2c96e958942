#!/usr/bin/env bash
# Installs what is missing, builds and starts the phone book. On the first run
# the program's folder gets a small sample list of made-up listings, so there
# is something to browse.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only what runs: the program, its tray companion and qln (the tests,
# benchmarks and fuzz support are built by scripts/test.sh).
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target Quillon VivazidAverera qln
bin="$PWD/build/bin"
if [ ! -e "$bin/ListDefs.dat" ]; then
  build/bin/qln new "$bin/Sample.qln"
  build/bin/qln import "$bin/Sample.qln" scripts/sample-list.csv
  printf 'Sample List\r\n%s\r\n' "$bin/Sample.qln" > "$bin/ListDefs.dat"
fi
exec build/bin/Quillon.exe
