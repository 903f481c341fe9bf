# Shell functions of the tests that build consumer projects against the
# installed package (sourced; the test names itself in test_name).

fail() {
  echo "$test_name: $*" >&2
  exit 1
}

# build <build folder>: a parallel build, with its output on standard output.
build() { cmake --build "$1" --parallel 4 2>&1; }

# Lines by which a build shows that it ran a rule, compiled or linked, under
# any generator (Makefiles print "Built target" lines even when idle).
build_work='Generating|Joining|Writing stubs|Checking the|Comparing the|Compiling the|Building C|Linking|meson to capture'

# expect_idle <what> <build output>: the build did nothing.
expect_idle() {
  if echo "$2" | grep -Eq "$build_work"; then fail "$1 did work: $2"; fi
}

# expect_rules_only <what> <build output>: the build reran rules and compiled
# and linked nothing.
expect_rules_only() {
  echo "$2" | grep -Eq 'Generating|Joining|meson to capture' || fail "$1 reran no rule: $2"
  if echo "$2" | grep -Eq 'Building C|Compiling C|Compiling the|Linking'; then fail "$1 recompiled: $2"; fi
}

# expect_only <what> <build output> <extended regular expression>...: the
# build showed a line that matches each expression, and did no other work.
expect_only() {
  what="$1" out="$2"
  shift 2
  for line in "$@"; do
    echo "$out" | grep -Eq -- "$line" || fail "$what did not show '$line': $out"
  done
  others="$(echo "$out" | grep -E "$build_work|Compiling" | grep -Ev "$(IFS='|' && echo "$*")" || true)"
  [ -z "$others" ] || fail "$what did more: $others"
}

# failing_tool <path>: a tool that prints part of a file, then fails as a
# full disk makes it fail.
failing_tool() {
  printf '#!/bin/sh\necho "#define partial"\necho "hdrgen: write error: No space left on device" >&2\nexit 255\n' >"$1"
  chmod +x "$1"
}

# foreign_tool <tool> <path>: a copy of the tool marked as an executable for
# another machine (ELF machine 2), which the system refuses to run.
foreign_tool() {
  cp "$1" "$2"
  printf '\002\000' | dd of="$2" bs=1 seek=18 conv=notrunc 2>/dev/null
}

# expect_no_temporaries <folder>: no run left a temporary file behind.
expect_no_temporaries() {
  leftovers="$(find "$1" -name '.*.tmp')"
  [ -z "$leftovers" ] || fail "temporary files were left behind: $leftovers"
}

# copy_sources <Tolva source folder> <folder> <build folder>: a copy of the
# sources as a checkout has them (the files git tracks or would track; the
# whole tree but its build/ and out/ folders where the sources are not a git
# checkout of their own, as in an unpacked archive), for tests that change a
# source or make a repository of their own. The build folder that runs the
# test is left out wherever it is: inside the sources, under any name, it
# holds the copy being made.
copy_sources() {
  copy_from="$(cd "$1" && pwd -P)"
  copy_skip="$(cd "$3" && pwd -P)"
  case "$copy_skip/" in
    "$copy_from"/*) copy_skip="${copy_skip#"$copy_from"/}" ;;
    *) copy_skip="" ;;
  esac
  mkdir -p "$2"
  if [ "$(git -C "$copy_from" rev-parse --show-toplevel 2>/dev/null)" = "$copy_from" ]; then
    git -C "$copy_from" ls-files -z --cached --others --exclude-standard |
      (cd "$copy_from" && xargs -0 sh -c 'for file; do [ ! -e "$file" ] || printf "%s\n" "$file"; done' sh) |
      awk -v skip="$copy_skip/" 'skip == "/" || index($0, skip) != 1' |
      tar -C "$copy_from" -cf - -T - | tar -C "$2" -xf -
  else
    tar -C "$copy_from" --exclude=./build --exclude=./out ${copy_skip:+"--exclude=./$copy_skip"} -cf - . |
      tar -C "$2" -xf -
  fi
}

# googletest_for <toolchain file> <build folder> [<cmake option>...]:
# GoogleTest built from Debian's sources with the toolchain and installed in
# <build folder>-install; the build's output shows only where it fails.
googletest_for() {
  toolchain="$1"
  folder="$2"
  shift 2
  mkdir -p "$folder"
  { cmake -S /usr/src/googletest -B "$folder" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$folder-install" "$@" && cmake --build "$folder" && cmake --install "$folder"; } \
    >"$folder.log" 2>&1 || {
    cat "$folder.log" >&2
    echo "GoogleTest does not build with $toolchain; the log is $folder.log" >&2
    return 1
  }
}

# ledger_counts <log of ledger_test>: its passed and skipped counts, and how
# many tests were skipped for each reason.
ledger_counts() {
  grep -E '^\[  (PASSED|SKIPPED) +\] [0-9]+ tests?' "$1"
  grep -A1 -E ': Skipped$' "$1" | grep -vE ': Skipped$|^--$' | sort | uniq -c | sed 's/^ */skipped: /' || true
}

# project_version <source folder>: the version that its CMakeLists.txt gives
# the project; fails where it gives none.
project_version() {
  version="$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$1/CMakeLists.txt")"
  [ -n "$version" ] || fail "no version in $1/CMakeLists.txt"
  echo "$version"
}

# elf_machine <file>: the ELF machine of an executable, as its two bytes in
# hexadecimal (b700 for aarch64).
elf_machine() { od -An -tx1 -j18 -N2 "$1" | tr -d ' '; }
