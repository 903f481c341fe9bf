#!/bin/sh
# The README's table of the quality gates names each gate that
# scripts/check runs, and no other: a row per gate, with its command
# `scripts/check <gate>`.
#   gates_test.sh <source folder>
set -eu
cd "$1"
gates="$(sed -n 's/^gates="\${\*:-\(.*\)}"$/\1/p' scripts/check | tr ' ' '\n' | sort)"
[ -n "$gates" ] || {
  echo "gates_test: scripts/check names no gates" >&2
  exit 1
}
rows="$(sed -n 's/^|.*| `scripts\/check \([a-z]*\)`.*|$/\1/p' README.md | sort)"
[ "$gates" = "$rows" ] || {
  echo "gates_test: scripts/check runs $(echo $gates), the README's table has rows for $(echo $rows)" >&2
  exit 1
}
