# Shell functions of the tests that read the example's output (sourced):
# report_log names the file that holds it; fail() is the test's own.

# section <heading>: the lines under a heading of the output, up to the next one.
section() { awk -v heading="== $1" '$0 == heading { inside = 1; next } /^== / { inside = 0 } inside' "$report_log"; }

# expect <heading> <extended regular expression>...: each matches a line of the section.
expect() {
  heading="$1"
  shift
  for pattern in "$@"; do
    section "$heading" | grep -Eq -- "$pattern" || fail "no line matches '$pattern' under '$heading'"
  done
}

# active_lanes <lanes>: "lane 1 of 2", "lanes 1 3 of 4": the active lanes of
# the report's masked calls, every other one from lane 1 (or the only one).
active_lanes() {
  case "$1" in
    1) echo "lane 0 of 1" ;;
    2) echo "lane 1 of 2" ;;
    *) echo "lanes $(seq -s ' ' 1 2 $(($1 - 1))) of $1" ;;
  esac
}

# expect_masked <heading> <letter> <build> <double lanes> <float lanes> <note> <mixed note>:
# the masked calls of a vector-ABI build, each of sin and sinf returning its
# active lanes, each of sincos, sincosf, modf and modff storing each active
# lane's results at its own slot and no other; the note follows the calls of
# which gcc has a clone, the mixed note those whose parameters mix sizes
# (sincosf and modff: a float and a 64-bit pointer), of which gcc may have
# none.
expect_masked() {
  dp=$4 sp=$5
  [ "$2" != s ] || dp=x sp=x
  dp_lanes="$(active_lanes "$4")" sp_lanes="$(active_lanes "$5")"
  own_dp="at their own slots" own_sp="at their own slots"
  [ "$4" -gt 2 ] || own_dp="at its own slot"
  [ "$5" -gt 2 ] || own_sp="at its own slot"
  expect "$1" \
    "^  _ZGV$2M${dp}v_sin_u35\\(x, m\\) +returned $dp_lanes$6, served by $3$" \
    "^  _ZGV$2M${sp}v_sinf_u35\\(x, m\\) +returned $sp_lanes$6, served by $3$" \
    "^  _ZGV$2M${dp}vl8l8_sincos_u35\\(x, s, c, m\\) +stored $dp_lanes $own_dp$6, served by $3$" \
    "^  _ZGV$2M${sp}vl4l4_sincosf_u35\\(x, s, c, m\\) +stored $sp_lanes $own_sp$7, served by $3$" \
    "^  _ZGV$2M${dp}vl8_modf\\(x, i, m\\) +stored $dp_lanes $own_dp$6, served by $3$" \
    "^  _ZGV$2M${sp}vl4_modff\\(x, i, m\\) +stored $sp_lanes $own_sp$7, served by $3$"
}
