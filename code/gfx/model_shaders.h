// The model shader set: nine ps.1.1 pixel shaders and twenty-four vs.1.1
// vertex shaders assembled from their texts (model_shader_fragments.h), and
// two declaration-only vertex shaders that feed the fixed-function pipeline
// from the tangent and the palette-skinned vertex. The model manager makes
// them at mission start and after a device restore (vertex shaders first)
// and deletes them at mission end and on device loss (pixel shaders first).
#pragma once

#include <cstdint>


inline constexpr int kModelPixelShaderCount = 9;
inline constexpr int kModelVertexShaderCount = 24;
inline constexpr int kModelRigidVertexShaderCount = 15;  // ModelVS01 to ModelVS15; the rest are skinned
inline constexpr int kModelDeclarationLength = 9;

// Mission lifetime: device handles, 0 = none.
struct ModelShaders {
    uint32_t ps[kModelPixelShaderCount];   // ModelPS01 to ModelPS09
    uint32_t vs[kModelVertexShaderCount];  // ModelVS01 to ModelVS24
};
extern ModelShaders gpm_Shaders;
// The declaration-only vertex shaders the buffers of the tangent and the
// palette-skinned families are drawn with: declarations A and C, no function.
extern uint32_t ModelDeclTangent;
extern uint32_t ModelDeclPalette;

// ModelPS<n>, n from 1 to 9, and ModelVS<n>, n from 1 to 24.
inline uint32_t gpm_ModelPS(int n) { return gpm_Shaders.ps[n - 1]; }
inline uint32_t gpm_ModelVS(int n) { return gpm_Shaders.vs[n - 1]; }

// Vertex declarations, one stream each. A: the 68-byte tangent vertex
// (position v0, normal v3, colour v5, coordinates v7 and v8, tangent v9,
// binormal v10). B: the 60-byte palette-skinned vertex for the vertex
// shaders (position v0, three weights v1, the bone bytes as a colour v2,
// normal v3, colour v5, coordinates v7 and v8). C: the same vertex with the
// bone bytes as UBYTE4, for fixed-function indexed blending.
extern const uint32_t kModelDeclA[kModelDeclarationLength];
extern const uint32_t kModelDeclB[kModelDeclarationLength];
extern const uint32_t kModelDeclC[kModelDeclarationLength];

// Builds every vertex shader on the current device, as the model
// manager's copy of its capabilities (gpm_File) describes it. Without hardware
// vertex shaders the programmable ones are made for software processing.
// A rigid shader that does not assemble, or a ModelDeclTangent that cannot
// be made, stops the creation; a skinned shader that fails keeps handle 0
// and the rest are made. Shaders still held are deleted once the rigid
// ones have assembled.
void gpm_CreateVertexShaders();
// Clears the pixel-shader handles and, when the device has pixel shaders,
// makes the nine; one that fails keeps handle 0 and the rest are made.
void gpm_CreatePixelShaders();
// Delete every non-zero handle on the device and set it to 0.
void gpm_ReleasePixelShaders();
void gpm_ReleaseVertexShaders();

// The shader words back to the program's start (no device calls).
void gpm_ResetShaders();
