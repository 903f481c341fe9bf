#!/bin/sh
# The example multi-ISA library, built in parallel against the installed
# package under one CMake generator, with its symbol checks and reports: a
# second build does nothing, and after a rebuilt hdrgen that prints the same
# bytes one build reruns its rules and recompiles nothing, the next does
# nothing. The report runs what the CPU can: the masked calls of each
# vector-ABI letter whose build the CPU runs (e where it has AVX-512F) return
# and store what gcc's own clones do, each active lane at its own slot and no
# other slot touched, and so do the loops that gcc compiled for that ISA;
# what the CPU cannot run is skipped with the reason, as it is under
# qemu-x86_64 as a CPU without AVX2, where there is one.
#   example_test.sh <Tolva build folder> <scratch folder> [<generator>]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
work="$2"
generator="${3:-Ninja}"
. "$here/build_checks.sh"
. "$here/example_report.sh"
test_name="example_test ($generator)"

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/tools" >/dev/null
report_log="$work/example.log"
CMAKE_GENERATOR="$generator" "$here/../../examples/multi-isa/run.sh" "$work/tools" "$work" >"$report_log" 2>&1 || {
  cat "$report_log" >&2
  fail "the example does not build"
}
cat "$report_log"
expect_idle "the second build" "$(build "$work/build")"
touch "$work/tools/bin/hdrgen"
expect_rules_only "the build after a rebuilt hdrgen" "$(build "$work/build")"
expect_idle "the build after it" "$(build "$work/build")"

multi="The multi-ISA library (dispatchers and vector-ABI functions)"
loops="Loops of sin() and sinf() that gcc and clang vectorised, and who served their calls"
clone=", as gcc's inbranch clone does"
gcc_flags="-O3 -fopenmp-simd -fno-math-errno -fno-builtin-sincos"

# expect_build <width> <CPU feature> <letter> <build> <double lanes> <float lanes>:
# where the CPU has the feature, the report called the vector-ABI functions
# of the build, and gcc's loops for that build called them; elsewhere both
# say that the CPU cannot run them.
expect_build() {
  if grep -qw "$2" /proc/cpuinfo; then
    expect "$multi" "^$1-bit vector-ABI functions, ISA letter $3 \\(the $4 build\\):$"
    expect_masked "$multi" "$3" "$4" "$5" "$6" "$clone" "$clone"
    expect "$loops" "^  y\\[i\\] = sin\\(x\\[i\\]\\), 64 doubles +calls _ZGV$3N$5v_sin: 64 results served by $4$"
  else
    expect "$multi" "^$1-bit (functions: this CPU supports none of the ISA builds .*|vector-ABI functions, ISA letter $3 \\(the $4 build\\): this CPU lacks $2); none of them is called\\.$"
    expect "$loops" "^[^ ]+ $gcc_flags -m$2 \\(gcc [0-9.]+\\):$" "^  skipped: this CPU lacks .*$2"
  fi
}
expect_build 128 sse2 b sse2 2 4
expect_build 256 avx c avx 4 8
expect_build 256 avx2 d avx2 4 8
expect_build 512 avx512f e avx512f 8 16

# Each clang there is compiled its loops, and they ran.
for clang in clang clang-19; do
  if command -v "$clang" >/dev/null; then
    expect "$loops" "^$clang -O3 -ffast-math -fopenmp-simd -fveclib=libmvec -msse2 \\(clang [0-9.]+\\):$"
  else
    echo "$test_name: no $clang here, whose loops the example leaves out"
  fi
done

# The programs on a CPU with AVX and without AVX2 (so without AVX-512F),
# which qemu-x86_64 makes: what it cannot run is skipped with the reason, the
# rest still serves.
if ! command -v qemu-x86_64 >/dev/null; then
  echo "$test_name: not run on a CPU without AVX2: no qemu-x86_64 here"
else
  programs="$work/build"
  [ -e "$programs/report" ] || programs="$work/build/Release"
  report_log="$work/without_avx2.log"
  {
    echo "== report"
    qemu-x86_64 -cpu SandyBridge "$programs/report"
    echo "== vectorised_gcc_avx512f"
    qemu-x86_64 -cpu SandyBridge "$programs/vectorised_gcc_avx512f"
  } >"$report_log" 2>&1 || {
    cat "$report_log" >&2
    fail "a program failed on a CPU without AVX2"
  }
  expect report '^128-bit functions: of the ISA builds sse2 sse4 avx2128, the dispatchers chose sse4\.$' \
    '^256-bit functions: of the ISA builds avx avx2, the dispatchers chose avx\.$' \
    '^256-bit vector-ABI functions, ISA letter d \(the avx2 build\): this CPU lacks avx2; none of them is called\.$' \
    '^512-bit functions: this CPU supports none of the ISA builds avx512f; none of them is called\.$'
  expect_masked report b sse2 2 4 "$clone" "$clone"
  expect_masked report c avx 4 8 "$clone" "$clone"
  expect vectorised_gcc_avx512f "^  skipped: this CPU lacks avx512f, which the loops or the builds they call need; the build checked what the loops call$"
fi
echo "$test_name: passed"
