#!/bin/sh
# The example multi-ISA library, built in parallel against the installed
# package under one CMake generator, with its symbol checks and reports: a
# second build does nothing, and after a rebuilt hdrgen that prints the same
# bytes one build reruns its rules and recompiles nothing, the next does
# nothing. On a CPU without some ISA the report says which widths it could not
# call.
#   example_test.sh <Tolva build folder> <scratch folder> [<generator>]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
work="$2"
generator="${3:-Ninja}"
. "$here/build_checks.sh"
test_name="example_test ($generator)"

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/tools" >/dev/null
CMAKE_GENERATOR="$generator" "$here/../../examples/multi-isa/run.sh" "$work/tools" "$work" ||
  fail "the example does not build"
expect_idle "the second build" "$(build "$work/build")"
touch "$work/tools/bin/hdrgen"
expect_rules_only "the build after a rebuilt hdrgen" "$(build "$work/build")"
expect_idle "the build after it" "$(build "$work/build")"
echo "example_test ($generator): passed"
