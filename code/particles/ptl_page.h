// Particle textures and the 512 x 512 pages they are packed into, one blend
// mode per page.
#pragma once

#include <cstdint>

#include "gfx/glib2/gmaterial.h"
#include "particles/ptl_data.h"

constexpr int32_t kPtlPageSide = 512;

struct GTexture;
struct ParticlePage;

// One per (file name, blend mode).
struct ParticleTexture {
    ParticlePage* page;
    float uStart, vStart, uEnd, vEnd;  // pixel / 512
    float inset;                       // 2.5 / 512, kept inside the rectangle by the quads
    char name[kPtlTextureSize];
    uint32_t blendMode;
    int32_t width, height;
    int32_t references;
};

struct ParticlePage {
    uint32_t blendMode;
    GMaterial* material;
    GTexture* texture;
    int32_t skyline[kPtlPageSide];  // height used from the top, per column
    int32_t width, height;

    // An empty page of the mode.
    void Init(uint32_t mode);
    // Gives the texture the fitting place of least height, the leftmost of
    // equals, on a page of its mode; false, and nothing changed, when none
    // fits (always for a side over 512).
    bool Place(ParticleTexture* texture);
    // The page's texture from its 512 x 512 pixels (turned into normals on a
    // bump page, in place) under a cache name of a run-wide serial and the
    // manager's page count, and the material of its blend mode.
    void CreateTexture(uint32_t* pixels, uint32_t count);
    // The texture and the material released.
    void ReleaseTexture();
};

// The stage-state list of a page's material: blending and one stage of
// texture x diffuse (blend, additive, premult, mod, mod2x), or the two stages
// of a bump mode; any other mode only the stage count 1.
GMatPermutation ptl_PageMaterialList(uint32_t mode);

// Turns heights (the blue byte) into normals in red, green and blue, alpha
// kept; neighbours wrap around the edges (modulo the size, any size).
void ptl_HeightToNormalMap(uint32_t* pixels, int32_t width, int32_t height, float scale);
