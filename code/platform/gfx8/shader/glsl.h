// GLSL 330 from the shader IR, meeting the fixed-function halves of
// gl/ff_glsl.h through the same varyings (vD0, vD1, vT[8], vFog, vEyeZ).
//   vertex: inputs v<n> at attribute location n; uniforms `vec4 c[96]` and
//     uViewport (x, y, width, height); oPos goes through the device's
//     clip conventions (y negated, depth 2z - w, pixel centres).
//   fragment: uniforms `vec4 cp[8]` (c0..c7, clamped as read; defs are
//     literals),
//     uStage0..3, and, as the fixed-function fragment half has them,
//     uFogColor, uFogTable and uAlphaRef.
// The vs.1.1 results GLSL leaves undefined are written out: 1/0 and
// rsq 0 give +inf, log 0 gives -inf, and c[a0.x + n] is checked before it
// is read, so no index is out of range.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx8/shader/ir.h"

namespace gfx8::shader {

inline constexpr uint8_t kSamplerNone = 0, kSampler2D = 1, kSamplerCube = 2;

// What a pixel program depends on beyond its code.
struct PixelTarget {
    uint8_t kinds[4];      // kSampler*: the texture bound to each stage
    uint8_t projected[4];  // 0, or the coordinate count a tex divides by
    uint8_t fog;           // 0 none, 1 the vertex's vFog, 3 per pixel from vEyeZ (gl/ff_key.h FFFOG_*)
    uint8_t fogFormula;    // FOG_EXP, FOG_EXP2 or FOG_LINEAR for per-pixel fog
    uint8_t alphaFunc;     // CMP_*, 0 without an alpha test
};

void glsl_VertexSource(const Program& p, std::string* out);
void glsl_PixelSource(const Program& p, const PixelTarget& target, std::string* out);

// Bit n: the pixel program reads the texture coordinates (and, for tex
// ops that sample, the texture) of stage n.
uint32_t glsl_PixelStages(const Program& p);
uint32_t glsl_SampledStages(const Program& p);

}  // namespace gfx8::shader
