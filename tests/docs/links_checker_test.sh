#!/bin/sh
# links_test.sh on a small tree of documents: it reports each kind of
# dangling name, with its document and line, and nothing that leads
# somewhere.
#   links_checker_test.sh <scratch folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$1"
mkdir -p "$1/docs" "$1/out"
tree="$(cd "$1" && pwd)"
printf '/out/\n' >"$tree/.gitignore"
cat >"$tree/README.md" <<'DOC'
# The fixture

## Links `that` work — and one that repeats
## Links `that` work — and one that repeats

[A page](docs/page.md), [its heading](docs/page.md#a-heading_with-marks), [a folder](docs/),
[a repeated heading](#links-that-work--and-one-that-repeats-1), [a site](https://example.org/gone).
`docs/page.md`, `./docs/page.md`, `docs/<any>.md`, `docs/*.md`, `cat docs/page.md`, `out/built`,
`elsewhere/gone`, `no/slash-first`, `LICENCE`.

```sh
cat docs/gone-in-a-fence.md
```

[A page that is gone](docs/gone.md), [a heading that is not](docs/page.md#nowhere),
[one here](#nowhere), `docs/gone/`, `cat docs/page.md docs/gone.txt`, `docs/<none>.txt`,
and a code span that runs `onto
docs/next-line.md` too.
DOC
cat >"$tree/docs/page.md" <<'DOC'
# A heading_with (marks)!

Back to [the top](../README.md#the-fixture), and `docs/page.md` again: a path
in backticks is one of the tree, wherever the document is. [Gone](gone.md).
DOC

status=0
out="$("$here/links_test.sh" "$tree" 2>&1)" || status=$?
expected="README.md:15: no such file or folder: docs/gone.md
README.md:15: no heading #nowhere in docs/page.md
README.md:16: no such file or folder: \`docs/gone/\`
README.md:16: no such file or folder: \`docs/gone.txt\`
README.md:16: no such file or folder: \`docs/<none>.txt\`
README.md:16: no heading #nowhere in README.md
README.md:18: no such file or folder: \`docs/next-line.md\`
docs/page.md:4: no such file or folder: gone.md
links_test: 8 dangling names"
[ "$status" -eq 1 ] || {
  echo "links_checker_test: links_test.sh exited with $status, not 1: $out" >&2
  exit 1
}
[ "$out" = "$expected" ] || {
  echo "links_checker_test: links_test.sh said" >&2
  echo "$out" >&2
  echo "instead of" >&2
  echo "$expected" >&2
  exit 1
}
echo "links_checker_test: passed"
