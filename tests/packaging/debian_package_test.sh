#!/bin/sh
# A distribution's package of the project, as a packager makes it: the
# sources with the packager's minimal debian/ folder beside this script
# (debhelper 13; the tools linked dynamically, -DTOLVA_STATIC_TOOLS=OFF),
# built by dpkg-buildpackage and checked by lintian, which must report no
# error and no warning. The package's files, unpacked, then serve the
# consumer project: its tools as TOLVA_HOST_TOOLS_DIR, found with their
# version stamp, its CMake package and ledger library for the build.
# (Needs scripts/bootstrap --debian.)
#   tests/packaging/debian_package_test.sh <scratch folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$root/tests/integration/build_checks.sh"
test_name=debian_package_test
rm -rf "$1"
mkdir -p "$1"
work="$(cd "$1" && pwd)"

copy_sources "$root" "$work/tolva" "$work"
cp -R "$here/debian" "$work/tolva/debian"
# The package's version is the project's.
version="$(project_version "$root")"
packaged="$(cd "$work/tolva" && dpkg-parsechangelog -S Version)"
[ "$packaged" = "$version" ] || fail "debian/changelog is of version $packaged, the project is $version"
(cd "$work/tolva" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
  fail "dpkg-buildpackage failed: $(tail -n 40 "$work/build.log")"
set -- "$work"/tolva_*.changes
[ -f "$1" ] || fail "dpkg-buildpackage made no .changes file: $(ls "$work")"
# The tags on standard output; lintian's own notes on standard error.
lintian --fail-on error,warning --display-level '>=warning' --tag-display-limit 0 "$1" >"$work/lintian.log" \
  2>"$work/lintian.err" || fail "lintian failed: $(cat "$work/lintian.log" "$work/lintian.err")"
[ ! -s "$work/lintian.log" ] || fail "lintian reports: $(cat "$work/lintian.log")"
echo "-- lintian reports no error and no warning on $(basename "$1")"

echo "-- the package's tools, stamp, CMake package and library build the consumer"
for deb in "$work"/*.deb; do
  dpkg-deb -x "$deb" "$work/unpacked"
done
usr="$work/unpacked/usr"
consumer="$work/consumer"
out="$(cmake -S "$root/tests/integration/consumer" -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$usr" \
  -DTOLVA_HOST_TOOLS_DIR="$usr/bin" 2>&1)" || fail "the consumer does not configure: $out"
if echo "$out" | grep -q "version stamp"; then fail "the package's tools have no version stamp: $out"; fi
out="$(cmake --build "$consumer" --verbose 2>&1)" || fail "the consumer does not build: $out"
echo "$out" | grep -q -- "-- $usr/bin/hdrgen " || fail "the rules did not run the package's tools: $out"
"$consumer/consumer" || fail "the consumer program failed"
echo "$test_name: passed"
