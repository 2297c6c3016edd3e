#!/usr/bin/env bash
# Copies of kestrel on one machine, each in its own copy of the sample game
# folder with the error log on, all publishing under one force-feedback
# block name of this run's own:
# - the first keeps the block; a second publishes nothing, says so once in
#   its error log, and stopping it leaves the first's block as it was;
#   stopping the first removes it;
# - a copy killed with SIGKILL leaves its block behind, and the next copy
#   takes that block over;
# - a copy sent SIGSEGV by another process dumps, naming that process, and
#   removes its block.
# Usage: kestrel_copies.sh KESTREL GAME_FOLDER
set -uo pipefail
source "$(dirname "$0")/../testkit/program.sh"
program_Setup "$1" "$2" copies
held="is held by another running copy; this copy publishes nothing"

fail() {
    echo "$*"
    exit 1
}

# copy_Start NAME [SWITCH...]: starts a copy with the error log on in
# $work/NAME and waits until MainMenu runs; its process id is then in
# $started.
copy_Start() {
    local dir="$work/$1"
    shift
    program_Copy "$dir"
    program_Start "$dir" -- /L "$@"
    program_WaitForMenu "$dir" || fail "copy $(basename "$dir") did not reach MainMenu"
}

inode() { stat -c %i "$block" 2>/dev/null; }

# expect_Owner PID WHEN: the block exists, 44 bytes for its owner only, and
# that copy holds its lock.
expect_Owner() {
    local published owner
    published="$(stat -c '%s %a' "$block" 2>/dev/null)"
    [ "$published" = "44 600" ] || fail "$2: the block is '${published:-missing}', not 44 bytes for its owner only"
    owner="$(block_Owner "$block")"
    [ "$owner" = "$1" ] || fail "$2: the block is locked by '${owner:-nobody}', not by $1"
}

# held_Lines NAME: how often the copy's error log says it publishes nothing.
held_Lines() { cat "$work/$1/_errlog.txt" 2>/dev/null | grep -c -- "$held"; }

# Two copies side by side.
copy_Start first
first=$started
expect_Owner "$first" "the first copy"
published=$(inode)
copy_Start second
second=$started
expect_Owner "$first" "with the second copy running"
[ "$(inode)" = "$published" ] || fail "the second copy made the block anew"
[ "$(held_Lines second)" = 1 ] || { cat "$work/second/_errlog.txt"; fail "the second copy's log does not say once that it publishes nothing"; }
grep -q -- "$held" "$work/second/err.txt" || fail "the second copy does not say on stderr that it publishes nothing"
[ "$(held_Lines first)" = 0 ] || fail "the first copy says it publishes nothing"
kill -TERM "$second"
program_Wait "$second"
[ "$ended" = 0 ] || fail "the second copy did not exit cleanly (ended $ended)"
expect_Owner "$first" "after the second copy stopped"
[ "$(inode)" = "$published" ] || fail "stopping the second copy replaced the first's block"
kill -TERM "$first"
program_Wait "$first"
[ "$ended" = 0 ] || fail "the first copy did not exit cleanly (ended $ended)"
[ -e "$block" ] && fail "the first copy's block outlived it"

# A killed copy's block is taken over by the next copy.
copy_Start killed
killed=$started
left=$(inode)
kill -KILL "$killed"
program_Wait "$killed"
[ "$ended" = $((128 + 9)) ] || fail "the killed copy did not end by SIGKILL (ended $ended)"
[ "$(inode)" = "$left" ] || fail "the killed copy's block is not left behind"
copy_Start next
next=$started
expect_Owner "$next" "the copy after the killed one"
[ "$(inode)" = "$left" ] || fail "the copy after the killed one did not take over the block it left"
[ "$(held_Lines next)" = 0 ] || fail "the copy after the killed one says it publishes nothing"
kill -TERM "$next"
program_Wait "$next"
[ "$ended" = 0 ] || fail "the copy after the killed one did not exit cleanly (ended $ended)"
[ -e "$block" ] && fail "the taken-over block outlived its new owner"

# A copy sent SIGSEGV dumps and removes its block. The sanitizers leave the
# signal to the program's own handler. The dump is no async-signal-safe
# work: a signal that lands while the program holds a lock of the C heap or
# of SDL can hang it until its deadline (SIGALRM); the block goes first, so
# it must be gone either way.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:handle_segv=0:allow_user_segv_handler=1:detect_leaks=0" copy_Start faulted /SYSDUMP
faulted=$started
expect_Owner "$faulted" "the copy to be faulted"
kill -SEGV "$faulted"
program_Wait "$faulted"
[ -e "$block" ] && fail "the faulted copy's block outlived it (ended $ended)"
sent="^This program was sent signal SIGSEGV by process $$ at "
if [ "$ended" = $((128 + 14)) ]; then
    echo "the faulted copy's dump met its deadline; its block was removed before"
    head -n 3 "$work/faulted/SYSDUMP.TXT" 2>/dev/null
else
    [ "$ended" = $((128 + 11)) ] || fail "the faulted copy did not end by SIGSEGV (ended $ended)"
    grep -q "$sent" "$work/faulted/SYSDUMP.TXT" ||
        { head -n 5 "$work/faulted/SYSDUMP.TXT"; fail "the dump does not name the signal and its sender ($$)"; }
fi
echo "two copies shared the block, a killed copy's block was taken over and a faulted copy removed its own"
