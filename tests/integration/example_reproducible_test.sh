#!/bin/sh
# The example's generated files are the same bytes in every checkout and
# build folder: two copies of the example in different places (one path with
# a space), configured in different build folders, generate identical trees.
# Only the generated files are built (Ninja builds a file it is asked for).
#   example_reproducible_test.sh <Tolva build folder> <scratch folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
work="$2"
. "$here/build_checks.sh"
test_name=example_reproducible_test

rm -rf "$work"
mkdir -p "$work/one" "$work/checkout two"
cmake --install "$build" --prefix "$work/tools" >/dev/null
# generate <checkout> <build folder>: the example's generated/ folder.
generate() {
  cp -R "$here/../../examples/multi-isa" "$1"
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_PREFIX_PATH="$work/tools" -DCMAKE_BUILD_TYPE=Release >"$2.log" 2>&1 ||
    fail "the example does not configure: $(cat "$2.log")"
  files="$(ninja -C "$2" -t targets all | sed -n 's|^\(generated/[^:]*\): .*|\1|p')"
  [ -n "$files" ] || fail "the example's build knows no generated files"
  # shellcheck disable=SC2086
  ninja -C "$2" $files >>"$2.log" 2>&1 || fail "the generated files do not build: $(cat "$2.log")"
}
generate "$work/one/example" "$work/one/build"
generate "$work/checkout two/multi-isa" "$work/checkout two/build folder"
count="$(find "$work/one/build/generated" -type f | wc -l)"
diff -r "$work/one/build/generated" "$work/checkout two/build folder/generated" >"$work/diff" ||
  fail "the generated files differ: $(head -n 40 "$work/diff")"
echo "$test_name: $count generated files, the same in both builds"
echo "$test_name: passed"
