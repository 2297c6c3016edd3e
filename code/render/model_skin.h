// Software vertex blending: a skinned mesh's four-bone vertices blended on
// the processor into the fixed-function layout (vertex format 0x252:
// position, normal, diffuse colour, two coordinate pairs), written straight
// into the caller's locked buffer.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"

// 60 bytes: the fourth weight is 1 - (w0 + w1 + w2), not stored.
struct SkinVertexIn {
    float x, y, z;
    float w0, w1, w2;
    uint8_t i0, i1, i2, i3;  // bone indices into the matrix table
    float nx, ny, nz;
    uint32_t diffuse;
    float u0, v0, u1, v1;
};
static_assert(sizeof(SkinVertexIn) == 60);

// 44 bytes, vertex format 0x252.
struct SkinVertexOut {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u0, v0, u1, v1;
};
static_assert(sizeof(SkinVertexOut) == 44);
constexpr uint32_t kSkinVertexOutFvf = 0x252;

// count vertices blended (none for a count of 0 or less): the position is
// the weighted sum of the point through each of its four bones' matrices
// (row vectors, with the homogeneous divide), in the order i0..i3, the
// weights need not leave the fourth positive; the normal is turned by bone
// i0's matrix alone, neither blended nor renormalised; the colour and the
// coordinate pairs are copied. Every index must lie inside bones.
void model_SkinVertices(const SkinVertexIn* in, SkinVertexOut* out, int32_t count, const gfx8::Matrix* bones);
