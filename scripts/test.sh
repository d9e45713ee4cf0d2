#!/usr/bin/env bash
# Installs, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd "${BUILD_DIR:-build}"
# Most tests wait on the database file's synchronous writes more than they
# compute: on a small machine more of them run at once than it has cores.
cores=$(nproc)
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${JOBS:-$((cores < 4 ? 4 : cores))}" --timeout 900
