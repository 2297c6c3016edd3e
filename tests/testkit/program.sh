# Sourced by the whole-program tests: the program run in copies of the
# sample game folder, each copy's stdout in out.txt and stderr in err.txt
# there.
#
# program_Setup KESTREL GAME_FOLDER RUN: $kestrel and $game; a work folder
#   of this run's own in $work; and a force-feedback block name of this
#   run's own, exported, with its file in $block, so that another copy
#   running on the machine, a player's or another test's, is never met. At
#   exit every copy still running is killed and the folder and block go.
# program_Copy DIR: DIR made anew as a copy of the game folder.
# program_Start DIR [ENV_OPERAND...] -- [ARG...]: the program started in
#   DIR with env's operands (NAME=VALUE, -u NAME) and those arguments, through
#   the command in the array program_Through when it holds one (as setpriv
#   with its options); its process id is then in $started.
# program_WaitForMenu DIR: until the copy in DIR runs MainMenu, 10 seconds
#   at most; when it does not, shows what the copy printed and returns 1.
# program_Wait PID: waits for the copy; how it ended, as the shell gives
#   it (128 + the signal), is then in $ended, and the exit no longer kills
#   its process id, which the system may give again. Not in a subshell,
#   which could not wait for it.
# block_Owner PATH: the process that holds the exclusive lock on the shared
#   block at PATH, from the system's lock table; empty when nobody does.

program_Setup() {
    kestrel="$1"
    game="$2"
    export KESTREL_TEST_FFB_NAME="Kestrel Unit Demo $3 $$"
    block="/dev/shm/$KESTREL_TEST_FFB_NAME"
    work="$(mktemp -d)"
    program_running=()
    program_Through=()
    trap program_Cleanup EXIT
}

program_Cleanup() {
    local p
    for p in "${program_running[@]}"; do kill -KILL "$p" 2>/dev/null; done
    rm -rf "$work"
    rm -f "$block"
}

program_Copy() {
    rm -rf "$1"
    mkdir -p "$1"
    cp -r "$game"/. "$1"
}

program_Start() {
    local dir="$1"
    shift
    local env_operands=()
    while [ "$1" != "--" ]; do env_operands+=("$1"); shift; done
    shift
    (cd "$dir" && exec env "${env_operands[@]}" "${program_Through[@]}" "$kestrel" "$@" >out.txt 2>err.txt) &
    started=$!
    program_running+=("$started")
}

program_WaitForMenu() {
    for _ in $(seq 1 200); do
        grep -q "MainMenu: running" "$1/out.txt" 2>/dev/null && return 0
        sleep 0.05
    done
    cat "$1/out.txt" "$1/err.txt"
    return 1
}

program_Wait() {
    ended=0
    wait "$1" 2>/dev/null || ended=$?
    local p still=()
    for p in "${program_running[@]}"; do [ "$p" = "$1" ] || still+=("$p"); done
    program_running=("${still[@]}")
}

block_Owner() {
    local inode
    inode="$(stat -c %i "$1" 2>/dev/null)" || return 0
    awk -v inode="$inode" '$2 == "FLOCK" && $4 == "WRITE" { n = split($6, id, ":"); if (id[n] == inode) print $5 }' /proc/locks
}
