// shader::Interp: a CPU interpreter of the IR, the oracle the GL
// translation is held to. It follows the rules the translation follows:
//   vertex: a short swizzle repeats its last component (done by the
//   assembler); mov a0.x floors; c[a0.x + n] reads 0 outside c0..c95;
//   rcp and rsq take the last swizzled component, rsq of |x|, 1/0 = +inf;
//   log of 0 is -inf; oD0 and oD1 saturate. Registers start at 0, a0.x at
//   0; unwritten outputs are oPos 0, oD0 1, oD1 0, oT (0, 0, 0, 1), oFog 1.
//   pixel: v0 and v1 are saturated, constants clamped to [-1, 1] with def
//   winning over the set ones; each arithmetic result is shifted,
//   saturated when asked, then clamped to [-1, 1]; a co-issued pair reads
//   all its sources before either writes; the output is r0.
#pragma once

#include <cstdint>

#include "platform/gfx8/shader/ir.h"

namespace gfx8::shader {

struct VertexOut {
    float pos[4];
    float d[2][4];  // oD0, oD1, saturated
    float t[8][4];
    float fog;  // oFog.x as written
    float pts;
};

// The texture of a stage read at a coordinate: (x, y) of a 2D texture, the
// direction (x, y, z) of a cube.
class Sampler {
public:
    virtual ~Sampler() = default;
    virtual void Sample(uint32_t stage, const float coord[3], float out[4]) = 0;
};

struct PixelIn {
    float t[4][4];  // interpolated texture coordinates of stages 0 to 3
    float v[2][4];  // diffuse and specular
    // Per stage: 0, or the count of a projected coordinate (tex divides by
    // its component count - 1).
    uint8_t projected[4];
};

// The constant a pixel shader reads at c<r>: its def, else the set value;
// clamped to [-1, 1].
void interp_PixelConstant(const Program& p, const float (*set)[4], uint32_t r, float out[4]);

struct Interp {
    // c: 96 constants; v: 16 inputs.
    static void Vertex(const Program& p, const float (*c)[4], const float (*v)[4], VertexOut* out);
    // c: 8 constants. False when texkill discards the pixel.
    static bool Pixel(const Program& p, const float (*c)[4], const PixelIn& in, Sampler* sampler,
                      float out[4]);
};

}  // namespace gfx8::shader
