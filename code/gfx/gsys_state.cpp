// The render-state stack, the scene reset, the frame's counters, the state
// flags and what the model draws borrow.
#include <cstring>

#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"

namespace {

// Keeps the render layer's shared state in gsys_Stack and gsys_Scene: the record stack with its
// overflow handling, masked capabilities, per-frame counters and state flags. gsys_ResetScene
// brings the stack and constants to a known base, and gsys_BeginFrame then rolls the counters over
// for each frame. The pops must match the pushes, refused ones included.
constexpr uint32_t kDefaultExclude = 0x10000;
constexpr uint32_t kClearDepthBits = 0x3F7FFE00;  // the viewport's MaxZ: the far end actually used

float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

RenderStateRecord* gsys_RefusePush() {
    GsysStack& s = gsys_Stack;
    if (s.fullLogged == 0) {
        s.fullLogged = 1;
        Ghw::Log("Too many render states pushed (max is 256): the push is refused\n");
    }
    ++s.refused;
    // The caller gets a scratch copy of the top record to write to, so the real top stays
    // untouched. The next refusal overwrites it.
    s.scratch = *s.top;
    return &s.scratch;
}

void gsys_PopStateAtEnd() {
    GsysStack& s = gsys_Stack;
    // Refused pushes are paid off first: after two refusals on a full stack, the next two pops
    // only lower the count and the third moves top. The bottom record is never popped.
    if (s.refused > 0) {
        --s.refused;
    } else if (s.top != &s.records[0]) {
        --s.top;
    }
}

void gsys_PopStateResetStage1() {
    gsys_PopState();
    const gfx8::Matrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Ghw::SetStageOp(1, 1, &identity);
}

void gsys_SetCapsMask(uint32_t mask) {
    GsysScene& g = gsys_Scene;
    g.capsMask = mask;
    // The capabilities are fetched afresh before masking, so a bit dropped from the mask brings
    // its capability back.
    Ghw::GetCaps(&g.caps);
    if (mask & kGsysMaskTnL) g.caps.hwTnL = 0;
    if (mask & kGsysMaskVertexShaders) g.caps.hwVertexShaders = 0;
    if (mask & kGsysMaskPixelShaders) g.caps.hwPixelShaders = 0;
    if (mask & kGsysMaskBlending) g.caps.paletteSkinning = 0;
}

int32_t gsys_ResetScene(int32_t farClip) {
    GsysScene& g = gsys_Scene;
    g.farClip = static_cast<float>(farClip < 1 ? 1 : farClip);
    g.nearClip = 0.2f;
    // Reapplies the mask already kept, so a mask set earlier survives a scene reset.
    gsys_SetCapsMask(g.capsMask);
    Ghw::SetClearDepth(fromBits(kClearDepthBits));
    RenderStateRecord& base = gsys_Stack.records[0];
    base = RenderStateRecord{};
    base.animateFrames = base.applyOwnMaterial = 1;
    base.alphaTest = base.texCoordSetups = base.lightingMaterial = 1;
    base.excludeFlags = kDefaultExclude;
    // The light constants go too, until gsys_SetSceneLights writes them again.
    std::memset(g.constants, 0, sizeof g.constants);
    gsys_Stack.top = &base;
    gsys_Stack.refused = 0;
    return 0;
}

void gsys_BeginFrame() {
    GsysScene& g = gsys_Scene;
    // The finished frame's counts must be copied before they are cleared; gsys_GetDrawStats still
    // reads listCalls from them.
    g.previous = g.stats;
    g.stats = DrawStats{};
    g.appliedFlags = -1;
    model_Words.deferredCount = 0;
}

void gsys_FlushDeferred() { model_FlushDeferred(); }

void gsys_ClearFrameSelectors() {
    std::memset(gsys_Scene.frameSelectors, 0, sizeof gsys_Scene.frameSelectors);
}

// There is one save slot: a second save replaces the first, and a restore discards whatever was
// counted since the save.
void gsys_SaveDrawStats() { gsys_Scene.saved = gsys_Scene.stats; }
void gsys_RestoreDrawStats() { gsys_Scene.stats = gsys_Scene.saved; }

void gsys_GetDrawStats(uint32_t* triangles, uint32_t* vertices, uint32_t* calls) {
    const GsysScene& g = gsys_Scene;
    if (triangles != nullptr) *triangles = g.stats.triangles;
    if (vertices != nullptr) *vertices = g.stats.vertices;
    if (calls != nullptr) *calls = g.previous.listCalls + g.stats.stripCalls;
}

void gsys_ResetStateFlags() {
    gsys_Scene.wantedFlags = 0;
    Ghw::SetStateFlags(0);
    gsys_Scene.appliedFlags = 0;
}

void gsys_ForceStateFlags() {
    GsysScene& g = gsys_Scene;
    // All bits are set and then cleared, so each passes through both values, whatever was applied
    // before. The end state equals that of gsys_ResetStateFlags.
    g.wantedFlags = -1;
    Ghw::SetStateFlags(0xFFFFFFFFu);
    g.appliedFlags = -1;
    g.wantedFlags = 0;
    Ghw::SetStateFlags(0);
    g.appliedFlags = 0;
}

void gsys_SetFaceColorTexture(GTexture* texture) { gsys_Scene.faceColor = texture; }
void gsys_SetFaceNormalTexture(GTexture* texture) { gsys_Scene.faceNormal = texture; }

void gsys_SetDrawCallback(GsysDrawCallback function, uint32_t a, uint32_t b) {
    gsys_Scene.callback = function;
    gsys_Scene.callbackA = a;
    gsys_Scene.callbackB = b;
}

void gsys_DarkenScreen(int32_t width, int32_t height) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    GMaterial::Apply(Ghw::GetDefaultMaterial(2), 0x300000);
    // Source times destination plus nothing: each 0x60 channel scales the screen by 96/255, so 255
    // becomes 96. The factors are set after the material is applied, so Apply cannot replace them,
    // and the usual alpha blend is put back after the draw.
    d->SetRenderState(gfx8::RS_SRCBLEND, gfx8::BLEND_DESTCOLOR);
    d->SetRenderState(gfx8::RS_DESTBLEND, gfx8::BLEND_ZERO);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    constexpr uint32_t kDim = 0xFF606060;
    const TLVertex strip[4] = {
        {0, 0, 0.5f, 0.5f, kDim, 0, 0, 0, 0, 0},
        {w, 0, 0.5f, 0.5f, kDim, 0, 1, 0, 0, 0},
        {0, h, 0.5f, 0.5f, kDim, 0, 0, 1, 0, 0},
        {w, h, 0.5f, 0.5f, kDim, 0, 1, 1, 0, 0},
    };
    Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLESTRIP, strip, 4);
    d->SetRenderState(gfx8::RS_SRCBLEND, gfx8::BLEND_SRCALPHA);
    d->SetRenderState(gfx8::RS_DESTBLEND, gfx8::BLEND_INVSRCALPHA);
}
