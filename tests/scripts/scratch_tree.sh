# Sourced by the script tests: a scratch tree in $tree, removed when the test
# ends, and put() to write files into it.

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

# put FILE LINE...: writes the lines into FILE under the tree.
put() {
    local file="$tree/$1"; shift
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "$@" >"$file"
}
