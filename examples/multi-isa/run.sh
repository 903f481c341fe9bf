#!/bin/sh
# Builds the example multi-ISA library against an installed Tolva package and
# runs its programs.
#   examples/multi-isa/run.sh <Tolva install prefix> <output folder> [<cmake option>...]
# The build folder is <output folder>/build; every generated file is in its
# generated/ folder. CMAKE_GENERATOR chooses the generator (default: Ninja; a
# multi-configuration one builds the Release configuration alone); the options
# go to CMake's configure step (a toolchain file and TOLVA_HOST_TOOLS_DIR for a
# cross build). The build fails if a name that a generated file promises is
# not defined exactly once, if a masked function takes its arguments elsewhere
# than gcc's own masked clone of its shape, or if a vectorised loop calls
# other functions than it should; a program fails if a call was not served by
# the build that should have, or a masked call returned or stored otherwise
# than gcc's clone does.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 2 ] || {
  echo "usage: examples/multi-isa/run.sh <Tolva install prefix> <output folder> [<cmake option>...]" >&2
  exit 2
}
# The folders may be relative to the current one; CMake gets them absolute.
prefix="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
shift 2

log="$out/build.log"
echo "Building the example library in $out/build (log: $log)"
if ! { cmake -S "$here" -B "$out/build" -G "${CMAKE_GENERATOR:-Ninja}" -DCMAKE_PREFIX_PATH="$prefix" \
         -DCMAKE_BUILD_TYPE=Release -DCMAKE_CONFIGURATION_TYPES=Release "$@" &&
       cmake --build "$out/build" --parallel; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "run.sh: the example build failed; the whole log is $log" >&2
  exit 1
fi
# The build's checks, and what it left out and why.
grep -E 'defined exactly once|own inbranch clones|its loops call|leaves out|builds none to compare' "$log" |
  sed 's/^-- /  /'

programs="$out/build/run_programs.sh"
[ -e "$programs" ] || programs="$out/build/Release/run_programs.sh"
"$programs"
echo
echo "Generated files: $out/build/generated"
(cd "$out/build/generated" && find . -type f | sort | sed 's|^\./|  |')
