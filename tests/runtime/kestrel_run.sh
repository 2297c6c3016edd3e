#!/usr/bin/env bash
# Starts kestrel with the error log on in a copy of the sample game folder,
# waits until MainMenu runs, checks that the force-feedback block is
# published for its owner only and locked by the program (under a name of
# this run's own, so that another copy running on the machine, a player's
# or another test's, is never met), closes the window with SIGTERM (which posts
# WM_CLOSE) and checks that the program left through its states and its
# shutdown, removed the block, freed every graphics object before its
# device went and exited with 0; with DRAWS_THROUGH, that its device drew
# through that executor ("GL on the window", "GL on EGL surfaceless").
# Usage: kestrel_run.sh KESTREL GAME_FOLDER [DRAWS_THROUGH]
set -uo pipefail
source "$(dirname "$0")/../testkit/program.sh"
program_Setup "$1" "$2" run
draws="${3:-}"
program_Copy "$work/run"
cd "$work/run"
program_Start . -- /L
pid=$started
program_WaitForMenu . || { echo "kestrel did not reach MainMenu"; exit 1; }
published="$(stat -c '%s %a' "$block" 2>/dev/null)"
if [ "$published" != "44 600" ]; then
    echo "the force-feedback block is '${published:-missing}', not 44 bytes for its owner only"
    exit 1
fi
owner="$(block_Owner "$block")"
if [ "$owner" != "$pid" ]; then
    echo "the force-feedback block is locked by '${owner:-nobody}', not by kestrel ($pid)"
    exit 1
fi
sleep 0.3
kill -TERM $pid
program_Wait $pid
rc=$ended
cat out.txt
if [ $rc -ne 0 ]; then
    echo "kestrel exited with $rc"
    cat err.txt
    exit 1
fi
if [ -e "$block" ]; then
    echo "the force-feedback block outlived the program"
    exit 1
fi
line="$(grep "MainMenu: left after" out.txt)" || { echo "MainMenu was not left"; exit 1; }
steps="$(echo "$line" | sed -E 's/.* after ([0-9]+) steps and ([0-9]+) ticks/\1/')"
ticks="$(echo "$line" | sed -E 's/.* after ([0-9]+) steps and ([0-9]+) ticks/\2/')"
# A step on every fourth tick of 4 ms.
if [ "$steps" -lt 5 ] || [ "$ticks" -lt $((4 * steps - 3)) ] || [ "$ticks" -gt $((4 * steps)) ]; then
    echo "steps $steps and ticks $ticks do not fit 4 ms ticks"
    exit 1
fi
echo "kestrel left cleanly after $steps steps and $ticks ticks"
if [ -n "$draws" ] && ! grep -q "devices draw through $draws" err.txt; then
    echo "the device did not draw through $draws"
    cat err.txt
    exit 1
fi
# The device log ends with the shutdown's object report and the device.
ending="$(tail -n 2 ghw.txt 2>/dev/null)"
if [ "$ending" != "$(printf 'All objects have been deallocated\nDestroying device....')" ]; then
    echo "the device log ends with '$ending', not every object freed and the device destroyed"
    exit 1
fi
# The shutdown's last entry in the error log: the memory used, then the
# local date and time.
last="$(tail -n 1 _errlog.txt 2>/dev/null)"
if ! echo "$last" | grep -Eq '^Total Memory Used: [0-9]+Mb - [0-9]{1,2}/[0-9]{1,2}/[0-9]{4}, [0-9]{1,2}:[0-9]{2}:[0-9]{2}$'; then
    echo "the error log ends with '$last', not the memory used"
    exit 1
fi
