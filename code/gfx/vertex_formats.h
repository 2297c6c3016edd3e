// The vertex layouts the layer draws from that the game's renderers fill
// too: the skinned mesh's vertex and what the processor blends it into, and
// the 36-byte vertex of the shared draw buffer.
#pragma once

#include <cstdint>

// A skinned mesh's vertex buffer, 60 bytes: the fourth weight is
// 1 - (w0 + w1 + w2), not stored.
struct SkinVertexIn {
    float x, y, z;
    float w0, w1, w2;
    uint8_t i0, i1, i2, i3;  // bone indices into the matrix table
    float nx, ny, nz;
    uint32_t diffuse;
    float u0, v0, u1, v1;
};
static_assert(sizeof(SkinVertexIn) == 60);

// The blended vertex, 44 bytes, vertex format 0x252: position, normal,
// diffuse colour, two coordinate pairs.
struct SkinVertexOut {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u0, v0, u1, v1;
};
static_assert(sizeof(SkinVertexOut) == 44);
constexpr uint32_t kSkinVertexOutFvf = 0x252;

// The shared draw buffer's vertex (vertex format 0x2C2), which the wakes'
// disc and the glows are built of: render-frame position, diffuse,
// specular and two coordinate pairs.
struct WakeVertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(WakeVertex) == 36);
