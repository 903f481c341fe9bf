#!/bin/sh
# The suite run from the sources as a user unpacks them, without .git, and
# from a git checkout of them, each built in a folder inside the sources that
# is not named build/ or out/ (_build): the tests that copy the sources copy
# the sources alone, not the build folder that runs them. Runs one such test
# there, the subproject test, and checks its copy.
#   source_archive_test.sh <Tolva source folder> <Tolva build folder> <scratch folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/build_checks.sh"
test_name=source_archive_test
work="$3"
rm -rf "$work"
mkdir -p "$work"
copy_sources "$1" "$work/sources" "$2"
expected="$(cd "$work/sources" && find . -type f | wc -l)"

for form in archive checkout; do
  tree="$work/$form/tolva-0.1.0"
  mkdir -p "$work/$form"
  cp -R "$work/sources" "$tree"
  if [ "$form" = checkout ]; then
    git -C "$tree" init -q
    git -C "$tree" add -A
    git -C "$tree" -c user.name=test -c user.email=test@localhost commit -qm "Tolva sources"
  fi
  cmake -S "$tree" -B "$tree/_build" -G Ninja >"$work/$form/configure.log" 2>&1 ||
    fail "the $form does not configure: $(cat "$work/$form/configure.log")"
  ctest --test-dir "$tree/_build" -R '^subproject_add_subdirectory_ninja$' --timeout 300 --output-on-failure \
    >"$work/$form/ctest.log" 2>&1 || fail "the subproject test fails in the $form: $(cat "$work/$form/ctest.log")"
  copy="$tree/_build/tests/integration/subproject_add_subdirectory_ninja_work/tolva"
  [ ! -e "$copy/_build" ] || fail "the $form's copy of the sources holds its build folder"
  copied="$(cd "$copy" && find . -type f | wc -l)"
  [ "$copied" -eq "$expected" ] || fail "the $form's copy has $copied files, the sources $expected"
  echo "-- the $form built in _build: the subproject test passes, its copy has $copied files"
done
echo "$test_name: passed"
