#!/bin/sh
# The tools on a Windows build host, as far as a Linux machine shows it: the
# tools built with MinGW-w64 (the windows preset) and run under wine.
#  - The sources that only Windows builds compile are clang-tidy clean.
#  - Each tool is a static executable that needs only the system's DLLs.
#  - The Linux test binaries run their cases against the Windows tools
#    (TOLVA_TOOL_RUNNER): the generators' golden outputs, usage texts, exit
#    statuses and write errors, kwtag's carriage-return and ^Z cases, paths
#    and arguments beyond one code page, and real headers through kwtag, all
#    byte for byte as the Linux build gives them.
#  - kwtag refuses an output that is its input, by its name or by a hard
#    link, and writes into any other file, with standard output opened as a
#    Windows parent opens it.
#  - The consumer project, built for Windows, generates its files through the
#    package's rules with the Windows tools, compiles them, links the ledger
#    and runs; the files are those the Linux tools generate, and a second
#    build does nothing.
#  - The package installs the ledger: its library, header, manual page and
#    pkg-config file.
#  - The ledger's tests, built for Windows with GoogleTest from Debian's
#    sources, pass under wine: the model, the file tests, the faults, several
#    processes saving their maps into one file at once, a saver killed by
#    TerminateProcess at random points, and a full disk (a small tmpfs
#    mounted for them, where this user may mount); the C client runs.
#   windows_test.sh <scratch folder>
# Needs scripts/bootstrap --windows. wine runs in a prefix of its own in the
# scratch folder, with no display; its server is stopped at the end.
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$1"
work="$(cd "$1" && pwd)"
test_name="windows_test"
. "$root/tests/integration/build_checks.sh"

export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT

echo "-- the tools built for Windows, and the Linux test binaries"
cd "$root"
cmake --preset windows -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/windows
rm -rf "$work/prefix"
cmake --install build/windows --prefix "$work/prefix" >/dev/null
cmake --preset test >/dev/null
cmake --build build/test --target tolva_generators_test tolva_kwtag_test tolva_ledger
tools="$work/prefix/bin"
spawn="$work/spawn_tool.exe"
x86_64-w64-mingw32-g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror -O2 -static -municode -I"$root/tests/support" \
  "$root/tests/windows/spawn_tool.cpp" -o "$spawn"

echo "-- clang-tidy on the sources that only the Windows build compiles"
# clang reads MinGW-w64's headers where its g++ does, all but g++'s own
# (its intrinsics are g++'s builtins; clang has its own).
set --
for dir in $(x86_64-w64-mingw32-g++ -std=c++20 -E -x c++ - -v </dev/null 2>&1 |
  sed -n '/#include <...> search starts here:/,/End of search list./p' | sed '1d;$d'); do
  case "$dir" in */lib/gcc/*/include | */lib/gcc/*/include-fixed) continue ;; esac
  set -- "$@" "-isystem$dir"
done
# shellcheck disable=SC2046
clang-tidy --quiet $(git ls-files '*_windows.cpp' 'tests/windows/*.cpp') -- --target=x86_64-w64-mingw32 -std=c++20 \
  -D_FILE_OFFSET_BITS=64 -Icommon -Iledger -Iledger/include -Itests/support "$@" 2>/dev/null ||
  fail "clang-tidy found the above"

echo "-- each tool needs only the system's DLLs"
for exe in "$tools"/*.exe; do
  dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
  for dll in $dlls; do
    case "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" in
      kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
      *) fail "$(basename "$exe") needs $dll (it needs: $dlls)" ;;
    esac
  done
done
for installed in lib/libledger.a include/tolva/ledger.h share/man/man3/ledger.3 lib/pkgconfig/tolva-ledger.pc; do
  [ -f "$work/prefix/$installed" ] || fail "the package lacks $installed"
done

echo "-- wine's prefix"
# A server that stays up for all the runs to come (one left by an earlier
# run serves as well); the first start makes the prefix.
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true
wine "$spawn" >/dev/null 2>&1 || true

echo "-- the Linux test cases against the Windows tools"
export TOLVA_TOOL_RUNNER="$root/tests/windows/run_windows_tool.sh" TOLVA_WINDOWS_TOOLS="$tools" \
  TOLVA_WINDOWS_SPAWN="$spawn"
build/test/tests/generators/generators_test --gtest_brief=1 \
  --gtest_filter='Generators/GoldenOutput.*:GeneratorCommandLine.EachArgumentCountIsRefusedOrAccepted:GeneratorCommandLine.ArgumentsBeyondOneCodePageAreCopied:GeneratorWriteErrors.*'
build/test/tests/kwtag/kwtag_test --gtest_brief=1 \
  --gtest_filter='KwtagFiles.Sample:KwtagFiles.SuffixArgumentIsWrittenVerbatim:KwtagFiles.WrongArgumentCountPrintsUsage:KwtagFiles.Missing*:KwtagFiles.WriteErrorsFailTheRun:KwtagFiles.FirstWriteErrorEndsTheRun:KwtagFiles.CarriageReturnsAndControlZAreCopied:KwtagFiles.PathsBeyondOneCodePage:KwtagOnSystemHeaders.*'
unset TOLVA_TOOL_RUNNER

echo "-- kwtag's output is not its input"
files="$work/kwtag"
rm -rf "$files"
mkdir -p "$files"
printf 'sin\n' >"$files/keywords"
printf 'r = sin(x);\n' >"$files/in.c"
ln "$files/in.c" "$files/link.c"
kwtag_into() { wine "$spawn" "$1" "$2" kwtag "Z:$tools/kwtag.exe" "$files/in.c" "$files/keywords" _k 2>&1; }
out="$(kwtag_into --stdout "$files/out.c")" || fail "kwtag into another file failed: $out"
[ "$(cat "$files/out.c")" = "r = sin_k(x);" ] || fail "kwtag wrote $(cat "$files/out.c")"
for case in "--append:in.c" "--append:link.c" "--stdout:in.c"; do
  out="$(kwtag_into "${case%%:*}" "$files/${case#*:}")" && fail "kwtag $case: the run passed"
  [ "$out" = "kwtag: $files/in.c: input file is output file" ] || fail "kwtag $case: $out"
  printf 'r = sin(x);\n' >"$files/in.c"
done

echo "-- a consumer whose rules run the Windows tools"
# Each host tool starts its Windows build under wine, named as the rules
# named it, as a Windows host runs the package's tools.
hosts="$work/host-tools/bin"
linux_tools="$work/linux-tools/bin"
rm -rf "$work/host-tools" "$work/linux-tools" "$work/consumer" "$work/consumer-linux"
mkdir -p "$hosts" "$linux_tools"
for exe in "$tools"/*.exe; do
  tool="$(basename "$exe" .exe)"
  printf '#!/bin/sh\nTOLVA_WINDOWS_TOOLS=%s TOLVA_WINDOWS_SPAWN=%s exec %s "$0" %s "$@"\n' \
    "$tools" "$spawn" "$root/tests/windows/run_windows_tool.sh" "$tool" >"$hosts/$tool"
  chmod +x "$hosts/$tool"
  ln -s "$(find "$root/build/test" -type f -name "$tool" -perm -u+x | head -n 1)" "$linux_tools/$tool"
done
# Both folders hold tools of this very version, stamped as an install is.
for folder in "$hosts" "$linux_tools"; do
  mkdir -p "$folder/../share/tolva"
  cp "$work/prefix/share/tolva/tolva-tools.version" "$folder/../share/tolva/"
done
consumer="$root/tests/integration/consumer"
cmake -S "$consumer" -B "$work/consumer" -G Ninja --toolchain "$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DTOLVA_HOST_TOOLS_DIR="$hosts" >/dev/null
out="$(build "$work/consumer")" || fail "the consumer does not build with the Windows tools: $out"
# A C program's own standard output is in text mode: its lines end in "\r\n".
# It links the ledger, whose C++ runtime is MinGW-w64's DLL, found on the
# path as a Windows machine with MinGW-w64 finds it.
runtime="$(dirname "$(x86_64-w64-mingw32-g++ -print-file-name=libstdc++-6.dll)")"
out="$(WINEPATH="Z:$runtime" wine "$work/consumer/consumer.exe" | tr -d '\r')" || fail "the consumer program failed: $out"
[ "$out" = "consumer: _ZGVbN2v_sin_u35 ok" ] || fail "the consumer program printed: $out"
expect_idle "the second build" "$(build "$work/consumer")"
# The Linux consumer takes the Linux package (the Windows one's ledger is a
# Windows library).
rm -rf "$work/linux-prefix"
cmake --install build/test --prefix "$work/linux-prefix" >/dev/null
cmake -S "$consumer" -B "$work/consumer-linux" -G Ninja -DCMAKE_PREFIX_PATH="$work/linux-prefix" \
  -DTOLVA_HOST_TOOLS_DIR="$linux_tools" >/dev/null
out="$(build "$work/consumer-linux")" || fail "the consumer does not build with the Linux tools: $out"
compared=0
for generated in "$work/consumer-linux"/*.h "$work/consumer-linux"/*.c; do
  cmp "$generated" "$work/consumer/$(basename "$generated")" ||
    fail "$(basename "$generated") differs between the Windows and the Linux tools"
  compared=$((compared + 1))
done
[ "$compared" -ge 7 ] || fail "only $compared generated files to compare"
expect_no_temporaries "$work/consumer"
echo "-- the ledger's tests under wine"
# GoogleTest and the tests with the compilers' posix thread model, whose C++
# runtime has std::thread; static programs, which need no DLL beside them.
toolchain="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
tests="$work/ledger-tests"
googletest_for "$toolchain" "$tests/googletest" -DTOLVA_MINGW_THREADS=posix
cmake -S "$root" -B "$tests/tolva" -G Ninja --toolchain "$toolchain" -DTOLVA_MINGW_THREADS=posix \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVA_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_PREFIX_PATH="$tests/googletest-install" >/dev/null
cmake --build "$tests/tolva" --target tolva_ledger_test tolva_ledger_client tolva_ledger_c_client
# A small disk for the full-disk cases, where this user may mount one.
disk="$work/small-disk"
mkdir -p "$disk"
unmount_disk() { ! mountpoint -q "$disk" || umount "$disk"; }
trap 'unmount_disk; wineserver -k 2>/dev/null || true' EXIT
if mountpoint -q "$disk" || mount -t tmpfs -o size=8M tolva-windows-test "$disk" 2>/dev/null; then
  export TOLVA_TEST_SMALL_DISK="Z:$disk"
fi
mkdir -p "$tests/c-client"
wine "$tests/tolva/tests/ledger/tolva_ledger_c_client.exe" "Z:$tests/c-client" || fail "the C client failed"
log="$tests/ledger_test.log"
# A Windows program's text output ends its lines in "\r\n". The run passed
# when its summary came and named no failure.
wine "$tests/tolva/tests/ledger/ledger_test.exe" 2>&1 | tr -d '\r' >"$log"
grep -qE '^\[  PASSED  \]' "$log" && ! grep -qE '^\[  FAILED  \]' "$log" || {
  grep -E '^\[  FAILED  \]' "$log" >&2
  fail "the ledger's tests failed under wine; their log is $log"
}
ledger_counts "$log"
unmount_disk
echo "windows_test: passed"
