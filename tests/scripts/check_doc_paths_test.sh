#!/usr/bin/env bash
# Runs check_doc_paths.sh on a small tree made here: docs whose paths all
# exist must pass; a doc with stale paths of every kind must fail and name
# each with its doc and line, and nothing else.
# Usage: check_doc_paths_test.sh CHECK_DOC_PATHS stale|clean
set -uo pipefail
check="$1"
case_name="$2"
source "$(dirname "$0")/scratch_tree.sh"
status=0

put code/gfx/font.h "#pragma once"
put tools/mkdds/main.cpp "int main() {}"
put scripts/run "#!/bin/sh"
put fuzz/corpus/fnt0/seed "x"

# Every way a doc names a path that exists, and what is not a repository
# path at all: build trees, URLs, placeholders, plain words with a slash.
put README.md \
    "# Title" \
    "" \
    "    scripts/run    # starts it in build/game/" \
    "" \
    "The fonts (\`code/gfx/font.h\`), the writer tools/mkdds/ and [the docs](docs/a.md#two-words)." \
    "| \`code/gfx/font.h\` | **code/gfx/** | KESTREL_FONT=code/gfx/font.h |" \
    "Made in \`build-test/tests/none/\` and build/none.txt; see [upstream](https://example.org/code/none)." \
    "One folder per \`code/<system>/\`, seeds in \`fuzz/corpus/<name>/\`, \`code/*/none*.h\`, and/or either."
put docs/a.md \
    "# A doc" \
    "" \
    "## Two words" \
    "" \
    "[the font](../code/gfx/font.h), [the tools](../tools/), [up](#a-doc), [out](../build/game/)." \
    "\`\`\`" \
    "## not a heading" \
    "\`\`\`"

if [ "$case_name" = stale ]; then
    put docs/stale.md \
        "# Stale" \
        "" \
        "The old header \`code/gfx/gone.h\`." \
        "A writer no longer there: [mkold](../tools/mkold/)." \
        "A file named as a folder: code/gfx/font.h/, a heading never written: [x](a.md#not-a-heading)." \
        "    tools/mkgone/mkgone OUT    # in a code block" \
        "Seeds of a folder that went: \`data/corpus/<name>/\`; out of the tree: [x](../../elsewhere.md)."
    expected=(
        "docs/stale.md:3: code/gfx/gone.h does not exist"
        "docs/stale.md:4: ../tools/mkold/ does not exist"
        "docs/stale.md:5: a.md#not-a-heading has no heading #not-a-heading"
        "docs/stale.md:5: code/gfx/font.h/ is not a folder"
        "docs/stale.md:6: tools/mkgone/mkgone does not exist"
        "docs/stale.md:7: ../../elsewhere.md lies outside the tree"
        "docs/stale.md:7: data/corpus/<name>/ does not exist"
    )
    if "$check" "$tree" >"$tree/out.txt" 2>&1; then
        echo "the check passed docs with stale paths"
        status=1
    fi
    for line in "${expected[@]}"; do
        grep -qxF -- "$line" "$tree/out.txt" || { echo "missing: $line"; status=1; }
    done
    extra="$(grep -cvxF -f <(printf '%s\n' "${expected[@]}") "$tree/out.txt")"
    [ "$extra" -eq 0 ] || { echo "$extra lines more than the stale paths"; status=1; }
else
    if ! "$check" "$tree" >"$tree/out.txt" 2>&1; then
        echo "the check failed docs whose paths all exist"
        status=1
    fi
    [ -s "$tree/out.txt" ] && status=1
fi
[ $status -eq 0 ] || { echo "--- the check said:"; cat "$tree/out.txt"; }
exit $status
