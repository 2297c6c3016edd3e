# Sourced by the whole-program tests.
# block_Owner PATH: the process that holds the exclusive lock on the shared
# block at PATH, from the system's lock table; empty when nobody does.
block_Owner() {
    local inode
    inode="$(stat -c %i "$1" 2>/dev/null)" || return 0
    awk -v inode="$inode" '$2 == "FLOCK" && $4 == "WRITE" { n = split($6, id, ":"); if (id[n] == inode) print $5 }' /proc/locks
}
