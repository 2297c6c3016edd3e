// Model materials and pass records: the state flags, the rigid and skinned
// pass tables and the pass-set table.
#include "gfx/model_material.h"

#include <cstring>
#include <functional>
#include <initializer_list>

#include "gfx/glib2/gmaterial.h"
#include "gfx/model_shaders.h"
#include "gfx/model_textures.h"
#include "gfx/texload.h"

// Mission lifetime.
ModelPassTable gpm_PassSets;

// Unlike gpm_EmptyPassSets this releases no device material; it only forgets the pointers the sets
// held.
void gpm_ClearPassSets() {
    std::memset(gpm_PassSets.sets, 0, sizeof gpm_PassSets.sets);
    gpm_PassSets.count = 0;
}

namespace {

// One word of a stage-state list: index is its position, which must be below 41 because makeList
// does not check it.
struct ListEntry {
    uint32_t index, value;
};

// A stage-state list of 41 words, every entry not given 0.
GMatPermutation makeList(std::initializer_list<ListEntry> entries) {
    uint32_t words[41] = {};
    for (const ListEntry& e : entries) words[e.index] = e.value;
    GMatPermutation list;
    // The bytes are copied straight over the list, so GMatPermutation must be plain data no larger
    // than these 41 words.
    std::memcpy(&list, words, sizeof list);
    return list;
}

// kL1 serves the first pass of kinds 1, 8 and 20, kL2 their per-light second pass. The two differ
// only in words 2, 3 and 19.
const GMatPermutation kL1 =
    makeList({{0, 2}, {1, 2}, {2, 1}, {4, 0x18}, {6, 2}, {8, 0x18}, {10, 2}, {13, 4}, {15, 2}, {17, 4}, {19, 3}, {20, 1}});
const GMatPermutation kL2 = makeList(
    {{0, 2}, {1, 2}, {2, 2}, {3, 1}, {4, 0x18}, {6, 2}, {8, 0x18}, {10, 2}, {13, 4}, {15, 2}, {17, 4}, {19, 4}, {20, 1}});
// kL3 is used on first passes and kL4 on passes drawn after them; kL5 and kL6 belong to the second
// passes of kinds 5 and 6.
const GMatPermutation kL3 = makeList({{1, 2}, {2, 1}});
const GMatPermutation kL4 = makeList({{1, 2}, {2, 2}, {3, 1}});
const GMatPermutation kL5 = makeList({{1, 9}, {2, 1}, {3, 1}});
const GMatPermutation kL6 = makeList({{1, 2}, {2, 5}, {3, 1}});

// What one set-up works with.
struct Setup {
    const ModelRecord* record;
    bool skinned;
    ModelMaterial* material;
    const ModelMaterial* second;  // the second-stage record, or null
    // F is the full set of state flags, Fm only its two-sided and fog bits, and Ff is F with its
    // blend bits replaced by kStateAfuncMultiplyDouble.
    uint32_t F, Fm, Ff;
    // C is the material's colour texture, N its normal map, S the second-stage texture, and D is S
    // when there is a second stage, else C.
    GTexture *C, *N, *S, *D;
    ModelPassSet work;
    // The last device material that was really made, which setupOne returns; it stays null when
    // none was.
    GMaterial* last;
};

// A null result does not overwrite last, so an earlier material remains the answer when a later
// creation gives none.
GMaterial* made(Setup* s, GMaterial* m) {
    if (m) s->last = m;
    return m;
}

// Fills a pass in the working set and returns it so that the caller can add flags, codes and stage
// textures. Shader slots 1 to 3 stay 0 unless the caller fills them.
ModelPassRecord& pass(Setup* s, int i, GMaterial* m, uint32_t vs, uint8_t state) {
    ModelPassRecord& p = s->work.passes[i];
    p.deviceMaterial = made(s, m);
    p.vertexShaders[0] = vs;
    p.stateCode = state;
    return p;
}

void perLight(ModelPassRecord& p) { p.flags |= kPassPerLight; }

void stages(ModelPassRecord& p, uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3) {
    p.stageTextures[0] = s0, p.stageTextures[1] = s1, p.stageTextures[2] = s2, p.stageTextures[3] = s3;
}

// G(C, f), or G2(C, S, f) with a second stage.
GMaterial* baseMaterial(const Setup& s, GTexture* c, GTexture* second, uint32_t f) {
    // The choice depends on the second-stage record, not on its texture, so an untextured material
    // with a second stage still goes through Create2.
    return s.second ? GMaterial::Create2(c, second, f, 0) : GMaterial::Create(c, f);
}

// Pass 0 the material's textures with the flags, the material's own device
// material the same with Ff, pass 1 only the environment code.
void plainSetup(Setup* s, bool textured, int8_t kindBefore) {
    GTexture* c = textured ? s->C : nullptr;
    GTexture* second = textured ? s->S : nullptr;
    ModelPassRecord& p0 = pass(s, 0, baseMaterial(*s, c, second, s->F), 0, 0);
    s->material->deviceMaterial = made(s, baseMaterial(*s, c, second, s->Ff));
    s->work.passes[1].envCode = s->material->bytes[kMatEnvCode];
    if (!s->skinned) return;
    if (s->record->anyShaderParts) {
        // Slots 0 to 3 get shaders 16 to 19, one for each number of point lights; with two lights
        // the drawing takes shader 18.
        for (int n = 0; n < 4; ++n) p0.vertexShaders[n] = gpm_ModelVS(16 + n);
        p0.flags |= kPassShaderByLights;
        p0.stateCode = 8;
    }
    // The kind before correction is tested because correctKind has already turned 11 and 12 into 0
    // when hardware T&L is off.
    if (kindBefore == 11 || kindBefore == 12) p0.stageTextures[0] = kStageFaceColour;
}

// Pass 2 of kinds 1, 8 and 20, also the material's own device material.
void basePass(Setup* s, int i, uint32_t vs) {
    // One device material is shared by the pass and the material itself. releaseOwnMaterials looks
    // for this sharing, so that it is released once, with the pass.
    GMaterial* m = baseMaterial(*s, s->C, s->S, s->Ff | kStateApplyFog);
    pass(s, i, m, vs, 8);
    s->material->deviceMaterial = m;
}

// Per-pixel diffuse and specular of each point light (kinds 2 and 4).
void lightSpecularPass(Setup* s, int i) {
    // The fixed stages take the normal map first and D last; the two null stages between them are
    // filled at draw time with the normalising cube.
    GMaterial* m = GMaterial::CreateWithState4(s->N, nullptr, nullptr, s->D, &kL4, gpm_ModelPS(8), s->Fm);
    ModelPassRecord& p = pass(s, i, m, gpm_ModelVS(s->second ? 5 : 4), 10);
    perLight(p);
    stages(p, 0, kStageNormalisingCube, kStageNormalisingCube, 0);
}

GTexture* illumMap(const char* name) { return tex_LoadByName(name, 2, 1); }

// Fills the working passes for one shader kind of a rigid model. work.count decides how many of
// them storePassSet copies, so every case that adds a pass must set it to match.
void rigidPasses(Setup* s, int kind) {
    using G = GMaterial;
    const bool two = s->second != nullptr;
    GTexture *N = s->N, *C = s->C, *S = s->S, *D = s->D;
    switch (kind) {
    case 1:
    case 8:
        // Kinds 1 and 8 differ only in this vertex shader. The base pass comes last because its
        // flags in Ff combine it with the lighting that the earlier passes have drawn.
        pass(s, 0, G::CreateWithState2(N, D, &kL1, s->Fm | kStateApplySpecular), gpm_ModelVS(kind == 1 ? 1 : 7), 9);
        perLight(pass(s, 1, G::CreateWithState2(N, D, &kL2, s->Fm), gpm_ModelVS(6), 10));
        basePass(s, 2, gpm_ModelVS(12));
        s->work.count = 3;
        break;
    case 2: {
        stages(pass(s, 0, G::CreateWithState4(N, nullptr, nullptr, D, &kL3, gpm_ModelPS(9), s->Fm),
                    gpm_ModelVS(two ? 3 : 2), 8),
               0, 0, kStageSpecularRamp, 0);
        lightSpecularPass(s, 1);
        s->work.count = 2;
        break;
    }
    case 3:
        pass(s, 0,
             G::CreateWithState4(N, nullptr, illumMap(kIllumMapGrayGradient), D, &kL3, gpm_ModelPS(4), 0),
             gpm_ModelVS(14), 8);
        s->work.count = 1;
        break;
    case 4: {
        // With a second stage both colour textures are bound and pixel shader 2 is used; otherwise
        // only C, with pixel shader 1.
        GMaterial* m0 = two ? G::CreateWithState4(N, C, S, nullptr, &kL3, gpm_ModelPS(2), s->Fm)
                            : G::CreateWithState2PS(N, C, &kL3, gpm_ModelPS(1), s->Fm);
        pass(s, 0, m0, gpm_ModelVS(two ? 11 : 10), 8);
        // Environment pass, added over the first one through kStateAfuncAdd; the point light
        // specular follows as a third pass.
        pass(s, 1, G::CreateWithState4(N, nullptr, nullptr, nullptr, &kL4, gpm_ModelPS(5), s->F | kStateAfuncAdd),
             gpm_ModelVS(15), 10)
            .envCode = 0x43;
        lightSpecularPass(s, 2);
        s->work.count = 3;
        break;
    }
    case 5:
        pass(s, 0, G::CreateWithState4(N, nullptr, nullptr, nullptr, &kL3, gpm_ModelPS(6), s->F), gpm_ModelVS(15), 9)
            .envCode = 3;
        pass(s, 1, G::CreateWithState4(N, nullptr, nullptr, nullptr, &kL5, gpm_ModelPS(7), s->F), gpm_ModelVS(15),
             8);
        s->work.count = 2;
        break;
    case 6:
        pass(s, 0, G::CreateWithState4(N, nullptr, nullptr, nullptr, &kL3, gpm_ModelPS(6), s->F), gpm_ModelVS(15), 9)
            .envCode = 3;
        pass(s, 1, G::CreateWithState2PS(N, S, &kL6, gpm_ModelPS(1), s->Fm), gpm_ModelVS(10), 8);
        s->work.count = 2;
        break;
    case 7:
        pass(s, 0, G::CreateWithState2PS(illumMap(kIllumMapAniso), nullptr, &kL3, 0, 0), 0, 0);
        // Two passes are counted though only the first is filled; the second is stored empty.
        s->work.count = 2;
        break;
    case 11:
        stages(pass(s, 0, G::CreateWithState4(N, nullptr, nullptr, D, &kL3, gpm_ModelPS(9), 0), gpm_ModelVS(8), 8),
               0, 0, kStageSpecularRamp, 0);
        s->work.count = 1;
        break;
    case 20: {
        pass(s, 0, G::CreateWithState2(N, D, &kL1, s->Fm | kStateApplySpecular), gpm_ModelVS(1), 9);
        // Unlike kind 1, the per-light pass also binds the colour texture and runs pixel shader 3,
        // with the normalising cube on stage 1.
        ModelPassRecord& p1 =
            pass(s, 1, G::CreateWithState4(N, C, nullptr, nullptr, &kL2, gpm_ModelPS(3), s->Fm), gpm_ModelVS(9), 10);
        perLight(p1);
        p1.stageTextures[1] = kStageNormalisingCube;
        basePass(s, 2, gpm_ModelVS(12));
        s->work.count = 3;
        break;
    }
    default:  // two empty passes
        break;
    }
}

// The skinned counterpart of rigidPasses. Stage 0 carries a face code here, so the drawing binds
// the texture of the face being drawn instead of the one in the device material.
void skinnedPasses(Setup* s, int kind) {
    using G = GMaterial;
    GTexture *N = s->N, *D = s->D;
    switch (kind) {
    case 8:
        pass(s, 0, G::CreateWithState2(N, D, &kL1, s->Fm | kStateApplySpecular), gpm_ModelVS(21), 9)
            .stageTextures[0] = kStageFaceNormalMap;
        {
            ModelPassRecord& p1 = pass(s, 1, G::CreateWithState2(N, D, &kL2, s->Fm), gpm_ModelVS(22), 10);
            perLight(p1);
            p1.stageTextures[0] = kStageFaceNormalMap;
        }
        basePass(s, 2, gpm_ModelVS(20));
        s->work.passes[2].stageTextures[0] = kStageFaceColour;
        s->work.count = 3;
        break;
    case 11:
    case 12: {
        stages(pass(s, 0, G::CreateWithState4(N, nullptr, nullptr, D, &kL3, gpm_ModelPS(9), s->Fm), gpm_ModelVS(23), 8),
               kStageFaceNormalMap, 0, kStageSpecularRamp, kStageFaceColour);
        // Same textures and pixel shader as the first pass, but with kL4 and vertex shader 24, and
        // repeated for each point light.
        ModelPassRecord& p1 =
            pass(s, 1, G::CreateWithState4(N, nullptr, nullptr, D, &kL4, gpm_ModelPS(9), s->Fm), gpm_ModelVS(24), 10);
        perLight(p1);
        stages(p1, kStageFaceNormalMap, 0, kStageSpecularRamp, kStageFaceColour);
        s->work.count = 2;
        break;
    }
    default:  // two empty passes
        break;
    }
}

// Step 1: the shader kind the device can draw, stored in the material.
int8_t correctKind(bool skinned, uint8_t* b) {
    int8_t kind = static_cast<int8_t>(b[kMatShaderKind]);
    // Without hardware T&L every kind becomes 0, so the pixel shader test below then finds nothing
    // left to change.
    if (!gpm_File.hwTnL) kind = 0;
    if (!gpm_File.hwPixelShaders) {
        if (kind == 11 || kind == 12) {
            kind = 8;
        } else if (!skinned) {
            // Rigid kinds 4 and 5 keep an environment effect through the material's own fields:
            // kind 4 becomes kind 0 with colour 0xFFC0C0C0, code 0x42 and mask 1.
            if (kind == 5 || kind == 4) {
                gpm_WriteU32(b + kMatEnvColour, kind == 5 ? 0xFFFFFFFFu : 0xFFC0C0C0u);
                b[kMatEnvCode] = kind == 5 ? 1 : 0x42;
                b[kMatEnvMask] = 1;
                kind = 0;
            } else if (kind == 6) {
                kind = 0;
            } else if (kind != 0) {
                // The remaining rigid kinds, such as 2, 3, 7 and 20, fall back to the bump passes
                // of kind 1. Skinned kinds other than 11 and 12 are left alone.
                kind = 1;
            }
        }
    }
    // Written back into the material, so a later set-up starts from the corrected kind.
    b[kMatShaderKind] = static_cast<uint8_t>(kind);
    return kind;
}

uint32_t materialFlags(const ModelMaterial* m) { return gpm_ReadU32(m->bytes + kMatFlags); }

// The second-stage record that follows a material, or null: a file can
// name one past the end of the render model's array the material lies in.
// A material in no array of the record is in an array of the caller's.
const ModelMaterial* secondStageOf(const ModelRecord* record, const ModelMaterial* m) {
    if (!m->bytes[kMatSecondStage]) return nullptr;
    // std::less orders pointers into unrelated arrays consistently, which a plain < does not
    // promise; m may lie in none of these arrays.
    const std::less<const ModelMaterial*> below;
    for (const ModelRModel* rm : record->header.blocks.rmodels) {
        if (!rm || !rm->materials || rm->materialCount <= 0) continue;
        const ModelMaterial* end = rm->materials + rm->materialCount;
        // For a three-material array, material 1 gives material 2, while material 2 gives null.
        if (!below(m, rm->materials) && below(m, end)) return m + 1 < end ? m + 1 : nullptr;
    }
    return m + 1;
}

// A normal map counts only with hardware T&L, whatever the material's flag says.
bool bumped(const ModelMaterial* m) { return gpm_File.hwTnL && (materialFlags(m) & kModelMatBump); }

void loadTextures(Setup* s, bool skipSecond) {
    ModelTextureRecord* r = s->material->textureRecord;
    if (r) {
        // Only what is missing is loaded, so materials sharing a texture record do not load it
        // twice. The base uses variant 0 and the second stage variant 1.
        if (!r->variant[0]) gpm_LoadTextureRecord(r, 0, 0);
        if (bumped(s->material) && !r->normalMap) gpm_LoadTextureRecord(r, 0, 1);
    }
    ModelTextureRecord* r2 = s->second ? s->second->textureRecord : nullptr;
    if (r2 && !r2->variant[1] && !skipSecond) gpm_LoadTextureRecord(r2, 1, 0);
}

void takeTextures(Setup* s) {
    const ModelTextureRecord* r = s->material->textureRecord;
    const ModelTextureRecord* r2 = s->second ? s->second->textureRecord : nullptr;
    s->C = r ? r->variant[0] : nullptr;
    s->N = r ? r->normalMap : nullptr;
    s->S = r2 ? r2->variant[1] : nullptr;
    // Follows the second-stage record even if its texture is null, in which case D is null too.
    s->D = s->second ? s->S : s->C;
}

void storePassSet(Setup* s) {
    ModelPassTable& t = gpm_PassSets;
    // When all 4096 sets are handed out the material gets a null pass set, so readers of passSet
    // must allow for null.
    if (t.count >= kModelPassSetCount) {
        s->material->passSet = nullptr;
        return;
    }
    ModelPassSet& set = t.sets[t.count++];
    set = ModelPassSet{};
    // Only the counted passes are copied; the others stay zero from the line above.
    for (int i = 0; i < s->work.count; ++i) set.passes[i] = s->work.passes[i];
    set.inUse = 1;
    set.count = s->work.count;
    s->material->passSet = &set;
}

// Shared by both public set-ups: derive the flags, correct the kind, load and take the textures,
// build the passes in a local Setup, then store them in the table. The order matters, as the
// textures and passes depend on the corrected kind.
GMaterial* setupOne(const ModelRecord* record, bool skinned, ModelMaterial* material) {
    Setup s{};
    s.record = record;
    s.skinned = skinned;
    s.material = material;
    uint8_t* b = material->bytes;
    s.second = secondStageOf(record, material);
    s.F = gpm_MaterialStateFlags(record, material);
    s.Fm = s.F & (kStateTwoSided | kStateApplyFog);
    // Clears the three lowest blend bits and sets 8: 0x120651, a textured material with blend mode
    // 2, becomes 0x120658.
    s.Ff = (s.F & ~7u) | 8;
    material->deviceMaterial = nullptr;

    // Read before correctKind overwrites the byte.
    const int8_t kindBefore = static_cast<int8_t>(b[kMatShaderKind]);
    int8_t kind = correctKind(skinned, b);
    s.work.count = 2;

    // Neither colour nor alpha comes from a texture, so nothing is loaded and the shader kind is
    // passed over for the plain set-up.
    if (b[kMatColourSource] != 2 && b[kMatAlphaSource] != 2) {
        plainSetup(&s, false, kindBefore);
    } else {
        // A rigid kind 6 reduced to 0 does not load its second-stage texture; takeTextures still
        // picks it up if it was loaded earlier.
        const bool rigidSixToZero = !skinned && kindBefore == 6 && kind == 0;
        loadTextures(&s, rigidSixToZero);
        takeTextures(&s);
        const bool bump = bumped(material);
        if (!skinned) {
            // Raised only for this set-up; the byte in the material stays 0.
            if (kind == 0 && bump) kind = 1;
            if (kind == 0)
                plainSetup(&s, true, kindBefore);
            else
                rigidPasses(&s, kind);
        } else if (kind == 0) {
            if (!bump) plainSetup(&s, true, kindBefore);
        } else {
            skinnedPasses(&s, kind);
        }
    }
    storePassSet(&s);
    return s.last;
}

bool isSkinned(const ModelRecord* record) { return record->kind == 2 || record->kind == 3; }

}  // namespace

uint32_t gpm_MaterialStateFlags(const ModelRecord* record, const ModelMaterial* material) {
    const uint8_t* b = material->bytes;
    const uint32_t flags = gpm_ReadU32(b + kMatFlags);
    const uint8_t colour = b[kMatColourSource], alpha = b[kMatAlphaSource], blend = b[kMatBlendMode];
    uint32_t f = 0;
    if (colour == 1) f |= kStateColorIterated;
    if (colour == 2) f |= kStateColorTextureIterated;
    // Source 0 is treated like 1 here, whereas a colour source of 0 sets no colour bits.
    if (alpha <= 1) f |= kStateAsrcIterated;
    if (alpha == 2) f |= kStateAsrcTextureIterated;
    switch (blend) {
    case 2: f |= kStateAfuncBlend; break;
    case 3: f |= kStateAlphaFunc11; break;
    case 4: f |= kStateAfuncAdd; break;
    case 5: f |= kStateAfuncMultiplyDouble; break;
    default: break;
    }
    // Modes 0 and 1 write depth and take fog, mode 2 takes fog without writing depth, and modes
    // above 2 do neither.
    if (blend > 1) f |= kStateNoWriteDepth;
    if (blend <= 2) f |= kStateApplyFog;
    if (flags & kModelMatAlphaTest) f |= kStateAlphaTest;
    if (flags & kModelMatClampUV) f |= kStateClampUV1;
    const ModelMaterial* second = secondStageOf(record, material);
    if (second && (materialFlags(second) & kModelMatClampUV)) f |= kStateClampUV2;
    if (flags & kModelMatTwoSided) f |= kStateTwoSided;
    // The load flags go in after the mask, so a bit that is both masked out and forced ends up
    // set.
    return (f & record->loadMask) | record->loadFlags;
}

GMaterial* gpm_SetupMaterial(ModelRecord* record, ModelMaterial* material) {
    return setupOne(record, false, material);
}

GMaterial* gpm_SetupSkinnedMaterial(ModelRecord* record, ModelMaterial* material) {
    return setupOne(record, true, material);
}

void gpm_SetupModelMaterials(const ModelRecord* record, ModelMaterial* materials, int32_t count) {
    // A second stage on the last material names a record past the array.
    if (count > 0) materials[count - 1].bytes[kMatSecondStage] = 0;
    const bool skinned = isSkinned(record);
    for (int32_t i = 0; i < count; ++i) {
        setupOne(record, skinned, &materials[i]);
        // The second-stage record was already used by the material before it and must not get a
        // pass set of its own: if material 0 has a second stage, the loop goes on with material 2.
        if (materials[i].bytes[kMatSecondStage]) ++i;
    }
}

// Materials keep their passSet pointers, which then lead to zeroed sets until each material is set
// up again.
void gpm_EmptyPassSets() {
    ModelPassTable& t = gpm_PassSets;
    for (ModelPassSet& set : t.sets) {
        if (!set.inUse) continue;
        // Goes through all four passes whatever the count, relying on unused ones being null.
        for (const ModelPassRecord& p : set.passes)
            if (p.deviceMaterial) GMaterial::Release(p.deviceMaterial);
        set = ModelPassSet{};
    }
}
