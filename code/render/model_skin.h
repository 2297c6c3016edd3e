// Software vertex blending: a skinned mesh's four-bone vertices blended on
// the processor into the fixed-function layout (vertex format 0x252:
// position, normal, diffuse colour, two coordinate pairs), written straight
// into the caller's locked buffer. The layouts are the graphics layer's
// (gfx/vertex_formats.h), which draws them.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "gfx/vertex_formats.h"

// count vertices blended (none for a count of 0 or less): the position is
// the weighted sum of the point through each of its four bones' matrices
// (row vectors, with the homogeneous divide), in the order i0..i3, the
// weights need not leave the fourth positive; the normal is turned by bone
// i0's matrix alone, neither blended nor renormalised; the colour and the
// coordinate pairs are copied. Every index must lie inside bones.
void model_SkinVertices(const SkinVertexIn* in, SkinVertexOut* out, int32_t count, const gfx8::Matrix* bones);
