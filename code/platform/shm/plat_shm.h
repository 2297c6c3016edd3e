// Named shared memory that other programs of the same user can map: a block
// the program publishes and never reads back. Main thread only.
#pragma once

#include <cstdint>

constexpr int PLATSHM_NAME_SIZE = 256;

struct PlatShm {
    uint8_t* view;  // none when there is no block; a zeroed record has none
    int fd;
    uint32_t size;
    char name[PLATSHM_NAME_SIZE];  // the system's name: "/" and the game's
};

// Opens the block named "/" + name, making it when it does not exist, for
// this user only (an existing block of another user is refused), sizes it to
// size bytes, checks the size and maps it. 0 on success; -1 leaves shm
// without a view (and removes a block it made itself).
int plat_ShmCreate(PlatShm* shm, const char* name, uint32_t size);
// Unmaps and closes the block and removes its name; a block never made, or
// already closed, is left alone.
void plat_ShmClose(PlatShm* shm);
