#!/usr/bin/env bash
# What a new user meets when the program starts without a display: it says
# once that it runs headless and how to end it, prints nothing of the
# displays it did not find, and Ctrl-C (SIGINT) ends it cleanly. In a game
# folder where its logs cannot be written it says so once for each log.
# Usage: kestrel_firstrun.sh KESTREL GAME_FOLDER
set -uo pipefail
source "$(dirname "$0")/../testkit/program.sh"
program_Setup "$1" "$2" "first run"
status=0

# A display number no X server answers on.
absent=":$$"
while [ -e "/tmp/.X11-unix/X${absent#:}" ]; do absent=":$((${absent#:} + 1))"; done

# Runs the program in a fresh copy of the game folder until MainMenu, ends it
# with SIGINT and leaves its stderr in $work/run/err.txt. $1 is the case's
# name, then the environment changes and the program's arguments after --.
run_Case() {
    local name="$1"; shift
    program_Copy "$work/run"
    [ -n "${prepare:-}" ] && (cd "$work/run" && eval "$prepare")
    program_Start "$work/run" "$@"
    local pid=$started
    if ! program_WaitForMenu "$work/run"; then
        echo "$name: kestrel did not reach MainMenu"
        kill -KILL $pid 2>/dev/null
        program_Wait $pid
        status=1
        return 1
    fi
    kill -INT $pid
    program_Wait $pid
    local rc=$ended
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
# A folder without write permission (the files of the captured output made
# beforehand, as it takes no new ones). Root writes past mode bits, so as
# root the program runs without the capabilities that let it.
name="read-only game folder"
[ "$(id -u)" -eq 0 ] && program_Through=(setpriv --inh-caps=-dac_override,-dac_read_search
    --bounding-set=-dac_override,-dac_read_search --)
prepare="touch out.txt err.txt && chmod a-w ." run_Case "$name" -- /L && {
    expect_Count "$name" "kestrel: cannot write _errlog.txt in " 1
    expect_Count "$name" "kestrel: cannot write ghw.txt in " 1
}
chmod -R u+w "$work"
program_Through=()

[ $status -eq 0 ] && echo "the first run says what it does"
exit $status
