// The frame's translucent model parts: queued with their matrix, frame and
// colours of the moment, drawn far to near by a flush, then their
// environment passes in the same order.
#include "gfx/model_deferred.h"

#include <cstddef>
#include <cstring>

#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "gfx/model_material.h"
#include "platform/gfx8/x/gfx8x.h"

DeferredPart model_Deferred[kDeferredParts];

namespace {

// A queued part's place and its sort key; the flush sorts these, never the
// records.
struct DepthPair {
    int32_t part;
    float depth;
};

// Process lifetime: the flush's sort arrays, made once so no flush allocates.
DepthPair s_pairs[kDeferredParts], s_merge[kDeferredParts];

const gfx8::Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Farthest first; parts of equal depth (or unordered ones) keep their
// queue order.
void sortPairs(int32_t count) {
    DepthPair* from = s_pairs;
    DepthPair* to = s_merge;
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t lo = 0; lo < count; lo += 2 * width) {
            const int32_t mid = lo + width < count ? lo + width : count;
            const int32_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            int32_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) to[out++] = from[b].depth > from[a].depth ? from[b++] : from[a++];
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        DepthPair* swap = from;
        from = to;
        to = swap;
    }
    if (from != s_pairs) std::memcpy(s_pairs, from, sizeof(DepthPair) * static_cast<size_t>(count));
}

const ModelRecord* recordOf(const ModelBinding* bindingA) {
    return reinterpret_cast<const ModelRecord*>(reinterpret_cast<const uint8_t*>(bindingA) -
                                                offsetof(ModelRecord, bindings));
}

uint32_t shaderOf(const ModelMaterial* m, int32_t pass) {
    return m->passSet != nullptr ? m->passSet->passes[pass].vertexShaders[0] : 0;
}

gfx8::Matrix deviceMatrix(const RenderMatrix& m) {
    gfx8::Matrix d;
    std::memcpy(&d, &m, sizeof d);
    return d;
}

// The shader path's constants: the part's matrix times the camera's, and
// the matrix alone, both transposed; the sun colour as texture factor.
void shaderConstants(gfx8::Device* d, const RenderMatrix& matrix) {
    const gfx8::Matrix world = deviceMatrix(matrix), view = deviceMatrix(gsys_Camera.view),
                       projection = deviceMatrix(gsys_Camera.projection);
    gfx8::Matrix wv, wvp, t;
    gfx8::gfx8x_MatrixMultiply(&wv, &world, &view);
    gfx8::gfx8x_MatrixMultiply(&wvp, &wv, &projection);
    gfx8::gfx8x_MatrixTranspose(&t, &wvp);
    d->SetVertexShaderConstant(0, &t, 4);
    gfx8::gfx8x_MatrixTranspose(&t, &world);
    d->SetVertexShaderConstant(4, &t, 4);
    Ghw::SetTextureFactor(model_SunFactor());
}

// Stream, shader and indices of the binding, the group drawn and counted.
void drawThrough(gfx8::Device* d, const ModelBinding* binding, uint32_t shader, const ModelGroup* group) {
    d->SetStreamSource(0, binding->vertexBuffer, static_cast<uint32_t>(binding->stride));
    d->SetVertexShader(shader);
    d->SetIndices(binding->indexBuffer,
                  static_cast<uint32_t>(gpm_ReadI32(group->bytes + kGroupFirstVertex) + binding->baseVertex));
    model_DrawGroup(binding, group);
}

void drawPart(gfx8::Device* d, const DeferredPart& p) {
    const ModelMaterial* m0 = p.group->material;
    const ModelRecord* record = recordOf(p.binding);
    const uint32_t shaded = shaderOf(m0, 0);
    const ModelBinding* binding = shaded != 0 ? &record->bindings[1] : p.binding;
    if (binding->vertexBuffer == nullptr) return;
    if (shaded != 0) {
        shaderConstants(d, p.matrix);
    } else {
        const gfx8::Matrix world = deviceMatrix(p.matrix);
        d->SetTransform(gfx8::TS_WORLD, &world);
    }
    model_ApplyMaterial(p.rmodel, p.material, 0);
    d->SetMaterial(&p.colours.material);
    d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, p.colours.emissiveSource);
    d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, p.colours.ambientSource);
    d->SetRenderState(gfx8::RS_AMBIENT, p.colours.ambientLight);
    d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, static_cast<uint32_t>(binding->software));
    drawThrough(d, binding, shaded != 0 ? shaded : record->vertexFormat, p.group);
}

// The environment pass: a record through binding B gets the shader
// constants of its first pass, as nothing else of its own is there.
void drawEnvironment(gfx8::Device* d, const DeferredPart& p) {
    const ModelMaterial* m0 = p.group->material;
    const uint8_t code = m0->bytes[kMatEnvCode];
    if (code == 0) return;
    const ModelRecord* record = recordOf(p.binding);
    const bool shaded = shaderOf(m0, 1) != 0;
    const ModelBinding* binding = shaded ? &record->bindings[1] : p.binding;
    if (binding->vertexBuffer == nullptr) return;
    const gfx8::Matrix world = deviceMatrix(p.matrix);
    d->SetTransform(gfx8::TS_WORLD, &world);
    if (shaded) shaderConstants(d, p.matrix);
    d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, static_cast<uint32_t>(binding->software));
    model_ApplyEnvPass(d, m0, code, nullptr);
    drawThrough(d, binding, shaded ? shaderOf(m0, 0) : record->vertexFormat, p.group);
}

}  // namespace

void model_QueueDeferred(const ModelRModel* rmodel, const RenderMatrix* matrix, const ModelBinding* binding,
                         const ModelGroup* group, float depth) {
    int32_t& count = model_Words.deferredCount;
    if (count < 0) count = 0;
    if (count >= kDeferredParts || group == nullptr || group->material == nullptr) return;
    DeferredPart& p = model_Deferred[count];
    p.matrix = *matrix;
    p.binding = binding;
    p.group = group;
    p.depth = depth;
    p.rmodel = rmodel;
    p.material = gsys_Stack.top->animateFrames ? model_FlipFrame(rmodel, group->material, 1) : group->material;
    p.colours = *model_EvalMaterialColours(p.material);
    ++count;
}

void model_FlushDeferred() {
    int32_t count = model_Words.deferredCount;
    if (count < 0) count = 0;
    if (count > kDeferredParts) count = kDeferredParts;
    gfx8::Device* d = Ghw::GetDevice();
    if (d != nullptr && count > 0) {
        for (int32_t i = 0; i < count; ++i) s_pairs[i] = {i, model_Deferred[i].depth};
        sortPairs(count);
        // The records hold their frames already and their colours of the
        // moment of queueing: neither is taken again.
        RenderStateRecord* r = gsys_PushState();
        r->lightingMaterial = 0;
        r->animateFrames = 0;
        for (int32_t i = 0; i < count; ++i) drawPart(d, model_Deferred[s_pairs[i].part]);
        gsys_PopState();
        if (gsys_Scene.caps.hwTnL != 0 && gsys_Scene.caps.cubeMaps != 0)
            for (int32_t i = 0; i < count; ++i) drawEnvironment(d, model_Deferred[s_pairs[i].part]);
    }
    Ghw::SetStageOp(0, 1, &kIdentity);
    model_Words.deferredCount = 0;
    if (d != nullptr) d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0);
}
