#!/bin/sh
# Tolva taken with Bazel, offline, as a Bazel user takes it: the consumer
# project (tests/integration/consumer/) takes this checkout through
# local_repository, runs every rule of bazel/tolva.bzl, compiles what they
# write into a program that links @tolva//:ledger, and runs it.
#  - BUILD.bazel builds each installed target of the CMake build from the
#    same sources, with the same definitions and C++ standard;
#  - each generated file is what the CMake-built tool prints for the same
#    arguments;
#  - analysis refuses misuses of the rules with the CMake rules' messages;
#  - built for aarch64 with Debian's cross compilers, the consumer runs under
#    qemu, while its rules run the build machine's tools (skipped where the
#    cross compilers or qemu are missing: scripts/bootstrap --cross);
#  - a copy of the checkout at another path, built with the same disk cache,
#    executes no action: all are cache hits, so that no action's key holds a
#    path, a time or a host name; and no output holds a path of either copy.
# Prints the times of the first build, of a no-op build and of the build
# from the cache. The scratch folder holds Bazel's output bases and cache.
#   bazel_test.sh <scratch folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$root/tests/integration/build_checks.sh"
test_name=bazel_test
mkdir -p "$1"
work="$(cd "$1" && pwd)"
consumer="$root/tests/integration/consumer"
copy="$work/elsewhere/tolva"

# bazel_in <workspace> <command> <option>...: Bazel in <workspace>, with its
# output base under the scratch folder and no rc file but the system's
# (Debian's names its install base). Debian's Bazel needs @rules_cc and
# @rules_java, which it would fetch: the stand-ins of offline/ hand on its
# built-in rules.
bazel_in() {
  workspace="$1" command="$2"
  shift 2
  (cd "$workspace" && bazel --nohome_rc --noworkspace_rc --output_user_root="$work/root" \
    --max_idle_secs=600 "$command" --override_repository=rules_cc="$here/offline/rules_cc" \
    --override_repository=rules_java="$here/offline/rules_java" "$@")
}
# build_in <workspace> <command> <option>...: a command that builds or
# analyses: no convenience links in the workspace, actions in the
# environment of strict_action_env (PATH is not the caller's), sandboxes
# removed after each action (Debian's rc keeps them), the disk cache of this
# test.
build_in() {
  workspace="$1" command="$2"
  shift 2
  bazel_in "$workspace" "$command" --symlink_prefix=/ --incompatible_strict_action_env \
    --nosandbox_debug --disk_cache="$work/disk-cache" --color=no --curses=no "$@"
}
shutdown_all() {
  for workspace in "$root" "$consumer" "$copy/tests/integration/consumer"; do
    [ ! -d "$workspace" ] || bazel_in "$workspace" shutdown 2>/dev/null || true
  done
}
trap shutdown_all EXIT
shutdown_all
chmod -R u+w "$work" && rm -rf "$work" && mkdir -p "$work"
# elapsed <build output>: the time Bazel gives for the build.
elapsed() { echo "$1" | sed -n 's/^INFO: Elapsed time: \([0-9.]*s\).*/\1/p'; }

echo "-- the CMake build of the tools, the reference"
reference="$work/cmake"
mkdir -p "$reference/.cmake/api/v1/query"
touch "$reference/.cmake/api/v1/query/codemodel-v2"
cmake -S "$root" -B "$reference" -G Ninja -DTOLVA_BUILD_TESTS=OFF >"$work/cmake.log" 2>&1 &&
  cmake --build "$reference" >>"$work/cmake.log" 2>&1 || fail "the CMake build failed: $(cat "$work/cmake.log")"
cmake -DBUILD="$reference" -P "$here/installed_targets.cmake" >"$work/cmake-targets" 2>&1 ||
  fail "the CMake build's targets cannot be read: $(cat "$work/cmake-targets")"
# cmake_target <name> <kind>: that line of the installed target (named with
# or without its tolva_ prefix).
cmake_target() { sed -n "s/^\(tolva_\)\{0,1\}$1 $2 //p" "$work/cmake-targets"; }

echo "-- BUILD.bazel and the CMake build make each installed target alike"
cmake_names="$(sed -n 's/^\(tolva_\)\{0,1\}\([a-z]*\) artifact .*/\2/p' "$work/cmake-targets" | sort)"
public="$(bazel_in "$root" query 'attr(visibility, "//visibility:public", kind(rule, //:all))' 2>"$work/query.log")" ||
  fail "bazel query failed: $(cat "$work/query.log")"
bazel_names="$(echo "$public" | sed -n 's|^//:||p' | sort)"
[ "$cmake_names" = "$bazel_names" ] ||
  fail "CMake installs $(echo $cmake_names), BUILD.bazel's public targets are $(echo $bazel_names)"
build_in "$root" build --nobuild //... >"$work/analysis.log" 2>&1 ||
  fail "the checkout's own targets do not analyse: $(cat "$work/analysis.log")"
# agree <what> <Bazel's values> <CMake's values>: the same values (separated
# by spaces or line ends, in any order).
agree() {
  echo "$2" | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u >"$work/bazel-values"
  echo "$3" | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u >"$work/cmake-values"
  only_bazel="$(comm -23 "$work/bazel-values" "$work/cmake-values" | tr '\n' ' ')"
  only_cmake="$(comm -13 "$work/bazel-values" "$work/cmake-values" | tr '\n' ' ')"
  [ -z "$only_bazel$only_cmake" ] || fail "$1: Bazel's alone: ${only_bazel:-none}; CMake's alone: ${only_cmake:-none}"
}
for name in $cmake_names; do
  files="$(build_in "$root" cquery "kind('source file', deps(//:$name))" --noimplicit_deps 2>"$work/query.log")" ||
    fail "bazel cquery of //:$name failed: $(cat "$work/query.log")"
  sources="$(echo "$files" | sed -n 's|^//:\(.*\.cpp\) (null)$|\1|p')"
  agree "the sources of $name" "$sources" "$(cmake_target "$name" sources)"
  compiles="$(build_in "$root" aquery "mnemonic('CppCompile', deps(//:$name))" 2>"$work/query.log")" ||
    fail "bazel aquery of //:$name failed: $(cat "$work/query.log")"
  # The definitions and the standard of Tolva's targets, not the toolchain's.
  defines="$(echo "$compiles" | sed -n "s/^ *'\{0,1\}-D\([^']*\)'\{0,1\} \\\\$/\1/p" |
    grep -Ev '^__(DATE|TIME|TIMESTAMP)__=' || true)"
  agree "the definitions of $name" "$defines" "$(cmake_target "$name" defines)"
  standards="$(echo "$compiles" | awk '/^action /{ if (std) print std; std = "" }
    /-std=/{ std = $0; sub(/.*-std=(c|gnu)\+\+/, "", std); sub(/[^0-9a-z].*/, "", std) } END { if (std) print std }')"
  agree "the C++ standard of $name" "$standards" "$(cmake_target "$name" standards)"
done
# The system calls that the ledger takes: Bazel's choice for this system, as
# CMake's configure-time checks made it.
build_in "$root" build //:ledger_file_system_config >"$work/config.log" 2>&1 ||
  fail "the ledger's configuration header does not build: $(cat "$work/config.log")"
root_bin="$(build_in "$root" info bazel-bin 2>"$work/info.log")" || fail "bazel info failed: $(cat "$work/info.log")"
cmp -s "$root_bin/ledger/config/file_system_config.h" "$reference/ledger/tolva_ledger-form/file_system_config.h" ||
  fail "the ledger's system calls differ: $(diff "$reference/ledger/tolva_ledger-form/file_system_config.h" \
    "$root_bin/ledger/config/file_system_config.h")"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$reference/CMakeCache.txt")"
grep -Eq "^ +version = \"$version\",$" "$root/MODULE.bazel" || fail "MODULE.bazel does not say version $version"
echo "$(echo $cmake_names | wc -w) targets alike, of version $version"

echo "-- the consumer builds, runs, and builds nothing the second time"
out="$(build_in "$consumer" build //... 2>&1)" || fail "the consumer does not build: $out"
first="$(elapsed "$out")"
out="$(build_in "$consumer" build //... 2>&1)" || fail "the consumer's second build failed: $out"
echo "$out" | grep -q '^INFO: 1 process: 1 internal\.$' || fail "the second build did work: $out"
idle="$(elapsed "$out")"
bin="$(build_in "$consumer" info bazel-bin 2>"$work/info.log")" || fail "bazel info failed: $(cat "$work/info.log")"
ran="$("$bin/consumer")" || fail "the consumer program failed: $ran"
[ "$ran" = "consumer: _ZGVbN2v_sin_u35 ok" ] || fail "the consumer program said: $ran"

echo "-- each generated file is what the CMake-built tool prints for the rule's arguments"
# compare <file> <tool> <argument>...: the file the consumer's rule wrote.
compared=0
generated=""
compare() {
  file="$1" tool="$2"
  shift 2
  "$reference/$(cmake_target "$tool" artifact)" "$@" >"$work/expected" || fail "$tool $* failed"
  cmp -s "$bin/$file" "$work/expected" || fail "$file is not what $tool $* prints: $(diff "$work/expected" "$bin/$file" | head)"
  compared=$((compared + 1))
  generated="$generated $file"
}
compare rename.h hdrgen det_ 2 4 sse2
compare rename_dispatched.h hdrgen - 2 4
compare part.h hdrgen det_ 2 4 v2df v4sf v4si v4si CONSUMER_SSE2 sse2
compare part_dispatched.h hdrgen det_ 2 4 v2df v4sf v4si v4si CONSUMER_DISPATCHED
compare dispatch.h selgen 2 4 v2df v4sf v4si sse2 sse4
compare vabi.h vnamegen sse2 b 2 4
compare masked_dp.h lanegen sse2 b 2
compare masked_sp.h lanegen sse2 b -4
compare aliases.h fwdgen 2 v2df v4si b sse2
compare include/tolva_simd.h declgen b 2 4 c 4 8 d 4 8 e 8 16
compare helpers_sse2.c kwtag "$consumer/helpers.c" "$consumer/keywords.txt" _sse2
actions="$(build_in "$consumer" aquery 'mnemonic("TolvaGenerate", //...)' 2>"$work/query.log")" ||
  fail "bazel aquery of the consumer's rules failed: $(cat "$work/query.log")"
rules="$(echo "$actions" | grep -c '^action ' || true)"
[ "$compared" -eq "$rules" ] || fail "the consumer runs $rules rules, and $compared of their files are compared"
echo "$compared files alike"
# tool_configurations <aquery output>: the output folders of the
# configurations of the rules' tools, once each.
tool_configurations() {
  echo "$1" | sed -n 's|^ *\(bazel-out/[^/]*\)/bin/external/tolva/[a-z]* \\$|\1|p' | sort -u | tr '\n' ' ' | sed 's/ $//'
}
# Every rule runs a tool built for the exec configuration.
exec_tools="$(tool_configurations "$actions")"
case "$exec_tools" in
  *' '* | '') fail "the rules run tools of ${exec_tools:-no configuration}, not of one" ;;
  *-exec-*) ;;
  *) fail "the rules run tools of $exec_tools, not of the exec configuration" ;;
esac
[ "$(echo "$actions" | grep -c "^ *$exec_tools/bin/external/tolva/" || true)" -eq "$rules" ] ||
  fail "not every rule runs a tool of $exec_tools"

echo "-- analysis refuses misuses of the rules, with the CMake rules' messages"
# refused <target of misuse/> <what analysis says>
refused() {
  if out="$(build_in "$consumer" build --nobuild "//misuse:$1" 2>&1)"; then fail "analysis accepted $1: $out"; fi
  echo "$out" | grep -Fqx -- "Error in fail: $2" || fail "analysis did not say '$2' for $1: $out"
}
refused empty_prefix "tolva_rename_header(out empty_prefix.h): prefix has an empty value; pass - for an empty atr prefix"
refused empty_isa "tolva_rename_header(out empty_isa.h): isa has an empty value; leave isa out for a file without ISA name"
refused empty_type "tolva_prototype_header(out empty_type.h): vfloat has an empty value"
refused empty_isas_entry "tolva_dispatch_table(out empty_isas_entry.h): isas has an empty value"
refused no_isas "tolva_dispatch_table(out no_isas.h): isas has no value"
refused empty_required_isa "tolva_vector_abi_header(out empty_required_isa.h): isa has an empty value"
refused empty_width "tolva_masked_functions(out empty_width.h): width has an empty value"
refused no_builds "tolva_declarations_header(out no_builds.h): builds has no value"
refused empty_suffix "tolva_keyword_suffix(out empty_suffix.c): suffix has an empty value"
refused builds_not_in_threes \
  "tolva_declarations_header(out builds_not_in_threes.h): declgen takes a multiple of 3 arguments, and refuses these 4 with its usage text:"
# The usage line of the last case is declgen's own.
declgen="$reference/$(cmake_target declgen artifact)"
usage="$("$declgen" 2>&1 | sed -n "s|^Usage : $declgen |  declgen |p")"
[ -n "$usage" ] || fail "declgen printed no usage line"
echo "$out" | grep -Fqx -- "$usage" || fail "analysis did not give declgen's usage line '$usage': $out"

echo "-- a cross build for aarch64 runs the build machine's tools"
if command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64 >/dev/null; then
  # The toolchain of tests/bazel/aarch64 for the target; the build
  # machine's own for the exec configuration.
  cross() {
    command="$1"
    shift
    build_in "$consumer" "$command" --override_repository=tolva_test_aarch64="$here/aarch64" --cpu=aarch64 \
      --crosstool_top=@tolva_test_aarch64//:suite --host_crosstool_top=@bazel_tools//tools/cpp:toolchain "$@"
  }
  out="$(cross build //... 2>&1)" || fail "the consumer does not cross-build: $out"
  cross_bin="$(cross info bazel-bin 2>"$work/info.log")" || fail "bazel info failed: $(cat "$work/info.log")"
  [ "$(elf_machine "$cross_bin/consumer")" = b700 ] || fail "the consumer is not an aarch64 program"
  ran="$("$root/cmake/toolchains/run-on-target.sh" qemu-aarch64 -L /usr/aarch64-linux-gnu "$cross_bin/consumer")" ||
    fail "the aarch64 consumer failed under qemu: $ran"
  [ "$ran" = "consumer: _ZGVbN2v_sin_u35 ok" ] || fail "the aarch64 consumer said: $ran"
  cross_tools="$(tool_configurations "$(cross aquery 'mnemonic("TolvaGenerate", //...)' 2>/dev/null)")"
  [ "$cross_tools" = "$exec_tools" ] || fail "the cross build's rules run tools of $cross_tools, not $exec_tools"
  for file in $generated; do
    cmp -s "$bin/$file" "$cross_bin/$file" || fail "the cross build's $file differs from the native build's"
  done
  echo "the aarch64 consumer runs under qemu; its $rules files are the native build's"
else
  echo "skipped: no aarch64 cross compiler or no qemu-aarch64 (scripts/bootstrap --cross)"
fi

echo "-- a copy of the checkout elsewhere is built from the disk cache alone"
copy_sources "$root" "$copy" "$work"
log="$work/copy-execution.json"
out="$(build_in "$copy/tests/integration/consumer" build //... --execution_log_json_file="$log" 2>&1)" ||
  fail "the copy's consumer does not build: $out"
cached="$(elapsed "$out")"
spawns="$(grep -c '"runner": ' "$log" || true)"
hits="$(grep -c '"runner": "remote cache hit"' "$log" || true)"
[ "$spawns" -gt 0 ] && [ "$hits" -eq "$spawns" ] ||
  fail "the copy executed $((spawns - hits)) of its $spawns actions: $(grep '"runner": ' "$log" | sort | uniq -c)"
for mnemonic in TolvaGenerate CppCompile CppLink; do
  grep -q "\"mnemonic\": \"$mnemonic\"" "$log" || fail "the copy's build had no $mnemonic action"
done
echo "$hits actions, every one a cache hit"
# Bazel's runfiles manifests name the output base; they are written where the
# build runs and never cached.
outputs="$(dirname "$(dirname "$bin")")"
find "$outputs" -path "$outputs/*/bin/*" -type f ! -name '*.runfiles_manifest' ! -path '*.runfiles/*' >"$work/outputs"
[ -s "$work/outputs" ] || fail "no outputs in $outputs"
found="$(tr '\n' '\0' <"$work/outputs" | xargs -0 grep -l -e "$root" -e "$work" || true)"
[ -z "$found" ] || fail "outputs hold an absolute path: $found"
echo "$(wc -l <"$work/outputs") outputs, none with an absolute path"

echo "first build $first, no-op build $idle, build from the cache $cached"
echo "bazel_test: passed"
