// The model shader set: the vertex and pixel shaders of the model drawing
// and the two declaration-only vertex shaders that feed the fixed-function
// pipeline from the tangent and palette-skinned vertex layouts. Handles are
// device handles, 0 for none.
#pragma once

#include <cstdint>

extern uint32_t ModelDeclTangent;
extern uint32_t ModelDeclPalette;

void gpm_CreateVertexShaders();
void gpm_CreatePixelShaders();
void gpm_ReleaseVertexShaders();
void gpm_ReleasePixelShaders();
