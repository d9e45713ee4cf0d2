#!/usr/bin/env bash
# Installs, builds and starts Vimbo_22 on its embedded local database.
# The program folder (Data/, Backup/, Report_V/, ...) is run/ unless VIMBO_HOME says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only the program, its downloader and the shipped templates: the tests are
# built by scripts/test.sh.
BUILD_TARGETS="Vimbo_22 Vimbo_Down vimbo_report_templates" scripts/build.sh
export VIMBO_HOME=${VIMBO_HOME:-$PWD/run}
mkdir -p "$VIMBO_HOME"
exec build/src/app/Vimbo_22 "$@"
