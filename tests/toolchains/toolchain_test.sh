#!/bin/sh
# Each cross toolchain file, as a user's build uses it: a ledger program built
# with it saves and loads a map in a fresh folder of the real /tmp, run under
# the toolchain's emulator, and the file is there. A toolchain whose compiler
# or emulator this machine lacks is skipped; with none at all, so is the test.
#   toolchain_test.sh <source folder> <work folder>
set -eu
source="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
ran=0
for toolchain in "$source"/cmake/toolchains/*-linux-gnu.cmake; do
  target="$(basename "$toolchain" .cmake)"
  if ! command -v "$target-g++" >/dev/null; then
    echo "toolchain_test: $target skipped: no $target-g++ here"
    continue
  fi
  map="$(mktemp -d /tmp/tolva-toolchain-XXXXXX)/map"
  build="$work/$target"
  cmake -S "$source/tests/toolchains/ledger_program" -B "$build" -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DTOLVA_SOURCE_DIR="$source" -DMAP_FILE="$map" >"$build.log" 2>&1 &&
    cmake --build "$build" >>"$build.log" 2>&1 || {
    cat "$build.log" >&2
    echo "toolchain_test: $target: the ledger program does not build" >&2
    exit 1
  }
  if ! ctest --test-dir "$build" --verbose >>"$build.log" 2>&1; then
    if grep -q 'exec: qemu-[^:]*: not found' "$build.log"; then
      echo "toolchain_test: $target skipped: its emulator is not installed"
      rm -rf "$(dirname "$map")"
      continue
    fi
    cat "$build.log" >&2
    echo "toolchain_test: $target: the ledger program failed under the emulator" >&2
    exit 1
  fi
  grep -q ': seen$' "$build.log" || {
    cat "$build.log" >&2
    echo "toolchain_test: $target: the program did not print the value it saved" >&2
    exit 1
  }
  grep -q ' 2a : seen$' "$map" || {
    echo "toolchain_test: $target: $map does not hold the map the program saved" >&2
    exit 1
  }
  rm -rf "$(dirname "$map")"
  echo "toolchain_test: $target: the ledger program saved and loaded $map"
  ran=$((ran + 1))
done
[ "$ran" -gt 0 ] || exit 77
