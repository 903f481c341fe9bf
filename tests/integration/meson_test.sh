#!/bin/sh
# The consumer project built with Meson against the installed tools and the
# ledger's pkg-config file: it builds and runs, a second build does nothing, a
# rebuilt tool that prints the same bytes reruns its rules and recompiles
# nothing, and a failing tool fails the build and leaves no file behind.
#   meson_test.sh <Tolva build folder> <scratch folder> [<link flags>]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
work="$2"
link_flags="${3:-}"
. "$here/build_checks.sh"
test_name="meson_test"
command -v meson >/dev/null || fail "meson is not installed (scripts/bootstrap installs it)"
build() { meson compile -C "$1" 2>&1; }
setup() {
  PATH="$tools:$PATH" PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" \
    meson setup "$1" "$here/consumer" ${link_flags:+"-Dc_link_args=$link_flags"} >"$1.log" 2>&1 ||
    fail "meson setup failed: $(cat "$1.log")"
}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
tools="$work/prefix/bin"
setup "$work/consumer"
build "$work/consumer" >/dev/null || fail "the consumer does not build: $(build "$work/consumer")"
"$work/consumer/consumer" || fail "the consumer program failed"
grep -q '^#define xsin Tolva_sind2_u35sse2$' "$work/consumer/rename.h" || fail "rename.h is not hdrgen's output"

echo "-- a second build does nothing"
expect_idle "the second build" "$(build "$work/consumer")"

echo "-- a rebuilt hdrgen with the same output reruns its rules once, and nothing else"
touch "$tools/hdrgen"
expect_rules_only "the build after the rebuilt hdrgen" "$(build "$work/consumer")"
expect_idle "the build after it" "$(build "$work/consumer")"

echo "-- a failing hdrgen fails the build and leaves no file"
failing_tool "$tools/hdrgen"
setup "$work/failing"
if out="$(build "$work/failing")"; then fail "the build succeeded with a failing hdrgen: $out"; fi
echo "$out" | grep -q "No space left on device" || fail "the tool's message was not shown: $out"
[ ! -e "$work/failing/rename.h" ] || fail "a failing hdrgen left rename.h"
echo "meson_test: passed"
