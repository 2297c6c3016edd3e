// GLSL 330 sources of the fixed-function emulation, generated from a key.
//
// The two halves meet through a fixed set of varyings, so that either can
// later be paired with a translated shader half:
//   vD0, vD1   diffuse and specular colour, saturated
//   vT[8]      texture coordinates per stage
//   vFog       the fog factor (1: no fog)
//   vEyeZ      eye-space depth (w of pre-transformed vertices)
// Vertex inputs sit at the attribute location of their register (position
// 0, blend weights 1, normal 3, diffuse 5, specular 6, texture sets 7 to 14).
//
// Uniforms, all optional (a program has those its key needs):
//   vertex:   uViewport (x, y, width, height), uWorldView[4], uNormalMatrix[4],
//             uProjection, uMaterial[5] (diffuse, ambient, specular, emissive,
//             power in x), uAmbient, uLightDiffuse/Specular/Ambient[8],
//             uLightPosition[8] (eye-space position, or the direction towards
//             a directional light), uLightAttenuation[8] (a0, a1, a2, range),
//             uTexMatrix[4], uFog (start, end, density)
//   fragment: uTFactor, uFogColor, uFogTable (start, end, density), uAlphaRef,
//             uStage0 .. uStage3 (samplers on units 0 to 3)
// Matrices are the device's row-major arrays uploaded untransposed, so that
// `M * p` in GLSL is p x M as the device means it.
#pragma once

#include <string>

#include "platform/gfx8/gl/ff_key.h"

namespace gfx8::gl {

void ff_VertexSource(const FfKey& key, std::string* out);
void ff_FragmentSource(const FfKey& key, std::string* out);

}  // namespace gfx8::gl
