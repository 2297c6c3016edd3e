// What every model draw path shares: the two switches, the draw time stamp
// and the indexed draw of a run of indices with the frame's counters.
#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "runtime/sys_clock.h"

ModelDrawSwitches model_Switches{1, 1};

int32_t model_ToggleSegmentedDraw() { return model_Switches.segmented ^= 1; }
int32_t model_ToggleSkinnedDraw() { return model_Switches.skinned ^= 1; }
void model_ResetDraws() {
    model_Switches = ModelDrawSwitches{1, 1};
    model_Mirror = ModelMirrorState{};
}

void model_TakeDrawTime() { model_Words.drawTime = sys_GetTickCount(); }

uint32_t model_SunFactor() {
    uint32_t v = 0;
    for (float c : gsys_Lights.sunColor) {
        const float s = c * 255.0f;
        v = v << 8 | (s <= 0.0f ? 0u : s >= 255.0f ? 255u : static_cast<uint32_t>(s));
    }
    return v;
}

void model_DrawIndexed(const ModelBinding* binding, uint32_t firstIndex, uint32_t count, uint32_t strip,
                       uint32_t span) {
    // A strip of fewer than three indices would ask for a negative count.
    const uint32_t primitives = strip == 0 ? count / 3 : count < 3 ? 0 : count - 2;
    if (primitives == 0) return;
    const uint32_t vertices = span + 1;
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr)
        d->DrawIndexedPrimitive(strip == 0 ? gfx8::PT_TRIANGLELIST : gfx8::PT_TRIANGLESTRIP, 0, vertices,
                                firstIndex + static_cast<uint32_t>(binding->baseIndex), primitives);
    DrawStats& s = gsys_Scene.stats;
    s.triangles += primitives;
    s.vertices += vertices;
    (strip == 0 ? s.listCalls : s.stripCalls) += 1;
}

void model_DrawGroup(const ModelBinding* binding, const ModelGroup* group) {
    const uint8_t* g = group->bytes;
    model_DrawIndexed(binding, gpm_ReadU32(g + kGroupFirstIndex), gpm_ReadU16(g + kGroupIndexCount),
                      gpm_ReadU32(g + kGroupStrip), gpm_ReadU32(g + kGroupVertexSpan));
}
