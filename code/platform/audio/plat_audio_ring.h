// The ring both backends play from: its memory, the lock memory beside it,
// the play position and what a lock, an unlock and a played span do to them.
// Callers keep the player and the writer apart.
#pragma once

#include <cstdint>

#include "platform/audio/plat_audio.h"

struct PlatAudioRing {
    uint8_t* bytes;    // what the device plays
    uint8_t* staging;  // what locks hand out, as large as the ring
    uint32_t size;     // whole frames
    uint32_t play;
    int started;  // bytes handed over since the open
};

// A silent ring of ringBytes cut down to whole frames of frameBytes; 0, or
// -1 without memory (the ring is then empty).
int platring_Open(PlatAudioRing* ring, uint32_t frameBytes, uint32_t ringBytes);
void platring_Close(PlatAudioRing* ring);
int platring_Lock(const PlatAudioRing* ring, uint32_t offset, uint32_t bytes, PlatAudioLock* out);
// Copies the written parts into the ring; the first bytes start the play.
void platring_Unlock(PlatAudioRing* ring, const PlatAudioLock* lock, uint32_t firstWritten,
                     uint32_t secondWritten);
// count bytes for the device from the play position on, which go silent
// behind it, so a ring nobody fills plays silence; all silence, and the
// position kept, before the first bytes are handed over.
void platring_Play(PlatAudioRing* ring, uint8_t* out, uint32_t count);
