#!/bin/sh
# Tolva's sources as a subproject of the consumer's aarch64 cross build,
# whose rules run the tools of this machine (TOLVA_HOST_TOOLS_DIR, an install
# of this build): the build compiles no aarch64 copy of the tools, generates
# the files with the host's, and its program runs under qemu. Each target
# copy still builds when asked for by its target, and TOLVA_TARGET_TOOLS=ON
# builds and installs them all. Skipped (status 77) without the aarch64 cross
# compilers and qemu (scripts/bootstrap --cross).
#   cross_subproject_test.sh <Tolva source folder> <Tolva build folder> <scratch folder> <tools>
# <tools> are the names of the tools, separated by commas.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$1"
work="$3"
. "$here/build_checks.sh"
test_name=cross_subproject_test
for program in aarch64-linux-gnu-gcc aarch64-linux-gnu-g++ qemu-aarch64; do
  command -v "$program" >/dev/null || {
    echo "$test_name: skipped, $program is not installed (scripts/bootstrap --cross installs it)"
    exit 77
  }
done
rm -rf "$work"
mkdir -p "$work"
cmake --install "$2" --prefix "$work/host" >/dev/null
tools="$(echo "$4" | tr , ' ')"
consumer="$work/consumer"

cmake -S "$here/consumer" -B "$consumer" -G Ninja --toolchain "$source_dir/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DTOLVA_FROM=add_subdirectory -DTOLVA_SOURCE="$source_dir" -DTOLVA_HOST_TOOLS_DIR="$work/host/bin" \
  >"$work/configure.log" 2>&1 || fail "configuration failed: $(cat "$work/configure.log")"
out="$(build "$consumer")" || fail "the consumer does not build: $out"
for tool in $tools; do
  if echo "$out" | grep -Eq "Linking CXX executable .*/$tool\$"; then fail "the build linked the target's $tool: $out"; fi
done
echo "$out" | grep -Eq 'Linking CXX static library .*/libledger\.a$' || fail "the ledger was not built: $out"
grep -q '^#define xsin Tolva_sind2_u35sse2$' "$consumer/rename.h" || fail "rename.h is not hdrgen's output"
[ "$(elf_machine "$consumer/consumer")" = b700 ] || fail "the consumer program is not aarch64's"
out="$("$source_dir/cmake/toolchains/run-on-target.sh" qemu-aarch64 -L /usr/aarch64-linux-gnu "$consumer/consumer")" ||
  fail "the consumer program failed under qemu: $out"
[ "$out" = "consumer: _ZGVbN2v_sin_u35 ok" ] || fail "the consumer program printed: $out"

echo "-- a target copy of a tool builds when asked for"
cmake --build "$consumer" --target tolva_kwtag >/dev/null || fail "tolva_kwtag does not build"
[ "$(elf_machine "$consumer/tolva/filters/kwtag")" = b700 ] || fail "kwtag is not aarch64's"

echo "-- the install leaves the target copies out, and TOLVA_TARGET_TOOLS=ON installs them"
cmake "$consumer" -DTOLVA_INSTALL=ON >/dev/null
out="$(build "$consumer")" || fail "the build with TOLVA_INSTALL=ON failed: $out"
cmake --install "$consumer" --prefix "$work/without" >/dev/null
[ -f "$work/without/lib/libledger.a" ] || fail "the install has no ledger: $(find "$work/without")"
if [ -e "$work/without/bin" ] || [ -e "$work/without/share/man/man1" ]; then
  fail "the install has tools: $(find "$work/without")"
fi
# A misspelt value stops the configuration rather than counting as ON.
if out="$(cmake "$consumer" -DTOLVA_TARGET_TOOLS=OF 2>&1)"; then fail "TOLVA_TARGET_TOOLS=OF was taken: $out"; fi
echo "$out" | grep -q 'TOLVA_TARGET_TOOLS is "OF": it takes ON, OFF, or nothing' || fail "TOLVA_TARGET_TOOLS=OF: $out"
cmake "$consumer" -DTOLVA_TARGET_TOOLS=ON >/dev/null
out="$(build "$consumer")" || fail "the build with TOLVA_TARGET_TOOLS=ON failed: $out"
cmake --install "$consumer" --prefix "$work/with" >/dev/null
for tool in $tools; do
  [ "$(elf_machine "$work/with/bin/$tool")" = b700 ] || fail "the install has no aarch64 $tool"
done
echo "$test_name: passed"
