// The shared buffers of 36-byte vertices (WakeVertex, vertex format 0x2C2)
// and 16-bit indices through which the wake and the other 2D-over-3D
// drawing go. They live in the default pool: the device-loss pair releases
// and makes them.
#pragma once

#include "gfx/glib2/dynbuf.h"

constexpr uint32_t kSharedVertexFvf = 0x2C2;
constexpr uint32_t kSharedVertexStride = 36;
constexpr uint32_t kSharedVertices = 1024;
constexpr uint32_t kSharedIndices = 1024;

// Process lifetime: made by the device-restored step, released by the
// device-lost one.
extern DynamicVB render_SharedVB;
extern DynamicIB render_SharedIB;
// Releases them (of a device still open, or orphaned by one shut down) and
// zeroes both records; the process reset's step for them.
void render_ResetSharedBuffers();
