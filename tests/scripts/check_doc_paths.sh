#!/usr/bin/env bash
# Checks that every repository path the docs name exists, so that a file
# moved or renamed without its docs fails the run.
# Usage: check_doc_paths.sh ROOT [DOC...]   (DOCs default to README.md and
# docs/*.md; they are given relative to ROOT)
#
# What is a path:
# - A link target, [text](target), that is not a URL ("scheme:...") is a
#   path relative to the doc's own folder, as a reader's viewer follows it.
#   Its "#anchor", if any, must be a heading of the doc it names.
# - Any other word that starts with a source folder of the tree and a slash
#   (code/ tools/ tests/ bench/ fuzz/ data/ docs/ scripts/ cmake/ .ci/) is a
#   path relative to ROOT, wherever it stands: prose, backticks, tables or
#   code blocks. Words are split at blanks, backticks, "|", "=" and ",", and
#   lose the quotes, brackets and punctuation around them.
# - A path that ends in "/" must be a folder. A path with a placeholder in it
#   ("<name>", "*" or "...") is checked up to the folder before the first one.
# What a build makes (build/, build-test/, any build-*/) lies in no source
# folder, so such words are never checked; a link into a build tree (its
# first folder "build" or "build-*") is skipped by the same rule.
# Prints "DOC:LINE: PATH does not exist" (or "is not a folder", "has no
# heading #ANCHOR", "lies outside the tree") for each, and fails if there is
# one.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: check_doc_paths.sh ROOT [DOC...]" >&2; exit 2; }
root="$(cd "$1" && pwd)" || exit 2
shift
cd "$root" || exit 2
if [ $# -gt 0 ]; then
    docs=("$@")
else
    docs=(README.md)
    for doc in docs/*.md; do [ -e "$doc" ] && docs+=("$doc"); done
fi

source_folders="code|tools|tests|bench|fuzz|data|docs|scripts|cmake|\\.ci"
status=0

report() {
    echo "$1:$2: $3"
    status=1
}

# The anchor a heading's text gets: lower case, only letters, digits, "-"
# and "_" kept, blanks made "-".
slug_Of() {
    local text="${1,,}"
    text="$(printf '%s' "$text" | LC_ALL=C sed 's/[^a-z0-9 _-]//g; s/ /-/g')"
    printf '%s' "$text"
}

declare -A anchors_read
declare -A anchors
# Reads the headings of a markdown file (outside code blocks) into anchors.
anchors_Read() {
    local file="$1" line fenced=0
    [ -n "${anchors_read[$file]-}" ] && return
    anchors_read[$file]=1
    while IFS= read -r line || [ -n "$line" ]; do
        if [[ "$line" =~ ^[[:space:]]*\`\`\` ]]; then
            fenced=$((1 - fenced))
            continue
        fi
        [ $fenced -eq 1 ] && continue
        if [[ "$line" =~ ^#{1,6}[[:space:]]+(.*)$ ]]; then
            anchors["$file#$(slug_Of "${BASH_REMATCH[1]}")"]=1
        fi
    done <"$file"
}

# Cuts a path at its first placeholder, back to the folder before it.
placeholder_Cut() {
    local path="$1" head
    if [[ "$path" == *"<"* || "$path" == *"*"* || "$path" == *"..."* ]]; then
        head="${path%%[<*]*}"
        head="${head%%...*}"
        [[ "$head" == */* ]] && head="${head%/*}/" || head=""
        path="$head"
    fi
    printf '%s' "$path"
}

# check_Path DOC LINE SHOWN PATH: PATH is relative to ROOT.
check_Path() {
    local doc="$1" n="$2" shown="$3" path
    path="$(placeholder_Cut "$4")"
    [ -z "$path" ] && return
    if [ ! -e "${path%/}" ]; then
        report "$doc" "$n" "$shown does not exist"
    elif [[ "$path" == */ && ! -d "$path" ]]; then
        report "$doc" "$n" "$shown is not a folder"
    fi
}

check_Link() {
    local doc="$1" n="$2" target="$3" file anchor="" resolved
    [[ "$target" =~ ^[A-Za-z][A-Za-z0-9+.-]*: ]] && return  # a URL
    file="${target%%#*}"
    [[ "$target" == *"#"* ]] && anchor="${target#*#}"
    if [ -z "$file" ]; then
        resolved="$doc"
    else
        resolved="$(realpath -m --relative-to="$root" "$root/$(dirname "$doc")/$file")"
        [[ "$file" == */ ]] && resolved="$resolved/"
        case "$resolved" in
            ../* | ..) report "$doc" "$n" "$target lies outside the tree"; return ;;
            build/* | build-*/* | build | build-*) return ;;
        esac
        check_Path "$doc" "$n" "$target" "$resolved"
        [ -e "$resolved" ] || return
    fi
    if [ -n "$anchor" ] && [[ "$resolved" == *.md ]]; then
        anchors_Read "$resolved"
        [ -n "${anchors[$resolved#$anchor]-}" ] || report "$doc" "$n" "$target has no heading #$anchor"
    fi
}

link_pattern='\]\(([^)[:space:]]+)\)'
leading_pattern='^[][(){}"*'"'"']'
trailing_pattern='[][(){}"*.;:!?'"'"']$'
for doc in "${docs[@]}"; do
    if [ ! -f "$doc" ]; then
        echo "$doc: no such doc"
        status=1
        continue
    fi
    n=0
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        rest="$line"
        words=""
        while [[ "$rest" =~ $link_pattern ]]; do
            link="${BASH_REMATCH[0]}"
            check_Link "$doc" "$n" "${BASH_REMATCH[1]}"
            words+="${rest%%"$link"*} "
            rest="${rest#*"$link"}"
        done
        words+="$rest"
        # shellcheck disable=SC2086  # split into words on purpose, never expanded
        set -f
        for word in ${words//[\`|=,]/ }; do
            while [[ "$word" =~ $leading_pattern ]]; do word="${word:1}"; done
            while [[ "$word" =~ $trailing_pattern ]]; do word="${word%?}"; done
            [[ "$word" =~ ^($source_folders)/ ]] || continue
            check_Path "$doc" "$n" "$word" "$word"
        done
        set +f
    done <"$doc"
done
exit $status
