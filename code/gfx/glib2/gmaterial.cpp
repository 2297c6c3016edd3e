// The material object: its life on the list of live materials, the create
// and apply entry points, and what applying sends: textures with their
// sampler states, the blend and stage states of its permutation, and the
// render-state cache's wanted states from its flags.
#include "gfx/glib2/gmaterial.h"

#include <cstddef>
#include <type_traits>
#include <unordered_set>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial_local.h"
#include "gfx/glib2/gtexture.h"

// A GObjectRef holds the header's address; IsLive takes it for the material's.
static_assert(std::is_standard_layout_v<GMaterial> && offsetof(GMaterial, header) == 0);

namespace {

// No blend enable or blend factor has this value, so the first comparison in ApplyBlend fails and
// the real state goes out.
constexpr uint32_t kNotSent = 0xFFFFFFFF;
constexpr uint32_t kStencilOverride = 1;
constexpr uint32_t kFirstTextureOverride = 2;  // 2 to 5: stages 0 to 3
constexpr uint32_t kBlendOverride = 6;

// The blend states the device was last sent; kNotSent before any.
struct BlendSent {
    uint32_t enable, src, dest;
};

// Process lifetime: the live materials (a list for their order, a set for
// the constant-time test of Apply, filled by constructor and destructor),
// the device's stage count, the blend states last sent and the textures of
// overrides 2 to 5. Emptied by gmaterial_ResetProcess.
struct MaterialModule {
    // Newest first, linked through GMaterial::next; the constructor pushes and the destructor
    // unlinks.
    GMaterial* head = nullptr;
    std::unordered_set<const GMaterial*> live;
    uint32_t maxStages = 0;
    BlendSent sent{kNotSent, kNotSent, kNotSent};
    // Indexed by stage, so entry 0 belongs to override 2. An entry counts only while the override
    // word still holds its serial.
    GObjectRef overrides[4]{};
};
MaterialModule s_mat;

gfx8::Device* device() { return ghw_Object.m_pDevice; }

// Overrides 2 to 5 hold the serial of a texture set through
// SetTextureOverride; anything else, or a texture since freed, binds none.
GTexture* override_Texture(uint32_t stage) {
    const GhwRecord& g = ghw_Object;
    const GObjectRef& ref = s_mat.overrides[stage];
    GTexture* t = static_cast<GTexture*>(const_cast<void*>(ref.object));
    // The word may have been changed since the texture was stored here; a serial that differs
    // means this entry no longer speaks for the override. Nothing is read through the pointer
    // until IsLive has passed.
    if (t == nullptr || g.m_StateOverride[kFirstTextureOverride + stage] != ref.serial) return nullptr;
    if (!GTexture::IsLive(ref)) return nullptr;
    return t;
}

void stage_Send(gfx8::Device* d, uint32_t stage, const GMatStage& s) {
    d->SetTextureStageState(stage, gfx8::TSS_ALPHAOP, s.alphaOp);
    d->SetTextureStageState(stage, gfx8::TSS_ALPHAARG1, s.alphaArg1);
    d->SetTextureStageState(stage, gfx8::TSS_ALPHAARG2, s.alphaArg2);
    d->SetTextureStageState(stage, gfx8::TSS_COLOROP, s.colorOp);
    d->SetTextureStageState(stage, gfx8::TSS_COLORARG1, s.colorArg1);
    d->SetTextureStageState(stage, gfx8::TSS_COLORARG2, s.colorArg2);
    d->SetTextureStageState(stage, gfx8::TSS_RESULTARG, s.resultTemp != 0 ? gfx8::TA_TEMP : gfx8::TA_CURRENT);
    // Only stage 1 ever gets a third argument. A zero there counts as unset and leaves the
    // device's present value standing.
    if (stage != 1) return;
    if (s.alphaArg0 != 0) d->SetTextureStageState(stage, gfx8::TSS_ALPHAARG0, s.alphaArg0);
    if (s.colorArg0 != 0) d->SetTextureStageState(stage, gfx8::TSS_COLORARG0, s.colorArg0);
}

void stage_Disable(gfx8::Device* d, uint32_t stage) {
    d->SetTextureStageState(stage, gfx8::TSS_ALPHAOP, gfx8::TOP_DISABLE);
    d->SetTextureStageState(stage, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE);
}

// Stages 0 and 1 always; 2 and 3 only where the device has them.
uint32_t stages_Bound() { return s_mat.maxStages >= 4 ? 4 : s_mat.maxStages >= 3 ? 3 : 2; }

// The textures must be in place before one of the Init methods runs, because each of them binds
// the material's textures straight away.
GMaterial* material_New(GTexture* t0, GTexture* t1, GTexture* t2, GTexture* t3, uint32_t pixelShader) {
    GMaterial* m = new GMaterial;
    m->SetTexture0(t0);
    m->SetTexture1(t1);
    m->SetTexture2(t2);
    m->SetTexture3(t3);
    m->SetPixelShader(pixelShader);
    return m;
}

}  // namespace

GMaterial::GMaterial()
    : header(kGMaterial),
      texture0(nullptr),
      texture1(nullptr),
      texture2(nullptr),
      texture3(nullptr),
      flags(0),
      mode(0),
      permutation(nullptr),
      stencilMode(0),
      pixelShader(0),
      next(s_mat.head) {
    s_mat.live.insert(this);
    s_mat.head = this;
}

// Walks the links rather than the nodes, so the head needs no special case. The cost grows with
// the material's distance from the head. The textures, the shader handle and the cached
// permutation are not owned and stay as they are.
GMaterial::~GMaterial() {
    s_mat.live.erase(this);
    for (GMaterial** p = &s_mat.head; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
}

void GMaterial::SetTexture0(GTexture* t) { texture0 = t; }
void GMaterial::SetTexture1(GTexture* t) { texture1 = t; }
void GMaterial::SetTexture2(GTexture* t) { texture2 = t; }
void GMaterial::SetTexture3(GTexture* t) { texture3 = t; }
void GMaterial::SetPixelShader(uint32_t handle) { pixelShader = handle; }

void GMaterial::InitFromFlags(uint32_t f) {
    flags = f;
    mode = 0;
    // Binding comes before the search, since a search tries its setups on the device and should
    // find this material's textures on the stages. With flags 0x200021 the key is 0x21 (blend 1,
    // alpha 2, colour 0); the GMAT_NOZTEST bit stays in flags for Activate.
    BindTextures();
    permutation = gmat_FindOneTexture(f & GMAT_KEY_MASK);
}

void GMaterial::InitTwoTexture(uint32_t f, uint32_t m) {
    flags = f;
    mode = static_cast<int32_t>(m);
    BindTextures();
    // Null when the cache is full or no layout validated; the material is still made, and Activate
    // then sends no blend or stage states for it.
    permutation = gmat_FindTwoTexture(f & GMAT_KEY_MASK, m);
}

void GMaterial::InitFromStates(const GMatPermutation* list, uint32_t f) {
    flags = f;
    mode = -1;
    BindTextures();
    // The result points into the cache, not at the caller's list, and equal setups share one
    // entry, so it must never be written through.
    permutation = list != nullptr ? gmat_FindGiven(*list) : nullptr;
}

void GMaterial::BindTextures() {
    GhwRecord& g = ghw_Object;
    gfx8::Device* d = device();
    GTexture* const own[4] = {texture0, texture1, texture2, texture3};
    const uint32_t stages = stages_Bound();
    for (uint32_t stage = 0; stage < stages; ++stage) {
        // An override that is switched on wins even when its texture is gone: the stage is then
        // left empty and does not fall back to the material's own texture.
        GTexture* t =
            g.m_bStateOverride[kFirstTextureOverride + stage] ? override_Texture(stage) : own[stage];
        if (t == nullptr) {
            if (d != nullptr) d->SetTexture(stage, nullptr);
            continue;
        }
        // Use is counted and the sampler wanted even without a device; only the SetTexture call
        // depends on one.
        t->CountUse(g.m_FrameNumber);
        if (d != nullptr) d->SetTexture(stage, t->texture);
        t->WantSampler(stage);
    }
}

void GMaterial::ApplyBlend(const GMatPermutation* p) {
    if (p == nullptr) return;
    const GhwRecord& g = ghw_Object;
    // Works on a copy because the permutation is shared through the cache. The override rewrites
    // only the three blend words, and a mode without blend states leaves the material's own blend
    // in force.
    GMatPermutation blend = *p;
    if (g.m_bStateOverride[kBlendOverride]) gmat_BuildBlend(g.m_StateOverride[kBlendOverride], 0, &blend);
    gfx8::Device* d = device();
    // Leaves before the record is touched, so it never claims a state that no device received.
    if (d == nullptr) return;
    BlendSent& sent = s_mat.sent;
    const bool always = g.m_bAlwaysSendBlend != 0;
    if (always || blend.blendEnable != sent.enable) {
        d->SetRenderState(gfx8::RS_ALPHABLENDENABLE, blend.blendEnable);
        sent.enable = blend.blendEnable;
    }
    // With blending off the factors have no effect, so they are neither sent nor recorded. Going
    // from SRCALPHA/INVSRCALPHA to off and back therefore sends only the enable state twice, as
    // the recorded factors still match.
    if (blend.blendEnable == 0) return;
    if (always || blend.srcBlend != sent.src || blend.destBlend != sent.dest) {
        d->SetRenderState(gfx8::RS_SRCBLEND, blend.srcBlend);
        d->SetRenderState(gfx8::RS_DESTBLEND, blend.destBlend);
        sent.src = blend.srcBlend;
        sent.dest = blend.destBlend;
    }
}

void GMaterial::ApplyPermutation(const GMatPermutation* p) {
    if (p == nullptr) return;
    ApplyBlend(p);
    gfx8::Device* d = device();
    if (d == nullptr) return;
    for (uint32_t stage = 0; stage < 4; ++stage) {
        if (stage < p->count) {
            // With count 1 on a device of two stages, stage 0 is sent, stage 1 disabled, and 2 and
            // 3 left alone. Stage 1 is switched off whatever maxStages says, so a second stage
            // left by an earlier material cannot leak into this one.
            stage_Send(d, stage, p->stage[stage]);
        } else if (stage == 1 || stage < s_mat.maxStages) {
            stage_Disable(d, stage);
        }
    }
}

int32_t GMaterial::Activate(uint32_t extraFlags) {
    GhwRecord& g = ghw_Object;
    gfx8::Device* d = device();
    if (pixelShader == 0 && d != nullptr) d->SetPixelShader(0);
    BindTextures();
    if (permutation != nullptr) {
        // A pixel shader takes the place of the stage operations, so only the blend states of the
        // setup matter then.
        if (pixelShader != 0) {
            ApplyBlend(permutation);
        } else {
            ApplyPermutation(permutation);
        }
    }
    // Extra flags can only add to the material's own for this one call; they cannot clear a flag,
    // and the material keeps its flags unchanged.
    const uint32_t f = flags | extraFlags;
    // These are only wishes noted in the cache; FlushRenderState at the end acts on them, so every
    // one must be written before it.
    RenderStateSet& w = g.m_Wanted;
    w.zWrite = (f & GMAT_NOZWRITE) == 0 ? 1 : 0;
    w.zTest = (f & GMAT_NOZTEST) == 0 ? 1 : 0;
    w.alphaTest = (f & GMAT_ALPHATEST) != 0 ? 1 : 0;
    w.fog = (f & GMAT_FOG) != 0 ? 1 : 0;
    w.specular = (f & GMAT_SPECULAR) != 0 ? 1 : 0;
    // The flags only switch clamping on; without them stageClamp keeps the value it has after
    // BindTextures.
    if (f & GMAT_CLAMP0) w.stageClamp[0] = 1;
    if (f & GMAT_CLAMP1) w.stageClamp[1] = 1;
    w.textureFactor = ghw_Module.textureFactor;
    w.stencilMode = g.m_bStateOverride[kStencilOverride] ? g.m_StateOverride[kStencilOverride] : stencilMode;
    // Two-sided materials ignore the winding; for the rest the record's flag picks which winding
    // is culled.
    if (f & GMAT_TWOSIDED) {
        w.cullMode = gfx8::CULL_NONE;
    } else {
        w.cullMode = g.m_bCullClockwise ? gfx8::CULL_CW : gfx8::CULL_CCW;
    }
    if (d != nullptr) d->SetPixelShader(pixelShader);
    Ghw::FlushRenderState();
    return kGhwOk;
}

// The result lives until Release or DestroyAll. Creating is not passive: it binds the texture, and
// the key search applies its setup to the device, so the current material must be applied again
// before drawing with it.
GMaterial* GMaterial::Create(GTexture* t0, uint32_t f) {
    GMaterial* m = material_New(t0, nullptr, nullptr, nullptr, 0);
    m->InitFromFlags(f);
    return m;
}

GMaterial* GMaterial::Create2(GTexture* t0, GTexture* t1, uint32_t f, uint32_t m) {
    GMaterial* material = material_New(t0, t1, nullptr, nullptr, 0);
    material->InitTwoTexture(f, m);
    return material;
}

GMaterial* GMaterial::CreateWithState(GTexture* t0, const GMatPermutation* list, uint32_t f) {
    GMaterial* m = material_New(t0, nullptr, nullptr, nullptr, 0);
    m->InitFromStates(list, f);
    return m;
}

GMaterial* GMaterial::CreateWithState2(GTexture* t0, GTexture* t1, const GMatPermutation* list, uint32_t f) {
    GMaterial* m = material_New(t0, t1, nullptr, nullptr, 0);
    m->InitFromStates(list, f);
    return m;
}

GMaterial* GMaterial::CreateWithState2PS(GTexture* t0, GTexture* t1, const GMatPermutation* list,
                                         uint32_t shader, uint32_t f) {
    GMaterial* m = material_New(t0, t1, nullptr, nullptr, shader);
    m->InitFromStates(list, f);
    return m;
}

GMaterial* GMaterial::CreateWithState4(GTexture* t0, GTexture* t1, GTexture* t2, GTexture* t3,
                                       const GMatPermutation* list, uint32_t shader, uint32_t f) {
    GMaterial* m = material_New(t0, t1, t2, t3, shader);
    m->InitFromStates(list, f);
    return m;
}

int32_t GMaterial::Apply(GMaterial* material, uint32_t extraFlags) {
    // The set is searched by address alone, so a pointer to a destroyed material is turned away
    // without being read.
    if (!IsLive(material)) return kGhwNotLive;
    return material->Activate(extraFlags);
}

int32_t GMaterial::Release(GMaterial* material) {
    if (!IsLive(material)) return kGhwNotLive;
    delete material;
    return kGhwOk;
}

bool GMaterial::IsLive(const GMaterial* material) {
    return material != nullptr && s_mat.live.find(material) != s_mat.live.end();
}

bool GMaterial::IsLive(const GObjectRef& ref) {
    const auto* m = static_cast<const GMaterial*>(ref.object);
    // The address test must come first, as the header may be read only if a material is there. The
    // serial then rejects a newer material at the same address.
    return IsLive(m) && gobject_Same(ref, &m->header);
}

int32_t GMaterial::SetTextureOverride(uint32_t stage, GTexture* texture) {
    if (stage > 3) return kGhwFailed;
    // Both halves are set together: the ref here and its serial in the override word. For stage 1
    // that is entry 1 and override 3; override_Texture binds the texture only while the two agree.
    s_mat.overrides[stage] = gobject_Ref(texture != nullptr ? &texture->header : nullptr);
    return Ghw::SetStateOverride(kFirstTextureOverride + stage,
                                 texture != nullptr ? texture->header.serial : 0xFFFFFFFF);
}

void GMaterial::DestroyAll() {
    // From here until the loop ends the materials' permutation pointers are stale, so none may be
    // applied in between; the destructor does not read them. Each delete moves the head on, which
    // ends the loop.
    gmat_EmptyCache();
    while (s_mat.head != nullptr) delete s_mat.head;
}

// Called once per device: a new device holds none of the blend states
// sent to the one before.
void GMaterial::SetMaxStages(uint32_t count) {
    s_mat.maxStages = count;
    s_mat.sent = BlendSent{kNotSent, kNotSent, kNotSent};
}

void GMaterial::ResetStages() {
    GhwRecord& g = ghw_Object;
    GMatPermutation p{};
    // One stage in use makes ApplyPermutation disable the others the device has.
    p.count = 1;
    p.srcBlend = gfx8::BLEND_ONE;
    p.destBlend = gfx8::BLEND_ZERO;
    p.blendEnable = 0;
    // Colour and alpha both pass the vertex diffuse through: SELECTARG1 reads only the first
    // argument, so CURRENT in the second has no effect.
    p.stage[0] = GMatStage{gfx8::TOP_SELECTARG1,
                           0,
                           gfx8::TA_DIFFUSE,
                           gfx8::TA_CURRENT,
                           gfx8::TOP_SELECTARG1,
                           0,
                           gfx8::TA_DIFFUSE,
                           gfx8::TA_CURRENT,
                           0};
    // Forces the blend states past the record of what was sent, which may not match the device
    // after a reset. The caller's setting is put back afterwards; stage states need no such push,
    // as they are sent on every call.
    const uint32_t always = g.m_bAlwaysSendBlend;
    g.m_bAlwaysSendBlend = 1;
    ApplyPermutation(&p);
    g.m_bAlwaysSendBlend = always;
}

uint32_t GMaterial::CacheUsed() { return gmat_CacheUsed(); }

// The serial counter in the object registry is not touched, so refs taken before the reset cannot
// match a material made after it.
void gmaterial_ResetProcess() {
    GMaterial::DestroyAll();
    s_mat.live.clear();
    s_mat.maxStages = 0;
    s_mat.sent = BlendSent{kNotSent, kNotSent, kNotSent};
    for (GObjectRef& r : s_mat.overrides) r = GObjectRef{};
}
