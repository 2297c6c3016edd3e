// The rigid model draw: model_DrawSegmented with its mirror planes and
// projected lights around model_DrawSegments, the worker that draws every
// visible segment's opaque groups in three passes and queues (or draws) its
// translucent ones.
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/model_apply.h"
#include "gfx/model_deferred.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gfx/model_material.h"
#include "gfx/model_nodes.h"

// Draws rigid models segment by segment. model_DrawSegmented is the entry: it takes the time
// stamp, sends the model through the mirror's reflection when one is active, and otherwise draws
// mirror planes, then projected lights or the plain draw. model_DrawSegments turns the inputs into
// node matrices, draws the opaque groups of the visible segments, and only then queues or draws
// the translucent ones. An opaque group uses binding A with the record's vertex format or binding
// B with a vertex shader, whose matrices model_SetSegmentConstants loads.
void model_SetSegmentConstants(const RenderMatrix* world) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    const RenderMatrix wvp = model_Product4(model_Product4(*world, gsys_Camera.view), gsys_Camera.projection);
    float regs[8][4];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            // Register r takes column r of the matrix, so with row vectors one dot product can
            // yield one output component.
            regs[r][k] = wvp.m[k][r];
            regs[4 + r][k] = world->m[k][r];
        }
    d->SetVertexShaderConstant(0, regs, 8);
}

void model_DrawSegments(const ModelRModel* rm, const RenderMatrix* inputs, const RenderMatrix* extra,
                        uint32_t flags) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr || rm->binding == nullptr) return;
    const RenderMatrix* out = model_ComputeNodeMatrices(rm, inputs, extra);
    const int32_t n = rm->segmentCount < kModelMaxSegments ? rm->segmentCount : kModelMaxSegments;
    const RenderStateRecord& state = *gsys_Stack.top;
    const ModelBinding* bindings = rm->binding;  // A, then B
    const ModelRecord* record = model_RecordOf(rm);
    const CapsSummary& caps = gsys_Scene.caps;
    // Element [3][3] of a node matrix is the visibility mark, 0 for hidden; the itemCount test
    // also guards the reads of items[0] below.
    auto visible = [&](int32_t i) { return out[i].m[3][3] != 0.0f && rm->segments[i].itemCount > 0; };
    bool anyShader = false;
    for (int32_t i = 0; i < n; ++i) anyShader = anyShader || (visible(i) && rm->segments[i].bytes[kSegShaderPath] != 0);
    if (anyShader) model_SetShaderConstants();

    for (int32_t i = 0; i < n; ++i) {
        if (!visible(i)) continue;
        const ModelSegment& seg = rm->segments[i];
        light_SetContextPart(i);
        light_EnableMatching();
        const bool shader = seg.bytes[kSegShaderPath] != 0;
        if (shader) {
            d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, static_cast<uint32_t>(bindings[1].software));
            model_SetSegmentConstants(&out[i]);
            Ghw::SetTextureFactor(model_SunFactor());
        }
        // A segment may carry both path flags, as its groups may differ. plainShader keeps every
        // group on binding A, so the world matrix is then needed whatever the flags say.
        if (seg.bytes[kSegFixedPath] != 0 || state.plainShader != 0) {
            d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, static_cast<uint32_t>(bindings[0].software));
            const gfx8::Matrix w = model_ToDevice(out[i]);
            d->SetTransform(gfx8::TS_WORLDMATRIX(0), &w);
        }
        const ModelItem& item = seg.items[0];
        for (int32_t pass = 0; pass < 3; ++pass) {
            for (int32_t g = 0; g < item.counts[0]; ++g) {
                const ModelGroup& group = item.lists[0][g];
                const ModelMaterial* material = group.material;
                if (model_ApplyMaterial(rm, material, pass) != 0) continue;
                const ModelPassRecord* pr =
                    material->passSet != nullptr ? &material->passSet->passes[pass] : nullptr;
                // Binding A and the record's format are the default. A plain state or a pass
                // without a vertex shader stays there, and shaderOverride only replaces a shader
                // the pass already has.
                const ModelBinding* b = &bindings[0];
                uint32_t vs = record->vertexFormat;
                uint32_t env = 0;
                if (state.plainShader == 0 && pr != nullptr) {
                    env = pr->envCode;
                    if (pr->vertexShaders[0] != 0) {
                        b = &bindings[1];
                        vs = state.shaderOverride != 0 ? state.shaderOverride : pr->vertexShaders[0];
                        // Replaces pixel register 5 as loaded by model_SetShaderConstants, since
                        // the passes after the first take another constant.
                        d->SetPixelShaderConstant(5, gsys_Scene.constants + (pass == 0 ? kSceneAmbient : 40), 1);
                    }
                }
                // Groups of one segment can alternate between the bindings, so the flag is set
                // again for the one chosen.
                d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, static_cast<uint32_t>(b->software));
                d->SetStreamSource(0, b->vertexBuffer, static_cast<uint32_t>(b->stride));
                d->SetVertexShader(vs);
                const bool tnl = caps.hwTnL != 0;
                if (env != 0 && tnl && caps.cubeMaps != 0) {
                    model_ApplyEnvPass(d, material, env, pr->deviceMaterial);
                } else if (env == 0 && b == &bindings[1] && state.texCoordSetups != 0) {
                    Ghw::SetStageOp(0, 1, nullptr);
                    Ghw::SetStageOp(1, 1, nullptr);
                }
                // Comes after the material and environment steps so that the pass's own codes have
                // the last word on stages 0 to 3.
                if (pr != nullptr)
                    for (uint32_t s = 0; s < 4; ++s) model_SetStageTexture(s, pr->stageTextures[s]);
                model_SetGroupIndices(b, &group);
                if (env != 0 && !tnl) continue;
                // One draw per light that matches the context and yields parameters, which go into
                // registers 21 to 23: three such lights give three draws, none gives no draw.
                if (pr != nullptr && (pr->flags & kPassPerLight) != 0) {
                    const LightTable& lt = light_Table;
                    for (int32_t l = 0; l < lt.listLength; ++l) {
                        float params[3][4];
                        if (light_MatchesContext(lt.list[l]) == 0 ||
                            light_BuildParams(lt.list[l], params[0], params[1], params[2]) != 0)
                            continue;
                        d->SetVertexShaderConstant(21, params, 3);
                        model_DrawGroup(b, &group);
                    }
                } else {
                    model_DrawGroup(b, &group);
                }
            }
        }
    }

    for (int32_t i = 0; i < n; ++i) {
        if (!visible(i)) continue;
        const ModelSegment& seg = rm->segments[i];
        const ModelItem& item = seg.items[0];
        if ((flags & 1) == 0 && state.drawImmediately == 0) {
            const RenderMatrix& v = gsys_Camera.view;
            // The translation's z in camera space, larger being farther: under an identity view a
            // segment at (0, 0, 50) has depth 50.
            const float depth = out[i].m[3][0] * v.m[0][2] + out[i].m[3][1] * v.m[1][2] +
                                out[i].m[3][2] * v.m[2][2] + v.m[3][2];
            for (int32_t g = 0; g < item.counts[1]; ++g) {
                const ModelGroup& group = item.lists[1][g];
                // The material filter is applied now because the flush runs later, when the state
                // may differ. A material needs every required bit and no excluded one: flags 6
                // fail against excludeFlags 4.
                const uint32_t mf = gpm_ReadU32(group.material->bytes + kMatFlags);
                if ((mf & state.excludeFlags) != 0 || (mf & state.requireFlags) != state.requireFlags) continue;
                // Each further group is put 0.00001 nearer, so the far-to-near sort keeps the list
                // order; at large depths that step rounds away and the sort's stability keeps the
                // order instead. The matrix is copied into the queue.
                model_QueueDeferred(rm, &out[i], bindings, &group, depth - static_cast<float>(g) * 0.00001f);
            }
            continue;
        }
        if (seg.bytes[kSegShaderPath] != 0) model_SetSegmentConstants(&out[i]);
        const gfx8::Matrix w = model_ToDevice(out[i]);
        d->SetTransform(gfx8::TS_WORLDMATRIX(0), &w);
        const gfx8::VertexBuffer* last = nullptr;
        for (int32_t g = 0; g < item.counts[1]; ++g) {
            const ModelGroup& group = item.lists[1][g];
            const ModelMaterial* material = group.material;
            if (model_ApplyMaterial(rm, material, 0) != 0) continue;
            const bool useB = state.plainShader == 0 && material->passSet != nullptr &&
                              material->passSet->passes[0].vertexShaders[0] != 0;
            const ModelBinding* b = &bindings[useB ? 1 : 0];
            if (b->vertexBuffer != last) {
                d->SetStreamSource(0, b->vertexBuffer, static_cast<uint32_t>(b->stride));
                last = b->vertexBuffer;
            }
            model_SetGroupIndices(b, &group);
            model_DrawGroup(b, &group);
        }
    }
    // Keeps the last binding's software flag from leaking into the next draw.
    d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0);
}

void model_DrawSegmented(const ModelRModel* rm, RenderMatrix* inputs) {
    if (model_Switches.segmented == 0 || rm == nullptr) return;
    model_TakeDrawTime();
    // Inside the mirrored scene every model is drawn through the mirror.
    if (model_Mirror.reflecting != 0) {
        // Flag 1 keeps the reflected translucent groups out of the deferred queue. Returning here
        // also leaves mirror planes and projected lights out of the reflection.
        model_DrawSegments(rm, inputs, &model_Mirror.reflection, 1);
        return;
    }
    if (rm->specialCount > 0) model_DrawMirrors(rm, inputs);
    Ghw::SetStateOverride(1, 0xFFFFFFFF);
    if (rm->projectorCount > 0) {
        model_DrawProjected(rm, inputs);
    } else {
        model_DrawSegments(rm, inputs, nullptr, 0);
    }
    gsys_ResetMaterial();
    static const gfx8::Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Ghw::SetStageOp(0, 1, &kIdentity);
}
