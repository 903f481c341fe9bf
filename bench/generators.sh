#!/bin/sh
# Start-up cost of the generators: each one against a minimal C program that
# prints the same bytes with a single write, timed in the same run.
#   bench/generators.sh [runs]      (tools from build/release; default 2000 runs)
# Target: a ratio of 1.2 or less for each generator.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-2000}"
cmake --workflow --preset release >/dev/null
bin="$root/build/release/generators"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 -o "$work/spawn_timer" "$root/bench/spawn_timer.cpp"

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

bench() {
  tool="$1"; shift
  "$bin/$tool" "$@" >"$work/$tool.out"
  minimal_printer "${tool}_minimal" "$work/$tool.out"
  "$work/spawn_timer" "$runs" "$work/${tool}_minimal" -- "$bin/$tool" "$@"
  echo
}

echo "Mean wall time per run over $runs runs (ratio against the minimal C program):"
bench hdrgen det_ 2 4 sse2
bench hdrgen det_ 2 4 __m128d __m128 __m128i __m128i __SSE2__ sse2
bench selgen 2 4 __m128d __m128 __m128i sse2 sse4 avx2128
bench vnamegen sse2 b 2 4
bench lanegen sse2 b -4
bench fwdgen 2 __m128d __m128i b sse2
