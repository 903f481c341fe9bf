#!/bin/sh
# The main job cross-built for aarch64 and run under qemu, as a user runs it
# (scripts/example --arch aarch64): the symbol checks of the build pass, gcc's
# vectorised loops call the Advanced SIMD functions of the library, and the
# report, on CPUs with 128-bit SVE, 512-bit SVE and no SVE, shows each call
# served by its build, the masked calls storing exactly their active lanes,
# and no SVE build called where the CPU has no SVE.
#   tests/integration/example_aarch64_test.sh <work folder>
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$1"
rm -rf "$work"
mkdir -p "$work"
log="$work/example.log"

fail() {
  echo "example_aarch64_test: $*" >&2
  echo "(the main job's output is $log)" >&2
  exit 1
}

"$root/scripts/example" --arch aarch64 "$work/out" >"$log" 2>&1 || {
  cat "$log" >&2
  fail "scripts/example --arch aarch64 failed"
}

# The lines under a heading of the output, up to the next one.
section() { awk -v heading="== $1" '$0 == heading { inside = 1; next } /^== / { inside = 0 } inside' "$log"; }
# expect <section> <extended regular expression>...: each matches a line of the section.
expect() {
  heading="$1"
  shift
  for pattern in "$@"; do
    section "$heading" | grep -Eq -- "$pattern" || fail "no line matches '$pattern' under '$heading'"
  done
}

for library in libtolva_example libtolva_example_advsimd_alias libtolva_example_advsimd_forward; do
  grep -Eq "^  $library\.a: each of the [0-9]+ names the generated files promise is defined exactly once$" "$log" ||
    fail "no symbol check of $library.a"
done
grep -q '^  vectorised_advsimd: the vectorised loops call _ZGVnN2v_sin and _ZGVnN4v_sinf, which the program defines$' \
  "$log" || fail "no check of the vectorised loops' calls"

multi="The multi-ISA library (dispatchers and vector-ABI functions), on qemu-aarch64 -cpu"
advsimd='^  _ZGVnN2v_sin_u35\(x\) +served by advsimd$'
for length in 128 512; do
  doubles=$((length / 64))
  floats=$((length / 32))
  expect "$multi max,sve$length=on" "$advsimd" \
    "^scalable functions: the sve build, with vectors of $length bits\.$" \
    '^  Tolva_sindx_u35sve\(x\) +served by sve$' \
    '^  _ZGVsNxv_sin_u35\(x\) +served by sve$' \
    '^  _ZGVsNxv_sinf_u35\(x\) +served by sve$' \
    '^  _ZGVsMxv_sin_u35\(x, m\) +served by sve$' \
    "^  _ZGVsMxvl8l8_sincos_u35\(x, s, c, m\) +stored lanes $(seq -s ' ' 0 2 $((doubles - 1))) of $doubles \(exactly the active ones\), served by sve$" \
    "^  _ZGVsMxvl4l4_sincosf_u35\(x, s, c, m\) +stored lanes $(seq -s ' ' 0 2 $((floats - 1))) of $floats \(exactly the active ones\), served by sve$"
done

off="$multi max,sve=off"
expect "$off" "$advsimd" '^scalable functions: this CPU supports none of the ISA builds sve; none of them is called\.$'
if section "$off" | grep -q 'sve$'; then
  fail "an SVE build was called on a CPU without SVE"
fi

expect "Loops of sin() and sinf() that gcc vectorised into calls of the library" \
  '^  y\[i\] = sin\(x\[i\]\) +calls _ZGVnN2v_sin: 64 of 64 results served by advsimd$' \
  '^  y\[i\] = sinf\(x\[i\]\) +calls _ZGVnN4v_sinf: 64 of 64 results served by advsimd$'
echo "example_aarch64_test: passed"
