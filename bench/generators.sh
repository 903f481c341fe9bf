#!/bin/sh
# Start-up cost of the generators: each one against a minimal C program that
# prints the same bytes with a single write, timed in the same run.
#   bench/generators.sh <folder of the generators> <spawn_timer> [runs]
# (cmake --build build/bench --target tolva_run_generators_bench runs it.)
# Target: a ratio of 1.2 or less for each generator.
set -eu
bin="$1"
timer="$2"
runs="${3:-2000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A C program whose whole work is to write the given file's bytes.
minimal_printer() {
  name="$1" bytes="$2"
  {
    echo '#include <stdio.h>'
    echo 'static const unsigned char text[] = {'
    od -An -v -tu1 "$bytes" | sed 's/  */ /g; s/^ //; s/ $//; s/ /, /g; s/$/,/'
    echo '};'
    echo 'int main(void) { return fwrite(text, 1, sizeof text, stdout) == sizeof text ? 0 : 1; }'
  } >"$work/$name.c"
  cc -O2 -o "$work/$name" "$work/$name.c"
}

worst=0
bench() {
  tool="$1"
  shift
  "$bin/$tool" "$@" >"$work/$tool.out"
  minimal_printer "${tool}_minimal" "$work/$tool.out"
  "$timer" "$runs" "$work/${tool}_minimal" -- "$bin/$tool" "$@" | tee "$work/times"
  ratio="$(awk 'END { print $NF }' "$work/times")"
  worst="$(awk -v a="$worst" -v b="$ratio" 'BEGIN { print (b > a) ? b : a }')"
  echo
}

echo "Mean wall time per run over $runs runs (ratio against the minimal C program):"
bench hdrgen det_ 2 4 sse2
bench hdrgen det_ 2 4 __m128d __m128 __m128i __m128i __SSE2__ sse2
bench selgen 2 4 __m128d __m128 __m128i sse2 sse4 avx2128
bench vnamegen sse2 b 2 4
bench lanegen sse2 b -4
bench fwdgen 2 __m128d __m128i b sse2
bench declgen b 2 4 c 4 8 d 4 8 e 8 16 n 2 4
echo "worst ratio: $worst (target at most 1.2)"
awk -v r="$worst" 'BEGIN { exit !(r <= 1.2) }'
