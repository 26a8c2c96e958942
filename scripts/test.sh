#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# A test that cannot run here (the XFS tests without root or a loop device)
# passes by skipping: say which were skipped, and why.
scripts/skipped-tests.sh build
