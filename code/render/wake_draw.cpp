// Drawing the wakes on the water, and the general draws through the shared
// buffer.
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "render/render.h"
#include "render/render_buffers.h"
#include "world/obj_motion.h"

namespace {

constexpr uint32_t kWakeStageSetup = 8;  // two coordinates through the stage matrix

// Copies raw bytes without transposing, so RenderMatrix must keep the same element layout as the
// device's matrix and be no smaller.
gfx8::Matrix wake_DeviceMatrix(const RenderMatrix& m) {
    gfx8::Matrix out;
    std::memcpy(&out, &m, sizeof out);
    return out;
}

// Grey 0.4 from the ambient light, the wake's intensity as alpha.
void wake_SetLighting(gfx8::Device* d, float intensity) {
    d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_AMBIENT, 0xFFFFFF);
    d->SetRenderState(gfx8::RS_LIGHTING, 1);
    gfx8::Material m{};
    // A black diffuse colour keeps diffuse light from tinting the wake. Fixed-function lighting
    // takes a vertex's alpha from the diffuse source, which is why the intensity goes here and the
    // ambient alpha can stay 0.
    m.Diffuse = {0.0f, 0.0f, 0.0f, intensity};
    m.Ambient = {0.4f, 0.4f, 0.4f, 0.0f};
    d->SetMaterial(&m);
}

void wake_DrawOne(gfx8::Device* d, const WakeRecord& r, const gfx8::Matrix& scroll) {
    const WakeObjects& o = wake_Objects;
    wake_SetLighting(d, r.intensity);
    // The height is read at draw time, not stored in the record, so a change of env_WaterLevel
    // moves the live wakes with it.
    const FixVec at{r.x, r.y, env_WaterLevel};
    RenderVec p;
    math_FixVecToRender(&p, &at);
    RenderMatrix world;
    math_MatTranslate(&world, p.x, p.y, p.z);
    const gfx8::Matrix w = wake_DeviceMatrix(world);
    d->SetTransform(gfx8::TS_WORLDMATRIX(0), &w);
    GMaterial::Apply(o.material, GMAT_NOZWRITE);
    Ghw::SetStageOp(0, kWakeStageSetup, &scroll);
    d->SetStreamSource(0, o.discVertices, sizeof(WakeVertex));
    d->SetIndices(o.discIndices, 0);
    d->SetVertexShader(kWakeDiscFvf);
    d->DrawIndexedPrimitive(gfx8::PT_TRIANGLELIST, 0, kWakeDiscVertices, 0, kWakeDiscTriangles);
    GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0);
}

}  // namespace

void wake_ScrollMatrix(uint32_t step, RenderMatrix* out) {
    math_MatIdentity(out);
    // Two coordinates enter as (u, v, 1, 0): the third row moves them.
    out->m[2][0] = static_cast<float>(step & 511) / 512.0f;
    // The cast comes before the minus sign, since negating the unsigned value would wrap to a huge
    // number.
    out->m[2][1] = -static_cast<float>(step & 1023) * 0.01171875f;
}

void wake_DrawAll() {
    const WakeObjects& o = wake_Objects;
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr || !GMaterial::IsLive(o.material) || o.discVertices == nullptr || o.discIndices == nullptr)
        return;
    // One matrix serves the whole loop, so the discs all scroll in step whatever their age.
    RenderMatrix m;
    wake_ScrollMatrix(world_StepCounter, &m);
    const gfx8::Matrix scroll = wake_DeviceMatrix(m);
    for (const WakeRecord& r : wake_Records)
        if (r.active != 0) wake_DrawOne(d, r, scroll);
}

// Leftover vertices are dropped: 7 in a triangle list make 2 triangles. A strip or fan of 1 vertex
// gives -1, so callers must test for 0 or less, not just for 0.
int32_t wake_PrimitiveCount(int32_t type, int32_t count) {
    if (count < 1) return 0;
    switch (type) {
        case kWakePrimTriangleList:
            return count / 3;
        case kWakePrimTriangleStrip:
        case kWakePrimTriangleFan:
            return count - 2;
        case kWakePrimLineList:
            return count / 2;
        case kWakePrimLineStrip:
            return count - 1;
        default:
            return 0;
    }
}

void wake_DrawPrimitive(int32_t type, const WakeVertex* vertices, int32_t count) {
    const int32_t primitives = wake_PrimitiveCount(type, count);
    gfx8::Device* d = Ghw::GetDevice();
    DynamicVB& vb = render_SharedVB;
    if (primitives <= 0 || vertices == nullptr || d == nullptr || vb.buffer == nullptr) return;
    d->SetVertexShader(kSharedVertexFvf);
    d->SetStreamSource(0, vb.buffer, kSharedVertexStride);
    uint32_t first = 0;
    void* room = nullptr;
    // The lock picks the place in the shared buffer and reports it in first, which the draw below
    // must start from.
    if (vb.Lock(static_cast<uint32_t>(count), &first, &room) != kGhwOk) return;
    // The copy relies on sizeof(WakeVertex) being equal to kSharedVertexStride, the 36 bytes the
    // stream was set up with.
    std::memcpy(room, vertices, static_cast<size_t>(count) * sizeof(WakeVertex));
    vb.Unlock();
    // The kWakePrim values are Direct3D's own primitive type numbers, so the type needs only a
    // cast.
    d->DrawPrimitive(static_cast<uint32_t>(type), first, static_cast<uint32_t>(primitives));
}

// The count comes first here, the reverse of wake_DrawPrimitive's order.
void wake_DrawFan(int32_t count, const WakeVertex* vertices) {
    wake_DrawPrimitive(kWakePrimTriangleFan, vertices, count);
}
