#!/bin/bash
# Runs a program built for another machine on this one:
#   run-on-target.sh <runner> [-L <root>] [-0 <name>] [<qemu option>...] <program> [<argument>...]
# <runner> is a qemu-user program (qemu-s390x, ...), or "native" for a target
# this machine runs itself (i686 on x86-64).
#
# -L names the target's cross root (/usr/<triplet>). qemu's own -L would look
# up every absolute path there first, the root directory itself included, so
# that a program walking a path from / would find the cross root's /tmp (or
# none) instead of the machine's. Here only the program's dynamic loader and
# libraries come from the cross root: the loader is started from it, with its
# libraries, and runs the program. A static program runs as it is.
# -0 sets the program's zeroth argument, as qemu's -0 does. Other options are
# qemu's (-cpu max, ...), passed on to it.
set -eu
usage() {
  echo "usage: run-on-target.sh <qemu-... | native> [-L <root>] [-0 <name>] [<qemu option>...] <program> [<argument>...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
runner=$1
shift
root="" name=""
options=()
while [ $# -gt 0 ]; do
  case $1 in
    -L | -0)
      [ $# -ge 2 ] || usage
      if [ "$1" = -L ]; then root=$2; else name=$2; fi
      shift 2
      ;;
    -strace | -singlestep | -one-insn-per-tb) options+=("$1") && shift ;;
    -*)
      [ $# -ge 2 ] || usage
      options+=("$1" "$2") && shift 2
      ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
program=$1
shift
command -v readelf >/dev/null || {
  echo "run-on-target.sh: readelf (binutils) is needed to tell a dynamic program from a static one" >&2
  exit 127
}

runner_words=()
[ "$runner" = native ] || runner_words=("$runner" "${options[@]}")
interpreter=$(readelf -lW "$program" 2>/dev/null | sed -n 's/.*Requesting program interpreter: \(.*\)\]$/\1/p')
if [ -n "$interpreter" ] && [ -n "$root" ]; then
  loader=("$root$interpreter" --library-path "$root/lib")
  [ -z "$name" ] || loader+=(--argv0 "$name")
  exec "${runner_words[@]}" "${loader[@]}" "$program" "$@"
elif [ "$runner" = native ]; then
  exec -a "${name:-$program}" "$program" "$@"
else
  [ -z "$name" ] || runner_words+=(-0 "$name")
  exec "${runner_words[@]}" "$program" "$@"
fi
