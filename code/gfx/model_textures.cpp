// Model textures and the texture records' loading.
#include "gfx/model_textures.h"

#include <cstdio>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/model_manager.h"
#include "gfx/model_material.h"
#include "gfx/texload.h"
#include "runtime/sys_clock.h"

namespace {

constexpr uint32_t kTexSecondOnlyMode = 0x200000, kTexColourAlphaMode = 0x100000;
constexpr uint32_t kProjectorTextureFlags = 0x40001;
constexpr uint32_t kProjectorMaterial1 = 0x406, kProjectorMaterial2 = 0x632;
constexpr float kBumpScale = 1.0f / 64;

// Loading and freeing both decide by this whether alphaAsColour is theirs to handle, so the two
// bytes must not change in between, or the texture is left behind.
bool environmentMasked(const ModelMaterial& m) { return m.bytes[kMatEnvCode] != 0 && m.bytes[kMatEnvMask] != 0; }

// Takes the pointer by reference and nulls it, so a repeated free finds nothing to release.
void release(GMaterial*& m) {
    if (m != nullptr) GMaterial::Release(m);
    m = nullptr;
}
void release(GTexture*& t) {
    if (t != nullptr) GTexture::Release(t);
    t = nullptr;
}

// Keeps a side between 1 and the limit, so that a zero or negative size becomes 1 and the
// checkerboard's pixel array is never empty.
int32_t fallbackSide(int32_t side) {
    const int32_t limit = gpm_Options.clampFlag != 0 ? kModelFallbackClamp : kModelFallbackMax;
    return side < 1 ? 1 : side > limit ? limit : side;
}

// 4-pixel squares of two greys.
GTexture* checkerboard(int32_t variant, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Bit 2 of x ^ y changes every four pixels along either axis: (5, 1) gives 4 and the lighter
    // grey, (5, 4) gives 1, where that bit is clear, and the darker.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = ((x ^ y) & 4) ? 0xFF505050u : 0xFF303030u;
    char name[48];
    std::snprintf(name, sizeof name, "S%ldW%ldH%ld", static_cast<long>(variant), static_cast<long>(width),
                  static_cast<long>(height));
    return GTexture::CreateFromPixels(name, pixels.data(), width, height, variant, 0);
}

}  // namespace

GTexture* gpm_LoadTextureRecord(ModelTextureRecord* t, int32_t variant, int32_t normalMap) {
    uint32_t flags = gpm_Options.texQuality;
    // An empty colour name selects the second texture alone even without the load flag. That
    // choice rules out colour with alpha, so at most one of the two mode bits is added.
    const bool secondOnly = (t->loadFlags & kModelTexSecondOnly) || t->colourName[0] == '\0';
    const bool colourAlpha = !secondOnly && (t->loadFlags & kModelTexColourAlpha);
    if (secondOnly)
        flags |= kTexSecondOnlyMode;
    else if (colourAlpha)
        flags |= kTexColourAlphaMode;
    char text[48];
    // Only variant 0 has a normal map; a request for variant 1 goes on to the colour slot. A
    // failed load leaves null, with no checkerboard in its place, so the caller has to accept null
    // and the next request tries and logs again.
    if (variant == 0 && normalMap) {
        if (t->normalMap == nullptr)
            t->normalMap = tex_LoadBumpFromAlpha(t->colourName, t->secondName, 0, flags | 0x1000, kBumpScale);
        if (t->normalMap == nullptr) {
            std::snprintf(text, sizeof text, "'%s'", t->colourName);
            gpm_Diag("Error: Could not load texture %s\n", text);
        }
        return t->normalMap;
    }
    // Every variant but 1 uses slot 0. The slot is a reference into the record, so what is
    // assigned below is kept and later calls return it at once.
    const int32_t v = variant == 1 ? 1 : 0;
    GTexture*& slot = t->variant[v];
    if (slot != nullptr) return slot;
    const uint32_t start = sys_GetTickCount();
    if (secondOnly) {
        slot = tex_LoadMask(t->secondName, v, flags);
        std::snprintf(text, sizeof text, "'%s'", t->secondName);
    } else if (colourAlpha) {
        slot = tex_LoadColorAlpha(t->colourName, t->secondName, v, flags);
        std::snprintf(text, sizeof text, "'%s' + '%s'", t->colourName, t->secondName);
    } else {
        slot = tex_LoadByName(t->colourName, v, flags);
        std::snprintf(text, sizeof text, "'%s'", t->colourName);
    }
    if (slot == nullptr) {
        gpm_Diag("Error: Could not load texture %s   (%ld)\n", text, static_cast<long>(sys_GetTickCount() - start));
        // The checkerboard takes the slot like a loaded texture, so later requests get it without
        // trying the files again.
        slot = checkerboard(v, fallbackSide(t->fallbackWidth), fallbackSide(t->fallbackHeight));
    }
    return slot;
}

void gpm_LoadModelTextures(ModelRecord* record) {
    for (ModelRModel* rm : record->header.blocks.rmodels) {
        if (rm == nullptr) continue;
        for (int32_t i = 0; i < rm->materialCount; ++i) {
            ModelMaterial& m = rm->materials[i];
            if (record->kind == 1)
                gpm_SetupMaterial(record, &m);
            else
                gpm_SetupSkinnedMaterial(record, &m);
            if (environmentMasked(m) && m.textureRecord != nullptr) {
                ModelTextureRecord* t = m.textureRecord;
                t->alphaAsColour = tex_LoadAlphaAsColor(t->colourName, t->secondName, 0, 0);
            }
            // A material with this byte set takes two entries, and the second is not set up on its
            // own: set at i = 2, the next one visited is i = 4. gpm_FreeModelTextures has to step
            // the same way.
            if (m.bytes[kMatSecondStage]) ++i;
        }
        for (int32_t i = 0; i < rm->projectorCount; ++i) {
            ModelProjector& p = rm->projectors[i];
            // A projector must have a material, but that material's record may be null; the
            // texture is then null and both device materials are still created with it.
            const ModelTextureRecord* t = p.material->textureRecord;
            p.texture = t != nullptr ? tex_LoadByName(t->secondName, 0, kProjectorTextureFlags) : nullptr;
            p.deviceMaterials[0] = GMaterial::Create(p.texture, kProjectorMaterial1);
            p.deviceMaterials[1] = GMaterial::Create(p.texture, kProjectorMaterial2);
        }
    }
}

// Undoes the projectors and the materials of each render model. The variant and normalMap textures
// held in the texture records are not released here.
void gpm_FreeModelTextures(ModelRecord* record) {
    for (ModelRModel* rm : record->header.blocks.rmodels) {
        if (rm == nullptr) continue;
        for (int32_t i = 0; i < rm->projectorCount; ++i) {
            ModelProjector& p = rm->projectors[i];
            // The device materials were created from p.texture, so they go before it, in the
            // reverse of the loading order.
            release(p.deviceMaterials[1]);
            release(p.deviceMaterials[0]);
            release(p.texture);
        }
        for (int32_t i = 0; i < rm->materialCount; ++i) {
            ModelMaterial& m = rm->materials[i];
            release(m.deviceMaterial);
            if (environmentMasked(m) && m.textureRecord != nullptr) release(m.textureRecord->alphaAsColour);
            if (m.bytes[kMatSecondStage]) ++i;
        }
    }
}
