// Water wakes: short-lived ripple discs on the water where something
// disturbs it, up to 128 at once, each growing in over 12 simulation steps
// and fading out over 20 more, drawn after the water surface as one
// textured disc mesh at each wake with a scrolling texture. Also the shared
// buffer of 36-byte vertices and the two general draws over it that other
// 3D drawing (glows, debug shapes) goes through.
#pragma once

#include <cstdint>

#include "gfx/vertex_formats.h"
#include "runtime/math_render.h"

namespace gfx8 {
class VertexBuffer;
class IndexBuffer;
}  // namespace gfx8
struct GTexture;
struct GMaterial;

constexpr int32_t kWakeRecords = 128;
constexpr int32_t kWakeGrowSteps = 12;
constexpr int32_t kWakeLifeSteps = 32;

// Live records are packed at the front of the array: one that ends moves
// the later ones down.
struct WakeRecord {
    uint32_t active;
    int32_t x, y;  // 16.16 world, rounded down to a multiple of 2 units
    int32_t age;   // simulation steps since the wake was added
    float strength;
    float intensity;  // the current opacity, recomputed every step
};
// Mission lifetime.
extern WakeRecord wake_Records[kWakeRecords];

// The disc and the shared draw buffer hold the graphics layer's 36-byte
// WakeVertex (gfx/vertex_formats.h, vertex format 0x2C2).

// The disc: 9 rings of 19 vertices, radius 0.25 to 20.25 units, and the
// 288 triangles between neighbouring rings.
constexpr int32_t kWakeRings = 9;
constexpr int32_t kWakeRingVertices = 19;
constexpr int32_t kWakeDiscVertices = kWakeRings * kWakeRingVertices;
constexpr int32_t kWakeDiscTriangles = (kWakeRings - 1) * (kWakeRingVertices - 1) * 2;
constexpr int32_t kWakeDiscIndices = kWakeDiscTriangles * 3;
constexpr uint32_t kWakeDiscFvf = 0x2C2;

// The disc buffers and the wake material: made at mission start (the
// buffers again on device restore), released at mission end (the buffers
// on device loss too); none while they are gone, and then no wake draw
// draws anything.
struct WakeObjects {
    gfx8::VertexBuffer* discVertices;
    gfx8::IndexBuffer* discIndices;
    GTexture* ripple;  // "wake5.tga"
    GTexture* fade;    // "wakegrad.tga"
    GMaterial* material;
};
// Process lifetime: device objects; wake_Reset lets go of the disc buffers
// and forgets the textures and the material (the layer's reset took them).
extern WakeObjects wake_Objects;
void wake_Reset();

// Mission start: the disc buffers and the shared draw buffer; the two
// textures and the material (none when either texture is missing).
void wake_Init();
void wake_LoadTextures();
// The disc buffers made and filled again (after a device restore); kept
// when they exist.
void wake_CreateDeviceObjects();
// The disc buffers and the shared draw buffer; the material and textures.
void wake_ReleaseBuffers();
void wake_ReleaseTextures();
// The disc's vertices and 16-bit indices as its buffers hold them.
void wake_BuildDisc(WakeVertex vertices[kWakeDiscVertices], uint16_t indices[kWakeDiscIndices]);

// A wake at a world point (16.16; the water level gives its height), in
// the first free record; dropped when all 128 are live.
void wake_Add(int32_t x, int32_t y, float strength);
// One simulation step: every wake ages and fades; at 32 steps it ends.
void wake_Update();
// The simulation pass's step of the wakes: wake_Update.
void wake_StepAll();

// Every live wake at its position on the water plane, when the material
// and the disc buffers exist.
void wake_DrawAll();
// The stage-0 texture matrix at this world step: (u, v) moves by
// ((t & 511) / 512, -(t & 1023) * 3 / 256), so the ripples turn and run
// outward.
void wake_ScrollMatrix(uint32_t step, RenderMatrix* out);

// Primitive types of the general draws.
constexpr int32_t kWakePrimLineList = 2;
constexpr int32_t kWakePrimLineStrip = 3;
constexpr int32_t kWakePrimTriangleList = 4;
constexpr int32_t kWakePrimTriangleStrip = 5;
constexpr int32_t kWakePrimTriangleFan = 6;
// Primitives that count vertices make as a primitive of the type: 0 or less
// (nothing is drawn) for another type or a count too small.
int32_t wake_PrimitiveCount(int32_t type, int32_t count);
// count vertices drawn through the shared buffer as a primitive of type 4
// (triangle list), 5 (strip), 6 (fan), 2 (line list) or 3 (line strip);
// any other type, a count that makes no primitive, more than 1024 vertices
// or no shared buffer draws nothing.
void wake_DrawPrimitive(int32_t type, const WakeVertex* vertices, int32_t count);
// The same as a triangle fan.
void wake_DrawFan(int32_t count, const WakeVertex* vertices);
