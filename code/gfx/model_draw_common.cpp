// What every model draw path shares: the two switches, the draw time stamp,
// the indexed draw of a run of indices with the frame's counters, and the
// small steps the rigid and skinned draws both take.
#include <cstddef>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/gsys.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gfx/model_material.h"
#include "runtime/sys_clock.h"

// Carries the steps the rigid and skinned draws have in common. A group's draw passes from
// model_DrawGroup, which unpacks its bytes, through model_DrawIndexed to
// model_DrawIndexedVertices, which calls the device and raises the frame's counters. That chain
// sets no state, so the caller puts stream, vertex shader and indices on the device first.
ModelDrawSwitches model_Switches{1, 1};

int32_t model_ToggleSegmentedDraw() { return model_Switches.segmented ^= 1; }
int32_t model_ToggleSkinnedDraw() { return model_Switches.skinned ^= 1; }
// Also clears the mirror state, so a reflection left on does not carry over into later draws.
void model_ResetDraws() {
    model_Switches = ModelDrawSwitches{1, 1};
    model_Mirror = ModelMirrorState{};
}

void model_TakeDrawTime() { model_Words.drawTime = sys_GetTickCount(); }

uint32_t model_SunFactor() {
    uint32_t v = 0;
    for (float c : gsys_Lights.sunColor) {
        // Each channel is clamped before the cast and shifted in from the right, so the first ends
        // up highest: 1.0, 0.5, 0.0 gives 255, 127, 0, or 0xFF7F00.
        const float s = c * 255.0f;
        v = v << 8 | (s <= 0.0f ? 0u : s >= 255.0f ? 255u : static_cast<uint32_t>(s));
    }
    return v;
}

void model_DrawIndexedVertices(const ModelBinding* binding, uint32_t firstIndex, uint32_t count, uint32_t strip,
                               uint32_t vertices) {
    // A strip of fewer than three indices would ask for a negative count.
    const uint32_t primitives = strip == 0 ? count / 3 : count < 3 ? 0 : count - 2;
    // Seven indices make 2 list triangles or 5 strip triangles; two make none, and leaving here
    // keeps such a run out of the counters.
    if (primitives == 0) return;
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr)
        d->DrawIndexedPrimitive(strip == 0 ? gfx8::PT_TRIANGLELIST : gfx8::PT_TRIANGLESTRIP, 0, vertices,
                                firstIndex + static_cast<uint32_t>(binding->baseIndex), primitives);
    DrawStats& s = gsys_Scene.stats;
    s.triangles += primitives;
    s.vertices += vertices;
    (strip == 0 ? s.listCalls : s.stripCalls) += 1;
}

void model_DrawIndexed(const ModelBinding* binding, uint32_t firstIndex, uint32_t count, uint32_t strip,
                       uint32_t span) {
    // The span is the highest index, not a count: indices 0 to 3 have span 3 and need 4 vertices.
    model_DrawIndexedVertices(binding, firstIndex, count, strip, span + 1);
}

void model_DrawGroup(const ModelBinding* binding, const ModelGroup* group) {
    const uint8_t* g = group->bytes;
    model_DrawIndexed(binding, gpm_ReadU32(g + kGroupFirstIndex), gpm_ReadU16(g + kGroupIndexCount),
                      gpm_ReadU32(g + kGroupStrip), gpm_ReadU32(g + kGroupVertexSpan));
}

// The group's indices count from its own first vertex, so its place in the shared buffer is added
// as the base: first vertex 100 in a binding based at 2000 gives 2100.
void model_SetGroupIndices(const ModelBinding* binding, const ModelGroup* group) {
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr)
        d->SetIndices(binding->indexBuffer,
                      gpm_ReadU32(group->bytes + kGroupFirstVertex) + static_cast<uint32_t>(binding->baseVertex));
}

// With row vectors the product applies a first, then b.
RenderMatrix model_Product4(const RenderMatrix& a, const RenderMatrix& b) {
    RenderMatrix p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return p;
}

gfx8::Matrix model_ToDevice(const RenderMatrix& m) {
    gfx8::Matrix d;
    static_assert(sizeof d == sizeof m);
    std::memcpy(&d, &m, sizeof d);
    return d;
}

const ModelRecord* model_RecordOf(const ModelRModel* rm) {
    // Works only while rm->binding points at element 0 of the record's bindings array; the caller
    // must rule out null first, as model_DrawSegments does.
    return reinterpret_cast<const ModelRecord*>(reinterpret_cast<const uint8_t*>(rm->binding) -
                                                offsetof(ModelRecord, bindings));
}

void model_SetStageTexture(uint32_t stage, uint8_t code) {
    switch (code) {
        case kStageNormalisingCube:
            GTexture::Select(reinterpret_cast<GObject*>(gsys_Objects.normalCube), static_cast<int32_t>(stage));
            break;
        case kStageFaceColour:
            // Without the target the stage keeps whatever it had.
            if (gsys_Scene.faceColor != nullptr)
                GTarget::SetOnStage(reinterpret_cast<GTarget*>(gsys_Scene.faceColor), stage);
            break;
        case kStageFaceNormalMap:
            if (gsys_Scene.faceNormal != nullptr)
                GTarget::SetOnStage(reinterpret_cast<GTarget*>(gsys_Scene.faceNormal), stage);
            break;
        case kStageSpecularRamp:
            GTexture::Select(reinterpret_cast<GObject*>(gsys_Objects.phong), static_cast<int32_t>(stage));
            break;
        default:
            break;
    }
}
