#!/bin/sh
# The ledger's pkg-config file for relative and absolute install folders: the
# flags name the folders the library and its header are installed in, and a
# tree installed with relative folders still finds them after it has moved.
#   pkgconfig_test.sh <Tolva source folder> <scratch folder>
set -eu
source_dir="$1"
work="$2"
fail() {
  echo "pkgconfig_test: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
cat >"$work/write.cmake" <<SCRIPT
include("$source_dir/cmake/TolvaPkgConfig.cmake")
set(PROJECT_VERSION 0.1.0)
tolva_pkgconfig_file("$source_dir/cmake/tolva-ledger.pc.in" "\${OUTPUT}")
SCRIPT

# write_pc <prefix> <libdir> <includedir>: installs the file where a tree
# configured with those folders has it; prints the folder it is in.
write_pc() {
  case "$2" in
  /*) pc_dir="$2/pkgconfig" ;;
  *) pc_dir="$1/$2/pkgconfig" ;;
  esac
  cmake -DCMAKE_INSTALL_PREFIX="$1" -DCMAKE_INSTALL_LIBDIR="$2" -DCMAKE_INSTALL_INCLUDEDIR="$3" \
    -DOUTPUT="$pc_dir/tolva-ledger.pc" -P "$work/write.cmake"
  echo "$pc_dir"
}
flags() { PKG_CONFIG_PATH="$1" pkg-config --cflags --libs tolva-ledger | sed "s/ *$//"; }
# same_folder <flag text> <option> <folder>: the folder that option names is <folder>.
same_folder() {
  named="$(echo "$1" | tr ' ' '\n' | sed -n "s|^$2||p")"
  [ -d "$named" ] && [ "$(cd "$named" && pwd -P)" = "$(cd "$3" && pwd -P)" ] ||
    fail "$2 names '$named', not $3 (flags: $1)"
}

echo "-- relative folders, then the tree moved"
for libdir in lib lib/x86_64-linux-gnu; do
  tree="$work/tree-$(echo "$libdir" | tr / _)"
  mkdir -p "$tree/$libdir" "$tree/include"
  pc_dir="$(write_pc "$tree" "$libdir" include)"
  out="$(flags "$pc_dir")"
  same_folder "$out" -I "$tree/include"
  same_folder "$out" -L "$tree/$libdir"
  mv "$tree" "$tree.moved"
  out="$(flags "$tree.moved/$libdir/pkgconfig")"
  same_folder "$out" -I "$tree.moved/include"
  same_folder "$out" -L "$tree.moved/$libdir"
done

echo "-- absolute folders, as distributions pass them"
abs="$work/distro"
pc_dir="$(write_pc /usr "$abs/lib64" "$abs/include/tolva-0")"
out="$(flags "$pc_dir")"
[ "$out" = "-I$abs/include/tolva-0 -L$abs/lib64 -lledger -lstdc++" ] || fail "absolute folders give: $out"
pc_dir="$(write_pc "$work/opt" "$abs/lib32" include)"
out="$(flags "$pc_dir")"
[ "$out" = "-I$work/opt/include -L$abs/lib32 -lledger -lstdc++" ] || fail "an absolute library folder gives: $out"
pc_dir="$(write_pc "$work/rel" lib "$abs/inc")"
mkdir -p "$work/rel/lib"
out="$(flags "$pc_dir")"
echo "$out" | grep -q -- "^-I$abs/inc " || fail "an absolute include folder gives: $out"
same_folder "$out" -L "$work/rel/lib"
echo "pkgconfig_test: passed"
