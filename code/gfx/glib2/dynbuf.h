// Dynamic vertex and index buffers: rings in write-only dynamic device
// buffers, filled by the processor and drawn at once. A lock hands out room
// behind what the frame wrote before, without waiting for the card, and
// starts over at 0 with a discard only when the room runs out. Buffers
// live in the default pool: released before every device reset and made
// again after it. Every operation gives 0, or -1 on failure.
#pragma once

#include <cstdint>

#include "platform/gfx8/gfx8.h"

struct DynamicVB {
    gfx8::VertexBuffer* buffer = nullptr;
    uint32_t capacity = 0;  // vertices
    uint32_t stride = 0;    // bytes per vertex
    uint32_t cursor = 0;    // the next free vertex
    uint32_t locked = 0;
    uint32_t discardNext = 0;  // the next lock starts over with a discard
    uint32_t lastCount = 0;    // vertices handed out by the last lock

    int32_t Create(uint32_t fvf, uint32_t stride, uint32_t capacity);
    int32_t Release();
    // Room for exactly count vertices; first is the index of the first.
    int32_t Lock(uint32_t count, uint32_t* first, void** pointer);
    // All the room left (starting over when fewer than 16 are left).
    int32_t LockRemaining(uint32_t* count, uint32_t* first, void** pointer);
    int32_t Unlock();
    // Only used vertices were written; the rest is given back.
    int32_t UnlockUsed(uint32_t used);
};

struct DynamicIB {
    gfx8::IndexBuffer* buffer = nullptr;
    uint32_t capacity = 0;  // 16-bit indices
    uint32_t cursor = 0;
    uint32_t locked = 0;
    uint32_t discardNext = 0;
    uint32_t lastCount = 0;

    int32_t Create(uint32_t capacity);
    int32_t Release();
    int32_t Lock(uint32_t count, uint32_t* first, uint16_t** pointer);
    int32_t LockRemaining(uint32_t* count, uint32_t* first, uint16_t** pointer);
    int32_t Unlock();
    int32_t UnlockUsed(uint32_t used);
};
