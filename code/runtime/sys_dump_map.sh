#!/bin/sh
# Writes the symbol map that the crash dump reads beside a program: its name
# with the extension cut off, and ".map". Usage: sys_dump_map.sh NM PROGRAM
#
# The map: the module's name on a line of its own, a header line that begins
# with "Address", then one line per symbol in address order:
#   section:offset "name" address [f] object
# Code is section 0001 and carries the function marker f, data is 0002.
# Names are quoted because demangled names hold blanks.
set -eu
nm="$1"
program="$2"
dir=$(dirname "$program")
base=$(basename "$program")
case "$base" in
    ?*.*) stem="${base%.*}" ;;
    *) stem="$base" ;;
esac
map="$dir/$stem.map"
{
    printf ' %s\n\n' "$stem"
    printf '  Address         Publics by Value              Rva+Base               Lib:Object\n\n'
    "$nm" -n -C --defined-only "$program" | awk -v module="$stem" '
        NF >= 3 {
            type = $2
            if (type ~ /^[TtWw]$/) { section = "0001"; marker = " f" }
            else if (type ~ /^[DdBbRrVv]$/) { section = "0002"; marker = "" }
            else next
            name = $0
            sub(/^[^ ]+ [^ ]+ /, "", name)
            gsub(/"/, "\047", name)
            printf " %s:%s       \"%s\"   %s%s   %s\n", section, $1, name, $1, marker, module
        }'
} > "$map.tmp"
mv "$map.tmp" "$map"
