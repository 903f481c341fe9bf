#!/bin/sh
# Tolva taken twice in one build, and its version as find_package() sees it
# after FetchContent, with the project of copies/:
#  - two parts that each take a copy of the same version: the second uses the
#    first, with a status line that says so, and the build generates the
#    files of both parts with the tools of the first;
#  - a copy of another version: configuration stops with one error, which
#    names both versions and where each came from;
#  - an installed package that find_package() finds after a copy of the
#    sources: of the same version, it uses the copy and says so; of another,
#    it is not found, and says why;
#  - after FetchContent with OVERRIDE_FIND_PACKAGE, find_package(Tolva
#    <version>) accepts what the installed package accepts (the same major
#    version, no newer than this one) and refuses the rest, and sets
#    Tolva_VERSION.
#   copies_test.sh <Tolva source folder> <Tolva build folder> <scratch folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/build_checks.sh"
test_name=copies_test
work="$3"
rm -rf "$work"
mkdir -p "$work"
copy_sources "$1" "$work/first" "$2"
cp -R "$work/first" "$work/second"
version="$(project_version "$work/first")"

# configure <build folder> <cmake option>...: the project of copies/ with the
# part tolva from the first copy and the part other from the second.
configure() {
  folder="$1"
  shift
  cmake -S "$here/copies" -B "$work/$folder" -G Ninja -Dtolva_SOURCE="$work/first" -Dother_SOURCE="$work/second" \
    "$@" 2>&1
}
# says <what> <text>...: what configuration printed has each text.
says() {
  what="$1"
  shift
  for text in "$@"; do
    echo "$out" | tr -s ' \n' ' ' | grep -q -F -- "$text" || fail "$what: configuration did not say '$text': $out"
  done
}

echo "-- a second copy of the same version uses the first"
out="$(configure same -DPARTS="tolva;other")" || fail "two copies of one version do not configure: $out"
says "two copies of one version" \
  "Tolva $version from $work/second (added by $here/copies/part): this build already has Tolva $version from $work/first (added by $here/copies/part), and uses that copy" \
  "tolva found Tolva $version" "other found Tolva $version"
out="$(build "$work/same")" || fail "two copies of one version do not build: $out"
linked="$(echo "$out" | grep -c 'Linking CXX executable .*/hdrgen$' || true)"
[ "$linked" -eq 1 ] || fail "hdrgen was linked $linked times: $out"
for part in tolva other; do
  grep -q '^#define xsin Tolva_sind2_u35sse2$' "$work/same/$part/rename.h" || fail "the part $part has no rename.h"
done

echo "-- a second copy of another version stops configuration"
sed -i "s/^  VERSION $version\$/  VERSION 99.0.0/" "$work/second/CMakeLists.txt"
if out="$(configure other-version -DPARTS="tolva;other")"; then fail "two versions configured: $out"; fi
says "two versions" "Tolva: this build takes two versions of Tolva, $version from $work/first (added by $here/copies/part) and 99.0.0 from $work/second (added by $here/copies/part)"
errors="$(echo "$out" | grep -c 'CMake Error')"
[ "$errors" -eq 1 ] || fail "two versions gave $errors errors: $out"

echo "-- an installed package found after a copy of the sources uses the copy, or is refused"
cmake --install "$2" --prefix "$work/installed" >/dev/null
package="$(dirname "$(find "$work/installed" -name TolvaConfig.cmake)")"
out="$(configure installed -DPARTS=tolva -DFETCH_OPTIONS= -DCMAKE_PREFIX_PATH="$work/installed")" ||
  fail "the installed package of the same version is refused: $out"
says "the installed package of the same version" \
  "Tolva $version from $work/installed (found by $here/copies/part): this build already has Tolva $version from $work/first (added by $here/copies/part), and uses that copy"
sed -i "s/$version/99.0.0/g" "$package/TolvaConfig.cmake" "$package/TolvaConfigVersion.cmake"
if out="$(configure installed-other -DPARTS=tolva -DFETCH_OPTIONS= -DCMAKE_PREFIX_PATH="$work/installed")"; then
  fail "an installed package of another version was taken: $out"
fi
says "an installed package of another version" \
  "this build takes two versions of Tolva, $version from $work/first (added by $here/copies/part) and 99.0.0 from $work/installed (found by $here/copies/part)"
errors="$(echo "$out" | grep -c 'CMake Error')"
[ "$errors" -eq 1 ] || fail "an installed package of another version gave $errors errors: $out"

echo "-- find_package(Tolva) after FetchContent takes the versions that the installed package takes"
major="${version%%.*}"
for case in "$version;EXACT:accepted" "$major:accepted" "$major.0.0:accepted" "$((major + 1)):refused" \
  "99:refused" "99;EXACT:refused" "$major.99:refused" "$major.0.0;EXACT:refused"; do
  wanted="${case%:*}"
  if out="$(configure versions -DPARTS=tolva -DFIND_ARGS="$wanted")"; then
    [ "${case##*:}" = accepted ] || fail "find_package(Tolva $wanted) accepted Tolva $version: $out"
    says "find_package(Tolva $wanted)" "tolva found Tolva $version"
  else
    [ "${case##*:}" = refused ] || fail "find_package(Tolva $wanted) refused Tolva $version: $out"
    says "find_package(Tolva $wanted)" "requested version \"${wanted%;*}\"" "tolva-config.cmake, version: $version"
  fi
done
echo "copies_test: passed"
