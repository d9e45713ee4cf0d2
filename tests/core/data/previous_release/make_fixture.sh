#!/usr/bin/env bash
# Makes previous_release.fbk.gz beside this script: the database the release
# before (commit PREVIOUS below) makes, signed in once and holding its
# card-excluded consolidated invoices (make_fixture.cpp), as gbak backs it up.
# Builds that release in a worktree of its own, which it removes afterwards.
set -euo pipefail
PREVIOUS=${PREVIOUS:-76d7a7a}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
tree=${TREE:-$(mktemp -d)/previous}
git -C "$repo" worktree add --detach "$tree" "$PREVIOUS"
trap 'git -C "$repo" worktree remove --force "$tree"' EXIT
cp "$here/make_fixture.cpp" "$tree/tests/taxinvoice/make_fixture.cpp"
cat >> "$tree/tests/CMakeLists.txt" <<'CMAKE'
add_executable(make_previous_fixture taxinvoice/make_fixture.cpp support/testdb.cpp)
target_include_directories(make_previous_fixture PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/taxinvoice)
target_link_libraries(make_previous_fixture PRIVATE vimbo_taxinvoice vimbo_platform
  GTest::gtest_main Qt6::Core Qt6::Network)
target_compile_definitions(make_previous_fixture PRIVATE VIMBO_EDI_STANDIN_PROGRAM="unused")
CMAKE
(cd "$tree" && JOBS=${JOBS:-3} BUILD_TARGETS=make_previous_fixture scripts/build.sh)
work=$(mktemp -d)
export FIREBIRD_LOCK="$work/lock" ISC_USER=SYSDBA
mkdir -p "$FIREBIRD_LOCK"
FIXTURE_OUT="$work/PREVIOUS.FDB" QT_QPA_PLATFORM=offscreen "$tree/build/tests/make_previous_fixture"
gbak -b -g "$work/PREVIOUS.FDB" "$work/previous_release.fbk"
gzip -9 -n -c "$work/previous_release.fbk" > "$here/previous_release.fbk.gz"
rm -rf "$work"
