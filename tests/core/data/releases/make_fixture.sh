#!/usr/bin/env bash
# Makes own_step_<STEP>.fbk.gz beside this script: the database the release
# whose own step is STEP makes, signed in once and holding what
# make_fixture_<STEP>.cpp writes with that release's own routines, as gbak
# backs it up. Builds that release in a worktree of its own, which it
# removes afterwards.
#   STEP=20 make_fixture.sh    (main 76d7a7a)
#   STEP=21 make_fixture.sh    (main 8ab3d15)
set -euo pipefail
STEP=${STEP:?STEP names the own step of the release: 20 or 21}
case "$STEP" in
  20) RELEASE=${RELEASE:-76d7a7a} ;;
  21) RELEASE=${RELEASE:-8ab3d15} ;;
  *) echo "no release is known for own step $STEP" >&2; exit 1 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
tree=${TREE:-$(mktemp -d)/release}
git -C "$repo" worktree add --detach "$tree" "$RELEASE"
trap 'git -C "$repo" worktree remove --force "$tree"' EXIT
cp "$here/make_fixture_$STEP.cpp" "$tree/tests/taxinvoice/make_fixture.cpp"
cat >> "$tree/tests/CMakeLists.txt" <<'CMAKE'
add_executable(make_release_fixture taxinvoice/make_fixture.cpp support/testdb.cpp)
target_include_directories(make_release_fixture PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/taxinvoice)
target_link_libraries(make_release_fixture PRIVATE vimbo_taxinvoice vimbo_platform
  GTest::gtest_main Qt6::Core Qt6::Network)
target_compile_definitions(make_release_fixture PRIVATE VIMBO_EDI_STANDIN_PROGRAM="unused")
CMAKE
(cd "$tree" && JOBS=${JOBS:-3} BUILD_TARGETS=make_release_fixture scripts/build.sh)
work=$(mktemp -d)
export FIREBIRD_LOCK="$work/lock" ISC_USER=SYSDBA
mkdir -p "$FIREBIRD_LOCK"
FIXTURE_OUT="$work/RELEASE.FDB" QT_QPA_PLATFORM=offscreen "$tree/build/tests/make_release_fixture"
gbak -b -g "$work/RELEASE.FDB" "$work/release.fbk"
gzip -9 -n -c "$work/release.fbk" > "$here/own_step_$STEP.fbk.gz"
rm -rf "$work"
