#!/usr/bin/env bash
# What a new user meets when the program starts without a display: it says
# once that it runs headless and how to end it, prints nothing of the
# displays it did not find, and Ctrl-C (SIGINT) ends it cleanly. In a game
# folder where its logs cannot be written it says so once for each log.
# Usage: kestrel_firstrun.sh KESTREL GAME_FOLDER
set -uo pipefail
kestrel="$1"
game="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
# A block name of its own, so other copies on the machine do not matter.
export KESTREL_TEST_FFB_NAME="Kestrel Unit Demo first run $$"

# A display number no X server answers on.
absent=":$$"
while [ -e "/tmp/.X11-unix/X${absent#:}" ]; do absent=":$((${absent#:} + 1))"; done

# Runs the program in a fresh copy of the game folder until MainMenu, ends it
# with SIGINT and leaves its stderr in $work/run/err.txt. $1 is the case's
# name, then the environment changes and the program's arguments after --.
run_Case() {
    local name="$1"; shift
    local env_args=()
    while [ "$1" != "--" ]; do env_args+=("$1"); shift; done
    shift
    rm -rf "$work/run"
    mkdir "$work/run"
    cp -r "$game"/. "$work/run"
    [ -n "${prepare:-}" ] && (cd "$work/run" && eval "$prepare")
    (cd "$work/run" && exec env "${env_args[@]}" "$kestrel" "$@" >out.txt 2>err.txt) &
    local pid=$!
    for _ in $(seq 1 200); do
        grep -q "MainMenu: running" "$work/run/out.txt" 2>/dev/null && break
        sleep 0.05
    done
    if ! grep -q "MainMenu: running" "$work/run/out.txt"; then
        echo "$name: kestrel did not reach MainMenu"
        cat "$work/run/out.txt" "$work/run/err.txt"
        kill -KILL $pid 2>/dev/null
        wait $pid 2>/dev/null
        status=1
        return 1
    fi
    kill -INT $pid
    local rc=0
    wait $pid || rc=$?
    if [ $rc -ne 0 ]; then
        echo "$name: Ctrl-C ended kestrel with $rc"
        cat "$work/run/err.txt"
        status=1
        return 1
    fi
    return 0
}

# $1 case, $2 text, $3 how many times stderr must hold it.
expect_Count() {
    local seen
    seen="$(grep -cF -- "$2" "$work/run/err.txt")"
    if [ "$seen" -ne "$3" ]; then
        echo "$1: stderr holds '$2' $seen times, not $3:"
        cat "$work/run/err.txt"
        status=1
    fi
}

no_display=(-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u KESTREL_HEADLESS)
for display in none "$absent"; do
    name="no display ($display)"
    extra=()
    [ "$display" != none ] && extra=("DISPLAY=$display")
    prepare="" run_Case "$name" "${no_display[@]}" "${extra[@]}" -- || continue
    expect_Count "$name" "no display: running headless; Ctrl-C ends it" 1
    expect_Count "$name" "XDG_RUNTIME_DIR" 0
    expect_Count "$name" "devices draw through GL on EGL surfaceless" 1
done

# The logs as folders: no user, root included, can write them.
name="unwritable logs"
prepare="mkdir _errlog.txt ghw.txt" run_Case "$name" -- /L && {
    expect_Count "$name" "kestrel: cannot write _errlog.txt in " 1
    expect_Count "$name" "kestrel: cannot write ghw.txt in " 1
}
# A folder without write permission stops only other users than root.
if [ "$(id -u)" -ne 0 ]; then
    name="read-only game folder"
    prepare="chmod a-w ." run_Case "$name" -- /L && {
        expect_Count "$name" "kestrel: cannot write _errlog.txt in " 1
        expect_Count "$name" "kestrel: cannot write ghw.txt in " 1
    }
    chmod -R u+w "$work"
fi

[ $status -eq 0 ] && echo "the first run says what it does"
exit $status
