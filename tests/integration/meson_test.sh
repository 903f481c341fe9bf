#!/bin/sh
# The consumer project built with Meson, one way per run:
#  - installed: the installed tools (found on PATH) and the ledger's
#    pkg-config file; it builds and runs, a second build does nothing, a
#    rebuilt tool that prints the same bytes reruns its rules and recompiles
#    nothing, and a failing tool fails the build and leaves no file behind;
#  - subproject: Tolva's CMake project as the subproject subprojects/tolva
#    (Meson's cmake module), tools and library built in the same build; a
#    changed tool source rebuilds that tool and reruns only its rules;
#  - cross: built for aarch64 and run under qemu, the tools of this machine
#    found with native: true, the ledger built for aarch64 by the subproject
#    (skipped, status 77, where the cross compilers or qemu are missing:
#    scripts/bootstrap --cross installs them).
#   meson_test.sh <Tolva source folder> <Tolva build folder> <scratch folder> <way> [<link flags>]
# The link flags are those the Tolva build's libraries need (its sanitizers).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$1"
build="$2"
work="$3"
way="$4"
link_flags="${5:-}"
. "$here/build_checks.sh"
test_name="meson_test ($way)"
command -v meson >/dev/null || fail "meson is not installed (scripts/bootstrap installs it)"
if [ "$way" = cross ]; then
  for program in aarch64-linux-gnu-gcc aarch64-linux-gnu-g++ qemu-aarch64; do
    command -v "$program" >/dev/null || {
      echo "$test_name: skipped, $program is not installed (scripts/bootstrap --cross installs it)"
      exit 77
    }
  done
fi
build() { meson compile -C "$1" 2>&1; }
# setup <build folder> <meson option>...: the consumer configured in <build folder>.
setup() {
  folder="$1"
  shift
  PATH="$tools:$PATH" PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" \
    meson setup "$folder" "$project" ${link_flags:+"-Dc_link_args=$link_flags"} "$@" >"$folder.log" 2>&1 ||
    fail "meson setup failed: $(cat "$folder.log")"
}

# The link flags are those of the installed library (its sanitizers); the
# subproject builds a library of its own.
[ "$way" = installed ] || link_flags=""

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
tools="$work/prefix/bin"
project="$here/consumer"
consumer="$work/consumer"
if [ "$way" != installed ]; then
  # A project of its own, with the sources of Tolva as its subproject.
  project="$work/project"
  cp -R "$here/consumer" "$project"
  copy_sources "$source_dir" "$project/subprojects/tolva" "$build"
fi
case "$way" in
  installed) setup "$consumer" ;;
  subproject) setup "$consumer" -Dtolva=subproject ;;
  cross)
    printf "[constants]\ntolva_source = '%s'\n" "$source_dir" >"$work/tolva-source.ini"
    setup "$consumer" -Dtolva=subproject --cross-file "$work/tolva-source.ini" --cross-file "$here/meson-aarch64-linux-gnu.ini"
    ;;
  *) fail "no such way to build the consumer: $way" ;;
esac
build "$consumer" >"$work/build.log" || fail "the consumer does not build: $(cat "$work/build.log")"
meson test -C "$consumer" >"$work/test.log" 2>&1 || fail "the consumer program failed: $(cat "$work/test.log")"
grep -q '^#define xsin Tolva_sind2_u35sse2$' "$consumer/rename.h" || fail "rename.h is not hdrgen's output"

echo "-- a second build does nothing"
expect_idle "the second build" "$(build "$consumer")"

case "$way" in
installed)
  echo "-- a rebuilt hdrgen with the same output reruns its rules once, and nothing else"
  touch "$tools/hdrgen"
  expect_rules_only "the build after the rebuilt hdrgen" "$(build "$consumer")"
  expect_idle "the build after it" "$(build "$consumer")"

  echo "-- a failing hdrgen fails the build and leaves no file"
  failing_tool "$tools/hdrgen"
  setup "$work/failing"
  if out="$(build "$work/failing")"; then fail "the build succeeded with a failing hdrgen: $out"; fi
  echo "$out" | grep -q "No space left on device" || fail "the tool's message was not shown: $out"
  [ ! -e "$work/failing/rename.h" ] || fail "a failing hdrgen left rename.h"
  ;;
subproject)
  echo "-- a changed selgen source rebuilds selgen and reruns its rules, and nothing else"
  touch "$project/subprojects/tolva/generators/selgen.cpp"
  expect_only "the build after it" "$(build "$consumer")" 'Compiling C\+\+ object .*selgen\.cpp\.o' \
    'Linking target subprojects/tolva/tolva_selgen$' 'Generating dispatch\.h'
  expect_idle "the next build" "$(build "$consumer")"
  ;;
cross)
  echo "-- the rules ran this machine's tools; the program is aarch64's"
  grep -q "$tools/hdrgen" "$consumer/build.ninja" || fail "the rules do not run the tools of $tools"
  machine="$(elf_machine "$consumer/consumer")"
  [ "$machine" = b700 ] || fail "the consumer is not an aarch64 program (ELF machine $machine)"
  ;;
esac
echo "$test_name: passed"
