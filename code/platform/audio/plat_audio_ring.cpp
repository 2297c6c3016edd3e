/*
 * Keeps two equal buffers, one the player drains and one writers fill, and copies from the second
 * to the first only on unlock. A lock therefore leaves what the player reads untouched. Open
 * closes first and so frees whatever the pointers hold: a ring must be zeroed before its first
 * open.
 */
#include "platform/audio/plat_audio_ring.h"

#include <algorithm>
#include <cstring>
#include <new>

int platring_Open(PlatAudioRing* ring, uint32_t frameBytes, uint32_t ringBytes) {
    platring_Close(ring);
    // With 12-byte frames, 1000 bytes become 996; less than one frame leaves 0 and fails.
    const uint32_t size = frameBytes != 0 ? ringBytes - ringBytes % frameBytes : 0;
    if (size == 0) return -1;
    ring->bytes = new (std::nothrow) uint8_t[size]();
    ring->staging = new (std::nothrow) uint8_t[size]();
    // One buffer may exist without the other; close frees either, since deleting null does
    // nothing.
    if (ring->bytes == nullptr || ring->staging == nullptr) {
        platring_Close(ring);
        return -1;
    }
    ring->size = size;
    return 0;
}

void platring_Close(PlatAudioRing* ring) {
    delete[] ring->bytes;
    delete[] ring->staging;
    *ring = PlatAudioRing{};
}

int platring_Lock(const PlatAudioRing* ring, uint32_t offset, uint32_t bytes, PlatAudioLock* out) {
    *out = PlatAudioLock{};
    if (ring->bytes == nullptr || bytes == 0 || bytes > ring->size || offset > ring->size) return -1;
    out->offset = offset;
    out->first = ring->staging + offset;
    // In a ring of 100, 30 bytes at 90 split into 10 and 20; at offset 100 the first part is
    // empty.
    out->firstBytes = std::min(bytes, ring->size - offset);
    out->secondBytes = bytes - out->firstBytes;
    if (out->secondBytes != 0) out->second = ring->staging;
    return 0;
}

void platring_Unlock(PlatAudioRing* ring, const PlatAudioLock* lock, uint32_t firstWritten,
                     uint32_t secondWritten) {
    if (ring->bytes == nullptr || lock->offset > ring->size) return;
    // Only what this ring's lock handed out is copied, whatever the counts.
    const uint32_t first = std::min({firstWritten, lock->firstBytes, ring->size - lock->offset});
    const uint32_t second =
        lock->second != nullptr ? std::min({secondWritten, lock->secondBytes, ring->size}) : 0;
    std::memcpy(ring->bytes + lock->offset, ring->staging + lock->offset, first);
    std::memcpy(ring->bytes, ring->staging, second);
    // An unlock that copies nothing does not start the play.
    if (first + second != 0) ring->started = 1;
}

void platring_Play(PlatAudioRing* ring, uint8_t* out, uint32_t count) {
    if (ring->bytes == nullptr || !ring->started) {
        std::memset(out, 0, count);
        return;
    }
    while (count != 0) {
        const uint32_t n = std::min(count, ring->size - ring->play);
        std::memcpy(out, ring->bytes + ring->play, n);
        std::memset(ring->bytes + ring->play, 0, n);
        out += n;
        count -= n;
        // Wrapping at once keeps play below size, so n is at least 1 and the loop ends.
        ring->play = ring->play + n == ring->size ? 0 : ring->play + n;
    }
}
