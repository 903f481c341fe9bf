#!/bin/sh
# Configuration refuses uses of the build rules that Makefiles could not run
# once and in order: a file without TARGET listed by several targets or by
# none, and a rule that reads a file another rule of its target generates.
#   rule_usage_test.sh <Tolva build folder> <scratch folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/build_checks.sh"
test_name=rule_usage_test
build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for case in "several-targets:the file is a source of several targets (first, second)" \
  "no-target:no target of this directory lists the file among its sources" \
  "read-in-same-target:whole.h is made from .*part.h, which a rule of the same target (first) generates"; do
  name="${case%%:*}"
  out="$(cmake -S "$here/rule_usage" -B "$work/$name" -DCASE="$name" -DCMAKE_PREFIX_PATH="$work/prefix" 2>&1)" &&
    fail "configuration accepted $name: $out"
  echo "$out" | tr -s ' \n' ' ' | grep -q "${case#*:}" || fail "configuration did not say why it refused $name: $out"
done
echo "rule_usage_test: passed"
