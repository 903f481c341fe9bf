#!/bin/sh
# Every name that the project's documents give of its own tree leads
# somewhere: each relative Markdown link to a file or folder that exists
# (and, with an anchor, to a heading of the Markdown file it names), and each
# path of the repository written in backticks (`tests/integration/consumer/`,
# `cmake/toolchains/aarch64-linux-gnu.cmake`, the words of a command such as
# `scripts/check bazel`) to a file or folder of the source tree.
#
# A backticked word is taken for a path of the repository when it holds a
# slash and its first part is an entry of the tree's top folder; build
# folders that .gitignore names at the top (/build/, /out/) are not the
# tree's. A placeholder (<processor>) and a * match any name. Fenced code
# blocks are commands and programs, not names of the tree: they are skipped,
# and so are links with a scheme (https:).
#
# Prints one line per dangling name, <document>:<line>: ..., and fails if
# there is any.
#   links_test.sh <source folder>      (checks README.md and docs/*.md)
set -eu
root="$(cd "$1" && pwd)"
cd "$root"
documents="README.md"
for page in docs/*.md; do
  [ ! -e "$page" ] || documents="$documents $page"
done
# The top entries of .gitignore, as patterns of one folder name.
ignored="$(sed -n 's|^/\([^/]*\)/\{0,1\}$|\1|p' .gitignore 2>/dev/null || true)"

# shellcheck disable=SC2086
exec awk -v ignored="$ignored" '
function quoted(text) {
  gsub(/\047/, "\047\\\047\047", text)
  return "\047" text "\047"
}
function exists(path,    safe) {
  if (path in known) return known[path]
  safe = path
  if (safe ~ /[*]/ && safe ~ /^[A-Za-z0-9_.\/*+-]+$/)
    known[path] = system("for f in " safe "; do [ -e \"$f\" ] && exit 0; done; exit 1") == 0
  else
    known[path] = system("test -e " quoted(path)) == 0
  return known[path]
}
function report(message) {
  printf "%s:%d: %s\n", FILENAME, FNR, message
  failures++
}
# The anchor of a heading, as Markdown renderers make it: lower case, marks
# other than - and _ dropped, each blank a -.
function slug(heading) {
  sub(/^#+[ \t]*/, "", heading)
  sub(/[ \t#]*$/, "", heading)
  heading = tolower(heading)
  gsub(/[^a-z0-9 _-]/, "", heading)
  gsub(/ /, "-", heading)
  return heading
}
# The anchors of the headings of a Markdown file, once per file; a heading
# that repeats one gets -1, -2, ...
function readHeadings(file,    line, fenced, anchor) {
  if (file in headingsRead) return
  headingsRead[file] = 1
  fenced = 0
  while ((getline line < file) > 0) {
    if (line ~ /^[ \t]*```/) fenced = !fenced
    if (fenced || line !~ /^#+ /) continue
    anchor = slug(line)
    if ((file SUBSEP anchor) in headings) anchor = anchor "-" (++repeats[file SUBSEP anchor])
    headings[file SUBSEP anchor] = 1
  }
  close(file)
}
function folderOf(file) {
  return file ~ /\// ? substr(file, 1, match(file, /\/[^\/]*$/) - 1) "/" : ""
}
function checkLink(target,    path, anchor, at) {
  if (target ~ /^[a-z][a-z0-9+.-]*:/) return
  path = target
  anchor = ""
  if ((at = index(target, "#")) > 0) {
    path = substr(target, 1, at - 1)
    anchor = substr(target, at + 1)
  }
  path = path == "" ? FILENAME : folderOf(FILENAME) path
  if (!exists(path)) {
    report("no such file or folder: " target)
    return
  }
  if (anchor == "" || path !~ /\.md$/) return
  readHeadings(path)
  if (!((path SUBSEP anchor) in headings)) report("no heading #" anchor " in " path)
}
function checkWord(word,    top, path) {
  sub(/^\.\//, "", word)
  sub(/[.,:;]+$/, "", word)
  if (word !~ /^[A-Za-z0-9_.][A-Za-z0-9_.\/<>*+-]*\/[A-Za-z0-9_.\/<>*+-]*$/) return
  top = substr(word, 1, index(word, "/") - 1)
  if (!(top in topEntries)) return
  path = word
  gsub(/<[^>]*>/, "*", path)
  if (!exists(path)) report("no such file or folder: `" word "`")
}
function checkCode(code,    words, n, i) {
  n = split(code, words, /[ \t=]+/)
  for (i = 1; i <= n; i++) checkWord(words[i])
}
BEGIN {
  n = split(ignored, patterns, "\n")
  while (("ls -A" | getline entry) > 0) {
    keep = 1
    for (i = 1; i <= n; i++) {
      pattern = patterns[i]
      gsub(/[.]/, "[.]", pattern)
      gsub(/[*]/, ".*", pattern)
      if (entry ~ ("^" pattern "$")) keep = 0
    }
    if (keep) topEntries[entry] = 1
  }
  close("ls -A")
}
FNR == 1 { fenced = 0; inCode = 0; code = "" }
/^[ \t]*```/ { fenced = !fenced; next }
fenced { next }
{
  # Code spans may run on over a line end; the text between them is where
  # the links are.
  parts = split($0, part, "`")
  plain = ""
  for (i = 1; i <= parts; i++) {
    if (i > 1) {
      inCode = !inCode
      if (!inCode) { checkCode(code); code = ""; plain = plain "C" }
    }
    if (inCode) code = code " " part[i]
    else plain = plain part[i]
  }
  while (match(plain, /\]\([^) \t]+\)/)) {
    target = substr(plain, RSTART + 2, RLENGTH - 3)
    plain = substr(plain, RSTART + RLENGTH)
    checkLink(target)
  }
}
END {
  if (failures) {
    printf "links_test: %d dangling names\n", failures
    exit 1
  }
}
' $documents
