#!/bin/sh
# Every manual page renders with man -l, and groff has no warning about it.
#   man_test.sh <page>...
set -eu
status=0
for page in "$@"; do
  warnings="$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)" || {
    echo "man_test: $page does not render" >&2
    status=1
  }
  if [ -n "$warnings" ]; then
    echo "man_test: $page: $warnings" >&2
    status=1
  fi
done
exit $status
