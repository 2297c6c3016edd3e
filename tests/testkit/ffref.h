// ffref: the fixed-function pipeline of the device in plain C++, written
// from the device's formulas and nothing of the GL emulation, as the
// oracle of the pixel tests: what the GL executor draws must match it
// within 1/255.
#pragma once

#include <cstdint>

#include "platform/gfx8/core/core.h"

namespace ffref {

struct Color {
    float r, g, b, a;
};

Color FromArgb(uint32_t argb);
// Clamped to [0, 1] and rounded to the nearest 8-bit step.
uint32_t ToArgb(const Color& c);

// What reaches a pixel: the interpolated colours, the sample of every
// stage's texture (a stage without a texture reads white, whatever is
// given), the fog factor of the vertex or specular alpha, and eye depth.
struct PixelIn {
    Color diffuse;
    Color specular;
    Color texture[4];
    float fog = 1.0f;
    float eyeZ = 0.0f;
};

struct Shaded {
    Color color;
    bool passes;  // the alpha test
};

// The texture stages, the specular add, fog and the alpha test.
Shaded ShadePixel(const gfx8::DeviceState& s, const PixelIn& in);

// A fog formula (FOG_EXP, FOG_EXP2, FOG_LINEAR) at distance d, in [0, 1].
float FogFactor(uint32_t formula, float start, float end, float density, float d);

// src blended over dst with two BLEND_* factors.
Color Blend(uint32_t srcBlend, uint32_t dstBlend, const Color& src, const Color& dst);

// A vertex as its bytes hold it.
struct Vertex {
    float position[4] = {0, 0, 0, 1};
    float weights[4] = {};
    uint32_t weightCount = 0;
    uint8_t indices[4] = {};  // blend indices (UBYTE4)
    bool hasIndices = false;
    float normal[3] = {};
    bool hasNormal = false;
    Color diffuse{1, 1, 1, 1};
    bool hasDiffuse = false;
    Color specular{0, 0, 0, 0};
    bool hasSpecular = false;
    float tex[8][4] = {};
    uint32_t texSize[8] = {};
    bool pretransformed = false;
};
Vertex ReadVertex(uint32_t fvf, const void* bytes);

struct VertexOut {
    float x, y, z;  // screen pixels and window depth
    float w;        // clip w
    Color diffuse, specular;
    float tex[4][4];  // coordinates of stages 0 to 3, before any projection divide
    float fog;
    float eyeZ;
};
VertexOut ProcessVertex(const gfx8::DeviceState& s, const Vertex& v);

// The coordinates a stage samples at, after the projection divide.
void StageCoord(const gfx8::DeviceState& s, uint32_t stage, const float t[4], float out[3]);

// Point sampling with wrapping, and bilinear sampling with clamping, of an
// image stored top row first (texel centres at (i + 0.5) / size).
Color SamplePoint(const uint32_t* argb, uint32_t width, uint32_t height, float u, float v);
Color SampleLinearClamped(const uint32_t* argb, uint32_t width, uint32_t height, float u, float v);

// The face (+X, -X, +Y, -Y, +Z, -Z = 0 to 5) and (u, v) a direction picks.
void CubeFace(const float dir[3], uint32_t* face, float* u, float* v);

}  // namespace ffref
