#!/bin/sh
# Throughput of kwtag on 64 MiB of this machine's own headers, against
# `tr a-z A-Z` (a trivial byte filter with the same I/O) and against a plain
# per-character implementation with a linear keyword scan (kwtag_literal),
# whose output must be identical to kwtag's.
#
# Usage: kwtag_bench.sh <kwtag> <kwtag_literal>
# Targets: kwtag takes at most 4 times as long as tr, and is at least 50 times
# faster than the plain implementation. Exits non-zero when the outputs differ
# or a target is missed.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 <kwtag> <kwtag_literal>" >&2
  exit 2
fi
kwtag=$1
literal=$2
corpusBytes=67108864
keywordCount=1000
suffix=_k
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The corpus: every header under /usr/include in name order, repeated if the
# machine has fewer than 64 MiB of them, cut at exactly 64 MiB.
headers=$(find /usr/include -type f -name '*.h' | sort)
if [ -z "$headers" ]; then
  echo "kwtag_bench: no header files under /usr/include" >&2
  exit 1
fi
: >"$work/pool"
while [ "$(wc -c <"$work/pool")" -lt "$corpusBytes" ]; do
  printf '%s\n' "$headers" | xargs cat >>"$work/pool"
done
head -c "$corpusBytes" "$work/pool" >"$work/corpus.h"
rm "$work/pool"

# The keywords: distinct identifiers drawn from the corpus's occurrences, so
# that frequent names are as likely as they are in real use; fixed seeds keep
# the set the same from run to run on one machine.
grep -aoE '[A-Za-z_][A-Za-z0-9_]*' "$work/corpus.h" |
  awk 'BEGIN { srand(1) } rand() < 0.002 && !seen[$0]++' |
  awk 'BEGIN { srand(2) } { print rand() "\t" $0 }' | sort -k1,1 | cut -f2 |
  head -n "$keywordCount" >"$work/keywords.txt"
if [ "$(wc -l <"$work/keywords.txt")" -ne "$keywordCount" ]; then
  echo "kwtag_bench: the corpus has fewer than $keywordCount distinct identifiers" >&2
  exit 1
fi

now() { date +%s%N; }

# Best wall-clock time of $1 runs of the command given after it, in
# nanoseconds. The command writes its output to the file named in $2, which
# is removed before each run so that no run pays for truncating the last one.
best() {
  runs=$1
  output=$2
  shift 2
  bestTime=
  while [ "$runs" -gt 0 ]; do
    rm -f "$output"
    start=$(now)
    "$@"
    elapsed=$(($(now) - start))
    if [ -z "$bestTime" ] || [ "$elapsed" -lt "$bestTime" ]; then bestTime=$elapsed; fi
    runs=$((runs - 1))
  done
  echo "$bestTime"
}

runTr() { tr a-z A-Z <"$work/corpus.h" >"$work/tr.out"; }
runKwtag() { "$kwtag" "$work/corpus.h" "$work/keywords.txt" "$suffix" >"$work/kwtag.out"; }
runLiteral() { "$literal" "$work/corpus.h" "$work/keywords.txt" "$suffix" >"$work/literal.out"; }

trTime=$(best 5 "$work/tr.out" runTr)
kwtagTime=$(best 5 "$work/kwtag.out" runKwtag)
literalTime=$(best 1 "$work/literal.out" runLiteral)

outputBytes=$(wc -c <"$work/kwtag.out")
echo "corpus: $corpusBytes bytes of /usr/include headers; $keywordCount keywords; suffix $suffix"
echo "kwtag inserted $(((outputBytes - corpusBytes) / ${#suffix})) suffixes"
awk -v bytes="$corpusBytes" -v tr="$trTime" -v kw="$kwtagTime" -v lit="$literalTime" 'BEGIN {
  line = "%-22s %9.3f s %10.1f MiB/s\n"
  printf line, "tr a-z A-Z", tr / 1e9, bytes / 1048576 / (tr / 1e9)
  printf line, "kwtag", kw / 1e9, bytes / 1048576 / (kw / 1e9)
  printf line, "kwtag_literal", lit / 1e9, bytes / 1048576 / (lit / 1e9)
  printf "kwtag time / tr time:            %7.2f (target at most 4)\n", kw / tr
  printf "kwtag_literal time / kwtag time: %7.1f (target at least 50)\n", lit / kw
  exit !(kw <= 4 * tr && lit >= 50 * kw)
}' || missed=1

if cmp -s "$work/kwtag.out" "$work/literal.out"; then
  echo "outputs of kwtag and kwtag_literal: identical"
else
  echo "outputs of kwtag and kwtag_literal: DIFFERENT" >&2
  exit 1
fi
if [ "${missed:-0}" -ne 0 ]; then
  echo "kwtag_bench: a target was missed" >&2
  exit 1
fi
