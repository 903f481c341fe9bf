#!/bin/sh
# Many concurrent runs of one build rule on one output, as parallel builds
# make them, with readers polling the output all the while: every run exits 0,
# and no reader ever sees the output missing, empty or partial; no temporary
# file is left behind.
#   rule_stress_test.sh <Tolva source folder> <scratch folder> [<runs at once> [<rounds>]]
set -eu
source_dir="$1"
work="$2"
width="${3:-16}"
rounds="${4:-10}"
readers=4
fail() {
  echo "rule_stress_test: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work/out"
# Two versions of a large file; the tool prints one of them in two halves,
# with a pause between, so that a write in place would be seen half done.
seq 1 40000 | sed 's/^/#define line_/' >"$work/a"
seq 2 40001 | sed 's/^/#define line_/' >"$work/b"
cat >"$work/tool" <<TOOL
#!/bin/sh
head -c 100000 "$work/\$1"
sleep 0.02
tail -c +100001 "$work/\$1"
TOOL
chmod +x "$work/tool"
output="$work/out/generated.h"
cp "$work/a" "$output"

# read_loop <n>: until the writers are done, takes whole copies of the output
# (one open each) and keeps every copy that is neither version.
read_loop() {
  snapshot="$work/snapshot.$1"
  while [ ! -e "$work/done" ]; do
    if ! cat "$output" >"$snapshot" 2>"$work/read.$1"; then
      echo "reader $1: $(cat "$work/read.$1")" >>"$work/violations"
    elif ! cmp -s "$snapshot" "$work/a" && ! cmp -s "$snapshot" "$work/b"; then
      mv "$snapshot" "$work/bad.$1.$(date +%s%N)"
      echo "reader $1: a partial output ($(wc -c <"$work/bad.$1."*)) bytes)" >>"$work/violations"
    fi
  done
}
for reader in $(seq "$readers"); do
  read_loop "$reader" &
done

runs=0
failures=0
for round in $(seq "$rounds"); do
  pids=""
  for run in $(seq "$width"); do
    version=a
    [ $(((round + run) % 2)) -eq 0 ] || version=b
    cmake -DOUTPUT="$output" -DSTAMP="$work/stamp" -P "$source_dir/cmake/TolvaRunTool.cmake" -- "$work/tool" "$version" \
      >"$work/run.$run.log" 2>&1 &
    pids="$pids $!"
  done
  run=0
  for pid in $pids; do
    run=$((run + 1))
    runs=$((runs + 1))
    if ! wait "$pid"; then
      failures=$((failures + 1))
      cat "$work/run.$run.log" >&2
    fi
  done
done
touch "$work/done"
wait

echo "rule_stress_test: $runs runs, $width at once, $readers readers; $failures runs failed"
[ "$failures" -eq 0 ] || fail "$failures of $runs runs failed"
[ ! -e "$work/violations" ] || fail "readers saw a bad output: $(sort "$work/violations" | uniq -c)"
cmp -s "$output" "$work/a" || cmp -s "$output" "$work/b" || fail "the output is neither version"
leftovers="$(find "$work/out" -name '.*.tmp')"
[ -z "$leftovers" ] || fail "temporary files were left behind: $leftovers"
echo "rule_stress_test: passed"
