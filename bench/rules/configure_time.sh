#!/bin/sh
# Configure time of the build rules: a project of N rules whose outputs one
# library lists among its sources, once with TARGET on every rule and once
# without (the rules then find their target at the end of the directory),
# configured in the same run. Each time is the median of a few runs of a
# configuration whose compilers are already known.
#   bench/rules/configure_time.sh <Tolva build folder> [<rule count>...]
# (cmake --build build/bench --target tolva_run_rules_bench runs it.)
# Target: 1,000 rules without TARGET within twice the time of 1,000 with it.
set -eu
build="$1"
shift
counts="${*:-10 100 1000}"
runs=5
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# project <folder> <rule count> <TARGET arguments>
project() {
  mkdir -p "$1"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(RuleCount LANGUAGES C)'
    echo 'find_package(Tolva CONFIG REQUIRED)'
    echo 'file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty.c "int empty;\n")'
    echo 'set(outputs "")'
    echo "foreach(i RANGE 1 $2)"
    echo "  tolva_rename_header(OUTPUT rename_\${i}.h PREFIX det_ DP_WIDTH 2 SP_WIDTH 4 ISA isa\${i} $3)"
    echo '  list(APPEND outputs ${CMAKE_CURRENT_BINARY_DIR}/rename_${i}.h)'
    echo 'endforeach()'
    echo 'add_library(headers OBJECT ${CMAKE_CURRENT_BINARY_DIR}/empty.c ${outputs})'
  } >"$1/CMakeLists.txt"
}

# seconds <folder>: the median wall time of reconfiguring <folder>'s build.
seconds() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  for run in $(seq "$runs"); do
    start=$(date +%s%N)
    cmake "$1/build" >/dev/null
    echo $(($(date +%s%N) - start))
  done | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e9 }'
}

echo "Configure time of N rules (median of $runs runs; ratio: without TARGET against with it)"
printf '%8s %14s %17s %7s\n' rules "with TARGET" "without TARGET" ratio
ratio=0
for count in $counts; do
  project "$work/with_$count" "$count" "TARGET generated"
  project "$work/without_$count" "$count" ""
  with="$(seconds "$work/with_$count")"
  without="$(seconds "$work/without_$count")"
  ratio="$(awk -v a="$without" -v b="$with" 'BEGIN { printf "%.2f", a / b }')"
  printf '%8s %12s s %15s s %7s\n' "$count" "$with" "$without" "$ratio"
done
echo "ratio at $count rules: $ratio (target at most 2)"
awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }'
