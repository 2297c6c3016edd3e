// GMaterial, the layer's material: up to four textures, a flags word and a
// texture-stage setup (a permutation), on the list of live materials.
// Callers describe a material by a compact stage key (blend mode, alpha
// operation, colour operation); the layer turns each key into stage and
// blend states the card validates, searching once per key and device and
// keeping the results in a cache of 1024 permutations.
#pragma once

#include <cstdint>

#include "gfx/glib2/gobject.h"

struct GTexture;

// Material flags beside the stage key.
enum : uint32_t {
    GMAT_KEY_MASK = 0x3FFF,  // blend 0x000F, alpha 0x00F0, colour 0x3F00
    GMAT_SPECULAR = 0x10000,
    GMAT_FOG = 0x20000,
    GMAT_ALPHATEST = 0x40000,
    GMAT_NOZWRITE = 0x100000,
    GMAT_NOZTEST = 0x200000,
    GMAT_TWOSIDED = 0x400000,
    GMAT_CLAMP0 = 0x1000000,
    GMAT_CLAMP1 = 0x2000000,
};

// One texture stage of a permutation: D3DTOP and D3DTA values, then a
// result flag (nonzero: RESULTARG TEMP, else CURRENT).
struct GMatStage {
    uint32_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
    uint32_t colorOp, colorArg0, colorArg1, colorArg2;
    uint32_t resultTemp;
};

// A stage and blend setup: 41 words, also the form in which callers hand a
// setup over.
struct GMatPermutation {
    uint32_t count;  // stages used, 1 to 4 (0: none set)
    uint32_t srcBlend, destBlend, blendEnable;
    GMatStage stage[4];
    uint32_t choice;  // the variants that produced it; 0 for the fall-back
};
static_assert(sizeof(GMatPermutation) == 41 * sizeof(uint32_t));

constexpr uint32_t kGMatCacheSize = 1024;

struct GMaterial {
    GObject header;  // kind 2
    GTexture* texture0;  // not owned
    GTexture* texture1;
    GTexture* texture2;
    GTexture* texture3;
    uint32_t flags;  // bits 0 to 13: the stage key
    int32_t mode;    // 0 one texture, the layout mode of two, -1 a caller's setup
    const GMatPermutation* permutation;  // into the cache; null when none could be had
    uint32_t stencilMode;
    uint32_t pixelShader;  // 0: fixed function
    GMaterial* next;

    GMaterial();
    ~GMaterial();
    GMaterial(const GMaterial&) = delete;
    GMaterial& operator=(const GMaterial&) = delete;

    void SetTexture0(GTexture* texture);
    void SetTexture1(GTexture* texture);
    void SetTexture2(GTexture* texture);
    void SetTexture3(GTexture* texture);
    void SetPixelShader(uint32_t handle);
    // One texture: the permutation of key flags & 0x3FFF, found or built.
    void InitFromFlags(uint32_t flags);
    // Two textures: the permutation of (key, mode), found or built.
    void InitTwoTexture(uint32_t flags, uint32_t mode);
    // A caller's setup (null: none), shared with an equal one in the cache.
    void InitFromStates(const GMatPermutation* list, uint32_t flags);
    // Makes the material current for the next draws; 0.
    int32_t Activate(uint32_t extraFlags);
    void BindTextures();

    static void ApplyBlend(const GMatPermutation* permutation);
    static void ApplyPermutation(const GMatPermutation* permutation);

    // The entry points of the interface table.
    static GMaterial* Create(GTexture* texture0, uint32_t flags);
    static GMaterial* Create2(GTexture* texture0, GTexture* texture1, uint32_t flags, uint32_t mode);
    // 0, or -65279 for a material that is not live (nothing is done then).
    static int32_t Apply(GMaterial* material, uint32_t extraFlags);
    static int32_t Release(GMaterial* material);
    // Direct entry points with a caller's setup; a null texture leaves the slot empty.
    static GMaterial* CreateWithState(GTexture* texture0, const GMatPermutation* list, uint32_t flags);
    static GMaterial* CreateWithState2(GTexture* texture0, GTexture* texture1, const GMatPermutation* list,
                                       uint32_t flags);
    static GMaterial* CreateWithState2PS(GTexture* texture0, GTexture* texture1, const GMatPermutation* list,
                                         uint32_t pixelShader, uint32_t flags);
    static GMaterial* CreateWithState4(GTexture* texture0, GTexture* texture1, GTexture* texture2,
                                       GTexture* texture3, const GMatPermutation* list, uint32_t pixelShader,
                                       uint32_t flags);

    // Overrides 2 to 5 of Ghw::SetStateOverride bind a texture on stage 0 to
    // 3 in place of the material's own. The override word has 32 bits, so it
    // holds the texture's serial and this module the texture: set them here
    // (null removes the override); -1 for a stage past 3.
    static int32_t SetTextureOverride(uint32_t stage, GTexture* texture);

    static bool IsLive(const GMaterial* material);
    // Live, and still the object the ref was taken of.
    static bool IsLive(const GObjectRef& ref);
    // Empties the permutation cache, then destroys every material.
    static void DestroyAll();
    static void SetMaxStages(uint32_t count);
    // After a device reset: the default setup with every state sent.
    static void ResetStages();
    // Cache entries in use.
    static uint32_t CacheUsed();
};

// The material module back to the program's start (no material may be live).
void gmaterial_ResetProcess();
