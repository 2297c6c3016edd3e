// Named shared memory that other programs of the same user can map: a block
// the program publishes and never reads back. One process at a time owns a
// name: it holds an exclusive lock on the block for as long as it has it
// open, and the system drops that lock however the process ends, so a block
// left by a killed copy is taken over by the next one while a block of a
// running copy is never resized, rewritten or removed by another. Main
// thread only.
#pragma once

#include <cstdint>

constexpr int PLATSHM_NAME_SIZE = 256;
// Where the system keeps named blocks: the directory and the name.
constexpr const char* PLATSHM_DIRECTORY = "/dev/shm";
constexpr int PLATSHM_PATH_SIZE = 8 + PLATSHM_NAME_SIZE;

// plat_ShmCreate's answer when a running process owns the block already.
constexpr int PLATSHM_HELD = 1;

struct PlatShm {
    uint8_t* view;  // none when there is no block; a zeroed record has none
    int fd;
    uint32_t size;
    int32_t ownerPid;              // the process that owns the block and alone removes its name; 0 after
    char name[PLATSHM_NAME_SIZE];  // the system's name: "/" and the game's
    char path[PLATSHM_PATH_SIZE];  // the same in PLATSHM_DIRECTORY, for the fault handler
};

// Opens the block named "/" + name for this user only, making it when it
// does not exist (an existing block of another user is refused and left
// alone), and takes its lock. 0: the block is this process's own, sized to
// size bytes, checked and mapped, and its name is removed should the process
// fault (plat_RemoveOnFault). PLATSHM_HELD: another running process, or
// another open record of this one, owns it; nothing is mapped and the block
// stays as it is. -1: nothing is mapped (and a block made here is removed).
// Without a view the record holds no name.
int plat_ShmCreate(PlatShm* shm, const char* name, uint32_t size);
// Removes the name while the lock is still held, so no later copy takes
// over a block on its way out, then unmaps and closes. A block never made,
// or already closed, is left alone, and so is the name in a forked child,
// which shares its parent's block without owning it.
void plat_ShmClose(PlatShm* shm);
// Removes the name of a block this process owns and keeps the mapping: for
// the exit, which any thread may start while the main thread still writes.
void plat_ShmRemoveName(PlatShm* shm);
