#!/bin/sh
# The main job cross-built for aarch64 and run under qemu, as a user runs it
# (scripts/example --arch aarch64): the symbol checks of the build pass, the
# masked functions take their arguments where gcc's own clones do, gcc's
# vectorised loops call the Advanced SIMD functions of the library of both
# widths (short loops the 64-bit ones) and those of clang and clang-19 the
# scalar ones, and the report, on CPUs with 128-bit SVE, 512-bit SVE and no
# SVE, shows each call served by its build, the masked calls (sincos and modf
# among them) returning and storing what gcc's clones do, each active lane at
# its own slot and no other slot touched, and no SVE build called where the
# CPU has no SVE.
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
report_log="$log"
. "$root/tests/integration/example_report.sh"

"$root/scripts/example" --arch aarch64 "$work/out" >"$log" 2>&1 || {
  cat "$log" >&2
  fail "scripts/example --arch aarch64 failed"
}

for library in libtolva_example libtolva_example_advsimd_alias libtolva_example_advsimd_forward; do
  grep -Eq "^  $library\.a: each of the [0-9]+ names the generated files promise is defined exactly once$" "$log" ||
    fail "no symbol check of $library.a"
done
for build in advsimd64 advsimd; do
  grep -Eq "^  vabi_$build: its 8 masked functions of the shapes that gcc clones take their arguments and mask in the registers of gcc's own inbranch clones \(the mask in v1, v2, v3\)$" \
    "$log" || fail "no comparison of vabi_$build with gcc's clones"
done
grep -q '^  vectorised_gcc_advsimd: its loops call _ZGVnN2v_sin; _ZGVnN4v_sinf; _ZGVnN2v_sin and sin; _ZGVnN4v_sinf and _ZGVnN2v_sinf (a loop each)' \
  "$log" || fail "no check of gcc's vectorised loops' calls"
for clang in clang clang-19; do
  if ! command -v "$clang" >/dev/null; then
    echo "example_aarch64_test: no $clang here, whose loops the example leaves out"
    continue
  fi
  client="$(echo "$clang" | tr -d -)"
  grep -q "^  vectorised_${client}_advsimd: its loops call sin; sinf; sin; sinf (a loop each)$" "$log" ||
    fail "no check of $clang's vectorised loops' calls"
done

multi="The multi-ISA library (dispatchers and vector-ABI functions), on qemu-aarch64 -cpu"
for cpu in sve128=on sve512=on sve=off; do
  heading="$multi max,$cpu"
  expect "$heading" '^  _ZGVnN1v_sin_u35\(x\) +served by advsimd64$' '^  _ZGVnN2v_sinf_u35\(x\) +served by advsimd64$' \
    '^  _ZGVnN2v_sin_u35\(x\) +served by advsimd$' '^  _ZGVnN4v_sinf_u35\(x\) +served by advsimd$'
  expect_masked "$heading" n advsimd64 1 2 ", as gcc's inbranch clone does" ""
  expect_masked "$heading" n advsimd 2 4 ", as gcc's inbranch clone does" ""
done
for length in 128 512; do
  heading="$multi max,sve$length=on"
  expect "$heading" "^scalable functions: the sve build, with vectors of $length bits\.$" \
    '^  Tolva_sindx_u35sve\(x\) +served by sve$' \
    '^  _ZGVsNxv_sin_u35\(x\) +served by sve$' \
    '^  _ZGVsNxv_sinf_u35\(x\) +served by sve$'
  expect_masked "$heading" s sve $((length / 64)) $((length / 32)) "" ""
done

off="$multi max,sve=off"
expect "$off" '^scalable functions: this CPU supports none of the ISA builds sve; none of them is called\.$'
if section "$off" | grep -q 'sve$'; then
  fail "an SVE build was called on a CPU without SVE"
fi

loops="Loops of sin() and sinf() that gcc and clang vectorised, and who served their calls"
expect "$loops" \
  '^  y\[i\] = sin\(x\[i\]\), 64 doubles +calls _ZGVnN2v_sin: 64 results served by advsimd$' \
  '^  y\[i\] = sinf\(x\[i\]\), 64 floats +calls _ZGVnN4v_sinf: 64 results served by advsimd$' \
  '^  y\[i\] = sin\(x\[i\]\), 3 doubles +calls _ZGVnN2v_sin and sin: 2 results served by advsimd, 1 by libm$' \
  '^  y\[i\] = sinf\(x\[i\]\), 6 floats +calls _ZGVnN4v_sinf and _ZGVnN2v_sinf: 4 results served by advsimd, 2 by advsimd64$' \
  '^  y\[i\] = sinf\(x\[i\]\), 6 floats +calls sinf: 6 results served by libm$'
echo "example_aarch64_test: passed"
