// The skinned model draw: model_DrawSkinned choosing between the mirror,
// the projected lights and the plain draw, and the two skin kinds' draws,
// kind 2 between two world matrices and kind 3 in its three modes (vertex
// shaders with the palette in constants, the device's indexed blending,
// the processor).
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/model_apply.h"
#include "gfx/model_buffers.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gfx/model_material.h"
#include "gfx/model_nodes.h"

namespace {

constexpr gfx8::Matrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
constexpr uint32_t kSkinnedStride = 60, kSkinnedOldStride = 48;
// Point lights go to registers 21 to 29, three each.
constexpr uint32_t kLightRegisters = 21, kLightRegistersEnd = 30;
constexpr uint32_t kBoneRegisters = 32;

// A skinned render model of that kind with a skin item and binding A's
// vertex buffer to draw from.
bool skinOfKind(const ModelRModel* rm, int32_t kind) {
    return rm != nullptr && rm->skin != nullptr && rm->skinItemCount > 0 && rm->binding != nullptr &&
           rm->binding->vertexBuffer != nullptr && model_RecordOf(rm)->kind == kind;
}

// The group's bones within the node matrices the model draws with: its
// count, or -1 when it names more than a palette holds or a segment the
// model lacks.
int32_t groupBones(const ModelRModel* rm, const ModelGroup& g) {
    const int32_t count = static_cast<int8_t>(g.bytes[kGroupBoneCount]);
    if (count < 0 || count > kModelMaxGroupBones) return -1;
    const int32_t segments = rm->segmentCount < kModelMaxSegments ? rm->segmentCount : kModelMaxSegments;
    for (int32_t j = 0; j < count; ++j)
        if (g.bytes[kGroupBones + j] >= segments) return -1;
    return count;
}

// The vertex count a group of a skinned kind draws, or 0 when its vertices
// would run past the end of the buffer.
uint32_t groupVertices(const ModelBinding& b, const ModelGroup& g, uint64_t count, uint32_t stride) {
    gfx8::VertexBufferDesc desc{};
    if (b.vertexBuffer == nullptr || gfx8::Failed(b.vertexBuffer->GetDesc(&desc))) return 0;
    const uint64_t first = uint64_t{gpm_ReadU32(g.bytes + kGroupFirstVertex)} + static_cast<uint32_t>(b.baseVertex);
    if (count == 0 || (first + count) * stride > desc.Size) return 0;
    return static_cast<uint32_t>(count);
}

void setWorld(gfx8::Device* d, uint32_t index, const RenderMatrix& m) {
    const gfx8::Matrix w = model_ToDevice(m);
    d->SetTransform(gfx8::TS_WORLDMATRIX(index), &w);
}

void transposeInto(float (*regs)[4], const RenderMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) regs[r][k] = m.m[k][r];
}

void drawGroup(const ModelBinding& b, const ModelGroup& g, uint32_t vertices) {
    model_DrawIndexedVertices(&b, gpm_ReadU32(g.bytes + kGroupFirstIndex), gpm_ReadU16(g.bytes + kGroupIndexCount),
                              gpm_ReadU32(g.bytes + kGroupStrip), vertices);
}

void endSkinnedDraw() {
    model_SetBlendMode(0);
    Ghw::SetStageOp(0, 1, &kIdentity);
}

const ModelPassRecord* passRecord(const ModelMaterial* m, int32_t pass) {
    return m->passSet != nullptr ? &m->passSet->passes[pass] : nullptr;
}

// Mode 1's per-group constants: the point lights the pass's shader is
// chosen by (at most three), the bones and the shared set. The shader for
// that many lights.
uint32_t setShaderGroup(gfx8::Device* d, const ModelPassRecord& r, const ModelGroup& g, int32_t bones,
                        const RenderMatrix* out) {
    uint32_t lights = 0;
    const LightTable& lt = light_Table;
    if ((r.flags & kPassShaderByLights) != 0) {
        uint32_t k = kLightRegisters;
        for (int32_t l = 0; l < lt.listLength && k < kLightRegistersEnd; ++l) {
            float params[3][4];
            if (light_MatchesContext(lt.list[l]) == 0 || light_BuildParams(lt.list[l], params[0], params[1], params[2]) != 0)
                continue;
            d->SetVertexShaderConstant(k, params, 3);
            k += 3;
            ++lights;
        }
    }
    for (int32_t j = 0; j < bones; ++j) {
        float regs[4][4];
        transposeInto(regs, out[g.bytes[kGroupBones + j]]);
        d->SetVertexShaderConstant(kBoneRegisters + 4 * static_cast<uint32_t>(j), regs, 4);
    }
    model_SetShaderConstants();
    return r.vertexShaders[lights];
}

}  // namespace

void model_DrawBlendedS(const ModelRModel* rm, const RenderMatrix* inputs, const RenderMatrix* extra) {
    gfx8::Device* d = Ghw::GetDevice();
    // Only a kind 2 skin's groups have the 48-byte headers read here.
    if (d == nullptr || !skinOfKind(rm, 2)) return;
    const ModelBinding& b = rm->binding[0];
    const RenderMatrix* out = model_ComputeNodeMatrices(rm, inputs, extra);
    model_SetBlendMode(4);
    const ModelItem& item = rm->skinItems[0];
    for (int32_t list = 0; list < 2; ++list) {
        for (int32_t pass = 0; pass < 3; ++pass) {
            for (int32_t i = 0; i < item.counts[list]; ++i) {
                const ModelGroup& g = item.lists[list][i];
                if (model_ApplyMaterial(rm, g.material, pass) != 0) continue;
                // The reader made the span a count.
                const uint32_t vertices = groupVertices(b, g, gpm_ReadU32(g.bytes + kGroupVertexSpan), kSkinnedOldStride);
                if (groupBones(rm, g) != 2 || vertices == 0) continue;
                setWorld(d, 0, out[g.bytes[kGroupBones]]);
                setWorld(d, 1, out[g.bytes[kGroupBones + 1]]);
                d->SetStreamSource(0, b.vertexBuffer, kSkinnedOldStride);
                model_SetGroupIndices(&b, &g);
                d->SetVertexShader(kModelFvfSkinnedOld);
                drawGroup(b, g, vertices);
            }
        }
    }
    endSkinnedDraw();
}

void model_DrawBlendedP(const ModelRModel* rm, const RenderMatrix* inputs, const RenderMatrix* extra, int32_t mode) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr || mode < 1 || mode > 3 || !skinOfKind(rm, 3)) return;
    const ModelBinding& b = rm->binding[0];
    const ModelRecord* record = model_RecordOf(rm);
    // A caller that keeps the materials from setting up coordinates (the
    // projected-light passes) has set the stages itself.
    if (gsys_Stack.top->texCoordSetups)
        for (uint32_t s = 0; s < 4; ++s) Ghw::SetStageOp(s, 1, &kIdentity);
    model_SetBlendMode(mode);
    const RenderMatrix* out = model_ComputeNodeMatrices(rm, inputs, extra);
    if (mode == 1) {
        float regs[4][4];
        transposeInto(regs, model_Product4(gsys_Camera.view, gsys_Camera.projection));
        d->SetVertexShaderConstant(0, regs, 4);
        const float c9[4] = {1023.0f, 1.0f, 255.0f, 0.0f};
        d->SetVertexShaderConstant(9, c9, 1);
        Ghw::SetTextureFactor(model_SunFactor());
    } else if (mode == 2) {
        model_SetBlendMode(2);
        gpm_Buffers.dynamicVB.discardNext = 1;
        d->SetTransform(gfx8::TS_WORLDMATRIX(0), &kIdentity);
    }
    const ModelItem& item = rm->skinItems[0];
    const LightTable& lt = light_Table;
    for (int32_t list = 0; list < 2; ++list) {
        for (int32_t pass = 0; pass < 3; ++pass) {
            for (int32_t i = 0; i < item.counts[list]; ++i) {
                const ModelGroup& g = item.lists[list][i];
                if (model_ApplyMaterial(rm, g.material, pass) != 0) continue;
                const int32_t bones = groupBones(rm, g);
                // A palette group's span is its highest vertex index.
                const uint32_t vertices =
                    groupVertices(b, g, uint64_t{gpm_ReadU32(g.bytes + kGroupVertexSpan)} + 1, kSkinnedStride);
                const ModelPassRecord* r = passRecord(g.material, pass);
                if (bones < 0 || vertices == 0 || (mode == 1 && r == nullptr)) continue;
                if (mode == 3) {
                    for (int32_t j = 0; j < bones; ++j) setWorld(d, static_cast<uint32_t>(j), out[g.bytes[kGroupBones + j]]);
                    d->SetStreamSource(0, b.vertexBuffer, kSkinnedStride);
                    model_SetGroupIndices(&b, &g);
                    d->SetVertexShader(record->vertexFormat);
                } else if (mode == 2) {
                    // A failed lock leaves nothing bound to draw from.
                    if (model_SkinSoftware(&g, out, b.vertexBuffer, b.indexBuffer, &b) != 0) continue;
                } else {
                    const uint32_t shader = setShaderGroup(d, *r, g, bones, out);
                    d->SetStreamSource(0, b.vertexBuffer, kSkinnedStride);
                    model_SetGroupIndices(&b, &g);
                    d->SetVertexShader(shader);
                    d->SetPixelShaderConstant(5, gsys_Scene.constants + (pass == 0 ? kSceneAmbient : 40), 1);
                }
                if (r != nullptr)
                    for (uint32_t s = 0; s < 4; ++s) model_SetStageTexture(s, r->stageTextures[s]);
                if (mode == 1 && (r->flags & kPassPerLight) != 0) {
                    for (int32_t l = 0; l < lt.listLength; ++l) {
                        float params[3][4];
                        if (light_MatchesContext(lt.list[l]) == 0 ||
                            light_BuildParams(lt.list[l], params[0], params[1], params[2]) != 0)
                            continue;
                        d->SetVertexShaderConstant(kLightRegisters, params, 3);
                        drawGroup(b, g, vertices);
                    }
                } else {
                    drawGroup(b, g, vertices);
                }
            }
        }
    }
    endSkinnedDraw();
}

void model_DrawBlended(const ModelRModel* rm, const RenderMatrix* inputs, const RenderMatrix* extra, int32_t) {
    if (rm == nullptr || rm->binding == nullptr) return;
    const CapsSummary& caps = gsys_Scene.caps;
    bool shader = caps.hwVertexShaders != 0;
    for (int32_t i = 0; i < rm->segmentCount && !shader; ++i) shader = rm->segments[i].bytes[kSegShaderPath] != 0;
    const int32_t kind = model_RecordOf(rm)->kind;
    if (kind == 2) {
        model_DrawBlendedS(rm, inputs, extra);
    } else if (kind == 3) {
        const int32_t mode = shader ? 1 : caps.paletteSkinning != 0 ? 3 : caps.hwTnL != 0 ? 2 : 3;
        model_DrawBlendedP(rm, inputs, extra, mode);
    }
}

void model_DrawSkinned(const ModelRModel* rm, RenderMatrix* inputs) {
    if (model_Switches.skinned == 0 || rm == nullptr || rm->skin == nullptr) return;
    model_TakeDrawTime();
    if (model_Mirror.reflecting != 0) {
        model_DrawBlended(rm, inputs, &model_Mirror.reflection, 0);
    } else if (model_Words.projectorCount == 0) {
        model_DrawBlended(rm, inputs, nullptr, 0);
    } else {
        model_DrawSkinnedProjected(rm, inputs);
        return;
    }
    gsys_ResetMaterial();
}
