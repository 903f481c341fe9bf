#!/bin/sh
# Tolva's sources as a subproject of the consumer project, under one CMake
# generator: added with add_subdirectory(), with FetchContent from a source
# folder, or with FetchContent from a git repository (a local one that the
# test makes). The consumer has targets of its own named like Tolva's tools
# and library. The consumer's rules run the tools built in the same build: it
# builds and runs, Tolva's tests and benchmarks are not built and its install
# rules are off, a second build does nothing, a changed tool source rebuilds
# that tool and reruns only its rules, and the build after it does nothing.
#   subproject_test.sh <Tolva source folder> <Tolva build folder> <scratch folder> <how> <generator> <names>
# <how> is add_subdirectory, FetchContent-source or FetchContent-git; <names>
# are the names of Tolva's tools and library, separated by commas.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$1"
tolva_binary_dir="$2"
work="$3"
how="$4"
generator="$5"
own_targets="$(echo "$6" | tr , ';')"
. "$here/build_checks.sh"
test_name="subproject_test ($how, $generator)"

rm -rf "$work"
mkdir -p "$work"
copy_sources "$source_dir" "$work/tolva" "$tolva_binary_dir"
consumer="$work/consumer"
case "$how" in
  add_subdirectory)
    set -- -DTOLVA_FROM=add_subdirectory -DTOLVA_SOURCE="$work/tolva"
    tolva="$work/tolva"
    tolva_build="$consumer/tolva"
    ;;
  FetchContent-source)
    set -- -DTOLVA_FROM=FetchContent -DTOLVA_FETCH="SOURCE_DIR;$work/tolva"
    tolva="$work/tolva"
    tolva_build="$consumer/_deps/tolva-build"
    ;;
  FetchContent-git)
    git -C "$work/tolva" init -q
    git -C "$work/tolva" add -A
    git -C "$work/tolva" -c user.name=test -c user.email=test@localhost commit -qm "Tolva sources"
    commit="$(git -C "$work/tolva" rev-parse HEAD)"
    set -- -DTOLVA_FROM=FetchContent -DTOLVA_FETCH="GIT_REPOSITORY;file://$work/tolva;GIT_TAG;$commit"
    tolva="$consumer/_deps/tolva-src"
    tolva_build="$consumer/_deps/tolva-build"
    ;;
  *) fail "no such way to add the subproject: $how" ;;
esac
cmake -S "$here/consumer" -B "$consumer" -G "$generator" -DCONSUMER_OWN_TARGETS="$own_targets" "$@" \
  >"$work/configure.log" 2>&1 ||
  fail "configuration failed: $(cat "$work/configure.log")"
build "$consumer" >"$work/build.log" || fail "the consumer does not build: $(cat "$work/build.log")"
program="$consumer/consumer"
[ -x "$program" ] || program="$consumer/Debug/consumer"
"$program" || fail "the consumer program failed"
grep -q '^#define xsin Tolva_sind2_u35sse2$' "$consumer/rename.h" || fail "rename.h is not hdrgen's output"

echo "-- Tolva's tests, benchmarks and install are off"
built="$(find "$tolva_build" -type d \( -name tests -o -name bench \))"
[ -z "$built" ] || fail "Tolva's tests or benchmarks were configured: $built"
cmake --install "$consumer" --prefix "$work/installed" >/dev/null
[ ! -e "$work/installed" ] || fail "the install installed Tolva: $(find "$work/installed")"

echo "-- a second build does nothing"
expect_idle "the second build" "$(build "$consumer")"

echo "-- a changed selgen source rebuilds selgen and reruns its rules, and nothing else"
touch "$tolva/generators/selgen.cpp"
expect_only "the build after it" "$(build "$consumer")" 'Building CXX object .*selgen\.cpp\.o' \
  'Linking CXX executable .*selgen$' 'Generating dispatch\.h \(selgen\)'
expect_idle "the next build" "$(build "$consumer")"
echo "$test_name: passed"
