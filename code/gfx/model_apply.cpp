// A model material on the device for one pass, and its flip-book frame.
#include "gfx/model_apply.h"

#include <cstring>

#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "gfx/model_material.h"

namespace {

// Puts one model material on the device for one pass, as the render-state record on top of
// gsys_Stack directs. model_ApplyMaterial first turns away passes the material does not have, then
// swaps in the flip-book frame, so that the filters, state flags, textures and colours after it
// read that frame's record. One source of device material is chosen next, and the alpha test,
// texture-coordinate and lighting settings follow it. A result of -1 tells the caller to skip the
// group.
const gfx8::Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

uint32_t flagsOf(const ModelMaterial* m) { return gpm_ReadU32(m->bytes + kMatFlags); }

// Null for a material without a pass set or a pass outside 0 to 3, so callers test the result
// before they read it.
const ModelPassRecord* passOf(const ModelMaterial* m, int32_t pass) {
    if (m->passSet == nullptr || pass < 0 || pass >= 4) return nullptr;
    return &m->passSet->passes[pass];
}

bool noChannel(const uint8_t* channel) { return channel[0] == 0; }

// The second record of a two-layer material, when it lies inside the
// render model's materials.
const ModelMaterial* secondOf(const ModelRModel* rmodel, const ModelMaterial* m) {
    // The second layer is the neighbouring record, so both must lie in the array: of 5 materials,
    // the one at index 4 has no second.
    if (rmodel == nullptr || m->bytes[kMatSecondStage] == 0) return nullptr;
    const ptrdiff_t index = m - rmodel->materials;
    return index >= 0 && index + 1 < rmodel->materialCount ? m + 1 : nullptr;
}

// The clip pass's device material: 0, or -1 for a clip kind it does not draw.
int32_t applyClip(const ModelMaterial* m, uint32_t flags) {
    const uint8_t kind = m->bytes[kMatClipKind];
    // A refusal here comes after the state flags have gone out, unlike one by the pass test or the
    // filters.
    if (kind != 1 && kind != 2) return -1;
    const ModelTextureRecord* t = m->textureRecord;
    if (t != nullptr) GMaterial::SetTextureOverride(0, t->variant[0]);
    uint32_t extra = (flags & 0x8) ? uint32_t{kStateClampUV1} : 0u;
    if (flags & kModelMatTwoSided) extra |= uint32_t{kStateTwoSided};
    // Kind 2 takes clip[1] whatever the flags; kind 1 takes clip[2] with flag 0x2 and clip[0]
    // without it.
    GMaterial* clip = kind == 2 ? gsys_Objects.clip[1] : (flags & 0x2) ? gsys_Objects.clip[2] : gsys_Objects.clip[0];
    GMaterial::Apply(clip, extra);
    // The override is meant for this one Apply; left in place it would carry over to the next
    // material.
    if (t != nullptr) GMaterial::SetTextureOverride(0, nullptr);
    return 0;
}

void texCoordStage(uint32_t stage, const uint8_t* bytes) {
    const uint8_t* u = bytes + kMatChannelU;
    const uint8_t* v = bytes + kMatChannelV;
    // One live channel is enough to need the matrix, since the other axis then gets a scale of 1.
    if (noChannel(u) && noChannel(v))
        Ghw::SetStageOp(stage, 1, &kIdentity);
    else
        Ghw::SetStageOp(stage, 8, model_TexAnimMatrix(u, v));
}

}  // namespace

const ModelMaterial* model_FlipFrame(const ModelRModel* rmodel, const ModelMaterial* material,
                                     int32_t recordsPerFrame) {
    if (rmodel == nullptr || material == nullptr || recordsPerFrame < 1) return material;
    if (!(flagsOf(material) & kMatFlipBook)) return material;
    const int32_t selector = static_cast<int8_t>(material->bytes[kMatFrameSelector]);
    if (selector < 0 || selector >= kFrameSelectors) return material;
    const ptrdiff_t index = material - rmodel->materials;
    if (index < 0 || index >= rmodel->materialCount) return material;
    int32_t frames = static_cast<int8_t>(material->bytes[kMatFrameCount]);
    // Counts the whole frames from this record to the end of the array: with 10 materials, index 4
    // and two records a frame, 3 fit, and a stored count of 8 is cut to 3.
    const int64_t whole = (rmodel->materialCount - index) / recordsPerFrame;
    if (frames > whole) frames = static_cast<int32_t>(whole);
    if (frames < 1) frames = 1;
    // The remainder keeps the sign of the selector: -1 with 4 frames gives -1, which the next line
    // turns into frame 3.
    int32_t frame = gsys_Scene.frameSelectors[selector] % frames;
    if (frame < 0) frame += frames;
    return material + int64_t{frame} * recordsPerFrame;
}

int32_t model_ApplyMaterial(const ModelRModel* rmodel, const ModelMaterial* material, int32_t pass) {
    if (material == nullptr) return -1;
    // Later passes need a device material or an environment code; pass 0 goes on even without a
    // pass set.
    if (pass > 0) {
        const ModelPassRecord* r = passOf(material, pass);
        if (r == nullptr || (r->deviceMaterial == nullptr && r->envCode == 0)) return -1;
    }
    // The stack must hold a record by now, as top is read without a test.
    const RenderStateRecord& rs = *gsys_Stack.top;
    // A two-layer material steps two records a frame, so its second layer moves along with it.
    if (rs.animateFrames) material = model_FlipFrame(rmodel, material, material->bytes[kMatSecondStage] ? 2 : 1);
    const uint8_t* bytes = material->bytes;
    const uint32_t flags = flagsOf(material);
    // One excluded bit is enough to reject the material, while the required bits must all be
    // present.
    if ((flags & rs.excludeFlags) != 0 || (flags & rs.requireFlags) != rs.requireFlags) return -1;
    // Looked up again because the flip-book frame is another record and can have its own pass set.
    const ModelPassRecord* r = passOf(material, pass);

    const int32_t blend = model_Words.requestedBlend;
    // Shifting by 18 brings flag 0x100000 down to 4; outside blend modes 2 and 3 the pass record's
    // code is used, or 0 without one.
    const uint32_t stateFlags = blend == 2 || blend == 3 ? (flags >> 18 & 4) : r != nullptr ? r->stateCode : 0;
    Ghw::SetStateFlags(stateFlags);
    gsys_Scene.wantedFlags = gsys_Scene.appliedFlags = static_cast<int32_t>(stateFlags);

    // The first source that is switched on wins, and a null material in it does not fall through
    // to the next.
    if (rs.clipPass) {
        if (applyClip(material, flags) != 0) return -1;
    } else if (rs.applyOwnMaterial) {
        if (r != nullptr && r->deviceMaterial != nullptr) GMaterial::Apply(r->deviceMaterial, 0);
    } else if (rs.applyAltMaterial) {
        if (material->deviceMaterial != nullptr) GMaterial::Apply(material->deviceMaterial, 0);
    } else if (rs.overrideMaterial != nullptr) {
        GMaterial::Apply(rs.overrideMaterial, 0);
    }

    if (rs.alphaTest) {
        const int32_t ref = bytes[kMatAlphaRef];
        // The sign carries the direction of the test: positive for above the reference, negative
        // for at or below it.
        if (flags & 0x2) Ghw::SetAlphaRef(ref);
        if (flags & 0x4) Ghw::SetAlphaRef(-ref);
    }
    if (rs.texCoordSetups) {
        texCoordStage(0, bytes);
        if (const ModelMaterial* second = secondOf(rmodel, material)) texCoordStage(1, second->bytes);
    }
    gfx8::Device* d = Ghw::GetDevice();
    if (rs.lightingMaterial && d != nullptr) {
        const MaterialColours* c = model_EvalMaterialColours(material);
        d->SetMaterial(&c->material);
        d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
        d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, c->emissiveSource);
        d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, c->ambientSource);
        d->SetRenderState(gfx8::RS_AMBIENT, c->ambientLight);
    }
    // Comes last so that the clip matrix on stage 1 and the reference of 0x80 replace what the
    // texture-coordinate and alpha-test steps set above.
    if (rs.clipPass) {
        gfx8::Matrix clip;
        std::memcpy(&clip, rs.clipMatrix, sizeof clip);
        Ghw::SetStageOp(1, 12, &clip);
        Ghw::SetAlphaRef(0x80);
    }
    return 0;
}
