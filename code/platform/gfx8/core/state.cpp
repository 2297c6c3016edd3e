// The state store: render and texture-stage states, transforms, viewport,
// material, lights, textures, streams and indices, and ValidateDevice.
#include <algorithm>
#include <cstring>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/report.h"

namespace gfx8 {

namespace {

// Gives the bit pattern, not the converted number: 1.0f becomes 0x3F800000, where a cast would
// give 1. Copying the bytes avoids reading a float through an integer pointer.
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void identity(Matrix* m) {
    std::memset(m, 0, sizeof *m);
    for (int i = 0; i < 4; ++i) m->m[i][i] = 1.0f;
}

// A light enabled without being set.
Light defaultLight() {
    Light l{};
    l.Type = LIGHT_DIRECTIONAL;
    l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.Direction = {0.0f, 0.0f, 1.0f};
    return l;
}

// The lights are kept sorted by index, which this binary search needs. It returns the first entry
// not below `index`, which may be the end or another light, so callers must compare the index
// themselves.
std::vector<LightEntry>::iterator lightAt(DeviceState& s, uint32_t index) {
    return std::lower_bound(s.lights.begin(), s.lights.end(), index,
                            [](const LightEntry& e, uint32_t i) { return e.index < i; });
}

// The entry of a light index, made with `initial` when the index is new;
// null when the table is full. The table grows only when an index is first
// used.
LightEntry* lightEntry(DeviceState& s, uint32_t index, const Light& initial) {
    auto it = lightAt(s, index);
    if (it != s.lights.end() && it->index == index) return &*it;
    // The cap is tested only for a new index, so lights already in a full table can still be
    // changed.
    if (s.lights.size() >= kMaxLights) {
        gfx8_Note("Too many lights (max is %i)", static_cast<int>(kMaxLights));
        return nullptr;
    }
    // Inserting at `it` keeps the order: with lights 1 and 4, index 3 goes in before 4. The new
    // entry starts disabled, in step with its absence from enabledLights. Entries may move, so
    // older LightEntry pointers are void after this.
    return &*s.lights.insert(it, {index, initial, false});
}

}  // namespace

// The callers use the state as an index into the transform array, so it must pass here first.
// Numbers between the named ranges are refused.
bool transform_IsValid(uint32_t state) {
    return state == TS_VIEW || state == TS_PROJECTION || (state >= TS_TEXTURE0 && state <= TS_TEXTURE7) ||
           (state >= TS_WORLD && state < kTransformCount);
}

// Resets the plain values of the state. The bound textures, stream and index buffers, the render
// target and the viewport are not touched, so they have to be set or dropped elsewhere.
void state_SetDefaults(DeviceState* s, bool softwareVertexProcessing, bool autoDepth) {
    uint32_t* rs = s->renderState;
    // States not named below keep this 0, so the fill has to come first.
    std::fill(rs, rs + kRenderStateCount, 0u);
    rs[RS_ZENABLE] = autoDepth ? 1 : 0;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_SHADEMODE] = SHADE_GOURAUD;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    // Render states are stored as integers, so a float state holds its bit pattern.
    rs[RS_FOGEND] = floatBits(1.0f);
    rs[RS_FOGDENSITY] = floatBits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    rs[RS_LOCALVIEWER] = 1;
    rs[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    rs[RS_SPECULARMATERIALSOURCE] = MCS_COLOR2;
    rs[RS_SOFTWAREVERTEXPROCESSING] = softwareVertexProcessing ? 1 : 0;
    rs[RS_COLORWRITEENABLE] = 0xF;
    for (uint32_t i = 0; i < kStageCount; ++i) {
        uint32_t* t = s->stageState[i];
        std::fill(t, t + kStageStateCount, 0u);
        // Only stage 0 starts out working. Since activeStages stops at the first DISABLE, the
        // default state counts as one active stage.
        t[TSS_COLOROP] = i == 0 ? TOP_MODULATE : TOP_DISABLE;
        t[TSS_COLORARG1] = TA_TEXTURE;
        t[TSS_COLORARG2] = TA_CURRENT;
        t[TSS_ALPHAOP] = i == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        t[TSS_ALPHAARG1] = TA_TEXTURE;
        t[TSS_ALPHAARG2] = TA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
        t[TSS_TEXCOORDINDEX] = i;
        t[TSS_ADDRESSU] = t[TSS_ADDRESSV] = t[TSS_ADDRESSW] = TADDRESS_WRAP;
        t[TSS_MAGFILTER] = t[TSS_MINFILTER] = TEXF_POINT;
        t[TSS_MIPFILTER] = TEXF_NONE;
        t[TSS_MAXANISOTROPY] = 1;
        t[TSS_TEXTURETRANSFORMFLAGS] = TTFF_DISABLE;
        t[TSS_COLORARG0] = t[TSS_ALPHAARG0] = t[TSS_RESULTARG] = TA_CURRENT;
    }
    for (Matrix& m : s->transform) identity(&m);
    s->material = {};
    // Both lists go together: enabledLights holds the indexes of the entries in `lights` whose
    // flag is on, and one left behind would name a light that is gone.
    s->lights.clear();
    s->enabledLights.clear();
    std::memset(s->vertexConstants, 0, sizeof s->vertexConstants);
    std::memset(s->pixelConstants, 0, sizeof s->pixelConstants);
    s->streamStride = 0;
    s->baseVertexIndex = 0;
    s->vertexShader = 0;
    s->pixelShader = 0;
}

// The const_cast only lets this share lightAt; nothing is written through it. Null means the index
// was neither set nor enabled since the lights were last cleared.
const LightEntry* state_FindLight(const DeviceState& s, uint32_t index) {
    auto it = lightAt(const_cast<DeviceState&>(s), index);
    return it != s.lights.end() && it->index == index ? &*it : nullptr;
}

int32_t Device::SetTransform(uint32_t state, const Matrix* matrix) {
    DeviceCore& c = *core_;
    if (!matrix || !transform_IsValid(state)) return ERR_INVALIDCALL;
    c.state.transform[state] = *matrix;
    c.note(Method::SetTransform, {state}, matrix, sizeof *matrix);
    return OK;
}

int32_t Device::GetTransform(uint32_t state, Matrix* matrix) {
    if (!matrix || !transform_IsValid(state)) return ERR_INVALIDCALL;
    *matrix = core_->state.transform[state];
    return OK;
}

// The transform becomes matrix x current (the new matrix applies first).
int32_t Device::MultiplyTransform(uint32_t state, const Matrix* matrix) {
    DeviceCore& c = *core_;
    if (!matrix || !transform_IsValid(state)) return ERR_INVALIDCALL;
    // The product is built from a copy and stored whole, so no element is read after it was
    // overwritten. For row vectors, a scale by 2 multiplied onto a move of 3 along x takes x = 1
    // to 2 and then to 5.
    const Matrix cur = c.state.transform[state];
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float v = 0.0f;
            for (int j = 0; j < 4; ++j) v += matrix->m[r][j] * cur.m[j][k];
            out.m[r][k] = v;
        }
    c.state.transform[state] = out;
    // What is noted is the factor passed in, not the product.
    c.note(Method::MultiplyTransform, {state}, matrix, sizeof *matrix);
    return OK;
}

int32_t Device::SetViewport(const Viewport* v) {
    DeviceCore& c = *core_;
    // The rectangle is measured against the current render target, so there has to be one.
    if (!v || !c.state.renderTarget) return ERR_INVALIDCALL;
    const SurfaceDesc& d = CoreAccess::Desc(c.state.renderTarget);
    // The sums are made in 64 bits: X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32 bits and
    // pass.
    if (static_cast<uint64_t>(v->X) + v->Width > d.Width ||
        static_cast<uint64_t>(v->Y) + v->Height > d.Height)
        return ERR_INVALIDCALL;
    // Written as a negated range test so that NaN is refused too, since comparisons with NaN are
    // false. MinZ is not compared with MaxZ.
    if (!(v->MinZ >= 0.0f && v->MinZ <= 1.0f && v->MaxZ >= 0.0f && v->MaxZ <= 1.0f)) return ERR_INVALIDCALL;
    c.state.viewport = *v;
    // The depth range goes in as bit patterns; a cast would turn 0.5f into 0.
    c.note(Method::SetViewport, {v->X, v->Y, v->Width, v->Height, floatBits(v->MinZ), floatBits(v->MaxZ)});
    return OK;
}

int32_t Device::GetViewport(Viewport* v) {
    if (!v) return ERR_INVALIDCALL;
    *v = core_->state.viewport;
    return OK;
}

int32_t Device::SetMaterial(const Material* m) {
    DeviceCore& c = *core_;
    if (!m) return ERR_INVALIDCALL;
    c.state.material = *m;
    c.note(Method::SetMaterial, {}, m, sizeof *m);
    return OK;
}

int32_t Device::GetMaterial(Material* m) {
    if (!m) return ERR_INVALIDCALL;
    *m = core_->state.material;
    return OK;
}

int32_t Device::SetLight(uint32_t index, const Light* light) {
    DeviceCore& c = *core_;
    if (!light || light->Type < LIGHT_POINT || light->Type > LIGHT_DIRECTIONAL) return ERR_INVALIDCALL;
    // The light is passed as the initial value for a new index; the assignment below covers an
    // index already there. The enabled flag is left alone, so a light that is on stays on with its
    // new values.
    LightEntry* e = lightEntry(c.state, index, *light);
    if (!e) return ERR_OUTOFMEMORY;
    e->light = *light;
    c.note(Method::SetLight, {index}, light, sizeof *light);
    return OK;
}

int32_t Device::GetLight(uint32_t index, Light* light) {
    const LightEntry* e = state_FindLight(core_->state, index);
    if (!light || !e) return ERR_INVALIDCALL;
    *light = e->light;
    return OK;
}

int32_t Device::LightEnable(uint32_t index, int32_t enable) {
    DeviceCore& c = *core_;
    DeviceState& s = c.state;
    // An unknown index gets an entry with the default light even when the call disables it, and
    // GetLight succeeds for it from then on.
    LightEntry* it = lightEntry(s, index, defaultLight());
    if (!it) return ERR_OUTOFMEMORY;
    const bool on = enable != 0;
    // The list changes only when the flag flips. That keeps each index in it at most once and
    // means the erase finds its index. The search keeps it sorted: enabling 3 in {0, 5} gives {0,
    // 3, 5}.
    if (it->enabled != on) {
        it->enabled = on;
        auto e = std::lower_bound(s.enabledLights.begin(), s.enabledLights.end(), index);
        if (on)
            s.enabledLights.insert(e, index);
        else
            s.enabledLights.erase(e);
    }
    c.note(Method::LightEnable, {index, static_cast<uint32_t>(on)});
    return OK;
}

int32_t Device::GetLightEnable(uint32_t index, int32_t* enable) {
    const LightEntry* e = state_FindLight(core_->state, index);
    if (!enable || !e) return ERR_INVALIDCALL;
    *enable = e->enabled ? 1 : 0;
    return OK;
}

int32_t Device::SetRenderState(uint32_t state, uint32_t value) {
    DeviceCore& c = *core_;
    // The number is checked because it indexes the array; the value is stored as given.
    if (state >= kRenderStateCount) return ERR_INVALIDCALL;
    c.state.renderState[state] = value;
    c.note(Method::SetRenderState, {state, value});
    return OK;
}

int32_t Device::GetRenderState(uint32_t state, uint32_t* value) {
    if (!value || state >= kRenderStateCount) return ERR_INVALIDCALL;
    *value = core_->state.renderState[state];
    return OK;
}

int32_t Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    DeviceCore& c = *core_;
    // Type 0 names no state and is refused along with types past the end of the row.
    if (stage >= kStageCount || type == 0 || type >= kStageStateCount) return ERR_INVALIDCALL;
    c.state.stageState[stage][type] = value;
    c.note(Method::SetTextureStageState, {stage, type, value});
    return OK;
}

int32_t Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
    if (!value || stage >= kStageCount || type == 0 || type >= kStageStateCount) return ERR_INVALIDCALL;
    *value = core_->state.stageState[stage][type];
    return OK;
}

int32_t Device::SetTexture(uint32_t stage, BaseTexture* texture) {
    DeviceCore& c = *core_;
    // The checks come before the rebind, so a refused call leaves the old texture bound.
    if (stage >= kStageCount || c.check(texture) != OK) return ERR_INVALIDCALL;
    c.rebind(c.state.textures[stage], texture);
    c.note(Method::SetTexture, {stage, CoreAccess::Id(texture)});
    return OK;
}

int32_t Device::GetTexture(uint32_t stage, BaseTexture** texture) {
    if (!texture || stage >= kStageCount) return ERR_INVALIDCALL;
    *texture = core_->state.textures[stage];
    // The caller gets a reference of its own and has to release it. With nothing bound the result
    // is null and the call still succeeds.
    if (*texture) ++CoreAccess::RefsOf(*texture);
    return OK;
}

int32_t Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    DeviceCore& c = *core_;
    // All tests come before the first change, so buffer and stride are replaced together or not at
    // all.
    if (stream >= c.caps.MaxStreams || c.check(buffer) != OK || stride > c.caps.MaxStreamStride)
        return ERR_INVALIDCALL;
    c.rebind(c.state.stream, buffer);
    c.state.streamStride = stride;
    c.note(Method::SetStreamSource, {stream, CoreAccess::Id(buffer), stride});
    return OK;
}

int32_t Device::GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* stride) {
    DeviceCore& c = *core_;
    if (!buffer || !stride || stream >= c.caps.MaxStreams) return ERR_INVALIDCALL;
    *buffer = c.state.stream;
    *stride = c.state.streamStride;
    // Counts the reference handed to the caller, as in GetTexture.
    if (*buffer) ++CoreAccess::RefsOf(*buffer);
    return OK;
}

int32_t Device::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
    DeviceCore& c = *core_;
    if (c.check(buffer) != OK) return ERR_INVALIDCALL;
    c.rebind(c.state.indices, buffer);
    c.state.baseVertexIndex = baseVertexIndex;
    c.note(Method::SetIndices, {CoreAccess::Id(buffer), baseVertexIndex});
    return OK;
}

int32_t Device::GetIndices(IndexBuffer** buffer, uint32_t* baseVertexIndex) {
    if (!buffer || !baseVertexIndex) return ERR_INVALIDCALL;
    *buffer = core_->state.indices;
    *baseVertexIndex = core_->state.baseVertexIndex;
    if (*buffer) ++CoreAccess::RefsOf(*buffer);
    return OK;
}

int32_t Device::ValidateDevice(uint32_t* passes) {
    DeviceCore& c = *core_;
    if (!passes) return ERR_INVALIDCALL;
    uint32_t n = 0;
    // The profile decides through its own predicate. Its pass count is used only on OK, so a
    // refused state reports 0 passes whatever the predicate wrote.
    const int32_t r = c.profile.validate(c.state, c.caps, &n);
    *passes = r == OK ? n : 0;
    // Noted even when the profile refuses, with the result code as the first value; the setters
    // return before their note on failure.
    c.note(Method::ValidateDevice, {static_cast<uint32_t>(r), *passes});
    return r;
}

}  // namespace gfx8
