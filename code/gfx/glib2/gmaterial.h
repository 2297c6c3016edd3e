// GMaterial, the layer's material: up to four textures, a flags word and a
// texture-stage setup, on the list of live materials.
#pragma once

#include <cstdint>

#include "gfx/glib2/gobject.h"

struct GTexture;
struct GMatPermutation;

struct GMaterial {
    GObject header;  // kind 2
    GTexture* texture0;
    GTexture* texture1;
    GTexture* texture2;
    GTexture* texture3;
    uint32_t flags;  // bits 0 to 13: the stage key
    int32_t mode;    // 0 one texture, the layout mode of two, -1 a caller's setup
    const GMatPermutation* permutation;
    uint32_t stencilMode;
    uint32_t pixelShader;
    GMaterial* next;

    GMaterial();
    ~GMaterial();
    GMaterial(const GMaterial&) = delete;
    GMaterial& operator=(const GMaterial&) = delete;

    // The entry points of the interface table.
    static GMaterial* Create(GTexture* texture0, uint32_t flags);
    static GMaterial* Create2(GTexture* texture0, GTexture* texture1, uint32_t flags, uint32_t mode);
    static int32_t Apply(GMaterial* material, uint32_t extraFlags);
    static int32_t Release(GMaterial* material);

    static bool IsLive(const GMaterial* material);
    // Live, and still the object the ref was taken of.
    static bool IsLive(const GObjectRef& ref);
    static void DestroyAll();
    static void SetMaxStages(uint32_t count);
    static void ResetStages();
};
