// The glows: three nested camera-facing quads with the radial texture for
// every lit light within 100 units in front of the eye, faded where they
// come close to the camera, drawn in batches of 32 quads.
#include <cmath>

#include "gfx/anim.h"
#include "gfx/gfx_game.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/light_local.h"
#include "gfx/vertex_formats.h"
#include "gfx/view.h"
#include "runtime/math_render.h"

namespace {

// Turns each lit light into three shrinking quads stacked towards the camera and hands them to a
// draw callback in batches. light_DrawCoronas sets the render state and then calls
// light_BuildCoronas, which picks the slots and lets glow_Light cull, colour and place the quads.
// One GlowBatch is carried across all lights, so a batch can mix lights and the remainder is drawn
// at the end. Culling works in 16.16 fixed point, the quads in float world space.
constexpr int32_t kGlowReach = 0x640000;    // 100 world units
constexpr int32_t kGlowJitter = 0x200;      // 1/128 of a unit
constexpr int64_t kGlowCoarse = 0x800000;   // above: the square root of D itself
constexpr uint32_t kGlowFlags = 0x500000;

struct GlowBatch {
    WakeVertex v[kLightGlowBatch];
    int32_t count;
};

// 16.16 distance from the 16.16 square D, coarse for long distances.
int32_t glow_Distance(int64_t d) {
    // The root of a 16.16 number has 8 fraction bits, so the shift by 8 restores 16.16. The other
    // branch scales D up first and keeps 12 bits: 10 units give D = 6553600, a root of 40960 after
    // scaling, and 655360 after the shift by 4.
    if (d > kGlowCoarse) return static_cast<int32_t>(std::llround(std::sqrt(static_cast<double>(d)))) << 8;
    return static_cast<int32_t>(std::llround(std::sqrt(static_cast<double>(d << 8)))) << 4;
}

RenderVec glow_Add(const RenderVec& a, const RenderVec& b, float k) {
    return RenderVec{a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}

void glow_Put(GlowBatch& b, const RenderVec& at, uint32_t colour, float u, float v) {
    b.v[b.count++] = WakeVertex{at.x, at.y, at.z, colour, 0, u, v, 0.5f, 0.5f};
}

// Two triangles sharing the edge from right top to left bottom, six vertices in all. The flush in
// glow_Light tests for equality, so kLightGlowBatch has to be a multiple of six.
void glow_Quad(GlowBatch& b, const RenderVec& c, const RenderVec& r, const RenderVec& u, uint32_t colour) {
    const RenderVec lt = glow_Add(glow_Add(c, r, -1.0f), u, 1.0f), rt = glow_Add(glow_Add(c, r, 1.0f), u, 1.0f);
    const RenderVec lb = glow_Add(glow_Add(c, r, -1.0f), u, -1.0f), rb = glow_Add(glow_Add(c, r, 1.0f), u, -1.0f);
    glow_Put(b, lt, colour, 0, 0);
    glow_Put(b, rt, colour, 1, 0);
    glow_Put(b, lb, colour, 0, 1);
    glow_Put(b, rt, colour, 1, 0);
    glow_Put(b, rb, colour, 1, 1);
    glow_Put(b, lb, colour, 0, 1);
}

// The glow centre of this frame: half a radius lower when flagged, then
// moved by a four-frame jitter.
FixVec glow_Centre(const LightSlot& l, uint32_t frame) {
    // Works on a copy, so neither the lowering nor the jitter builds up in the slot.
    FixVec q = l.position;
    if ((l.flags & LIGHT_LOWGLOW) != 0) q.z = static_cast<int32_t>(static_cast<uint32_t>(q.z) - (l.radius >> 1));
    switch (frame & 3) {
        case 0: q.x += kGlowJitter; break;
        case 1: q.x -= kGlowJitter; break;
        case 2: q.y += kGlowJitter; break;
        default: q.y -= kGlowJitter; break;
    }
    return q;
}

bool glow_InFront(const RenderView& v, const FixVec& q) {
    const int64_t dot = static_cast<int64_t>(v.forward[0]) * q.x + static_cast<int64_t>(v.forward[1]) * q.y +
                        static_cast<int64_t>(v.forward[2]) * q.z;
    // Adding 0x200000, half of 1 << 22, makes the shift round to nearest instead of down.
    return ((dot + 0x200000) >> 22) + v.planeOffset > v.nearLimit;
}

void glow_Light(GlowBatch& b, const RenderView& view, const LightSlot& l, LightGlowDraw draw) {
    const FixVec q = glow_Centre(l, light_Table.frame);
    const FixVec& eye = view.eye;
    const int64_t dx = static_cast<int64_t>(q.x) - eye.x, dy = static_cast<int64_t>(q.y) - eye.y,
                  dz = static_cast<int64_t>(q.z) - eye.z;
    const int32_t distance = glow_Distance((dx * dx + dy * dy + dz * dz) >> 16);
    if (distance == 0 || distance > kGlowReach || !glow_InFront(view, q)) return;
    const float size = static_cast<float>(l.radius) / 65536.0f;
    float c[3];
    light_ScaledColour(&l, c);
    for (float& channel : c) channel *= 0.0625f;
    const RenderMatrix& C = gsys_Camera.camera;
    const RenderMatrix& V = gsys_Camera.view;
    RenderVec Q;
    math_FixVecToRender(&Q, &q);
    // R and U are half extents, so the largest quad is one radius wide, not two.
    const float half = size * 0.5f;
    RenderVec R{C.m[0][0] * half, C.m[0][1] * half, C.m[0][2] * half};
    RenderVec U{C.m[1][0] * half, C.m[1][1] * half, C.m[1][2] * half};
    RenderVec T{C.m[3][0] - Q.x, C.m[3][1] - Q.y, C.m[3][2] - Q.z};
    const float length = std::sqrt(T.x * T.x + T.y * T.y + T.z * T.z);
    // Each layer moves a tenth of the radius nearer the camera. A zero length gives no step
    // instead of a division by zero.
    const float t = length > 0.0f ? size * 0.1f / length : 0.0f;
    T = RenderVec{T.x * t, T.y * t, T.z * t};
    for (int32_t k = 0; k < 3; ++k) {
        const RenderVec centre = glow_Add(Q, T, static_cast<float>(k + 1));
        const float depth = centre.x * V.m[0][2] + centre.y * V.m[1][2] + centre.z * V.m[2][2] + V.m[3][2];
        // Fades by view depth, measured against half the radius. For a radius of 4, a layer 1 unit
        // deep gets 0.5, one 2 or more deep is full, and one at or behind the camera plane is
        // black.
        float f = depth / half;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        glow_Quad(b, centre, R, U, anim_PackColor(f * c[0], f * c[1], f * c[2]));
        // The layers are 1, 0.66 and about 0.44 times the full size.
        R = RenderVec{R.x * 0.66f, R.y * 0.66f, R.z * 0.66f};
        U = RenderVec{U.x * 0.66f, U.y * 0.66f, U.z * 0.66f};
        if (b.count == kLightGlowBatch) {
            draw(b.v, b.count);
            b.count = 0;
        }
    }
}

}  // namespace

void light_BuildCoronas(const RenderView* view, int32_t testVisibility, LightGlowDraw draw) {
    const LightTable& t = light_Table;
    if (t.disabled != 0 || view == nullptr || draw == nullptr) return;
    // The vertices live on this stack frame, so draw must be done with them before
    // light_BuildCoronas returns.
    GlowBatch b;
    b.count = 0;
    for (uint32_t i = 0; i < t.count; ++i) {
        const LightSlot& l = t.slots[i];
        if ((l.flags & (LIGHT_INUSE | LIGHT_OFF)) != LIGHT_INUSE) continue;
        // Only a light with an owner can be hidden this way; a free-standing one skips the test.
        if (testVisibility != 0 && l.owner != nullptr && !gfx_OwnerPartVisible(l.owner, l.ownerPart)) continue;
        glow_Light(b, *view, l, draw);
    }
    if (b.count > 0) draw(b.v, b.count);
}

void light_DrawCoronas(const RenderView* view, int32_t testVisibility, LightGlowDraw draw) {
    if (light_Table.disabled != 0 || view == nullptr || draw == nullptr) return;
    RenderMatrix identity;
    math_MatIdentity(&identity);
    // The quads are already in world space, so a leftover world matrix would move them.
    gsys_SetWorldMatrix(&identity);
    gfx8::Device* d = Ghw::GetDevice();
    if (d != nullptr) d->SetRenderState(gfx8::RS_LIGHTING, 0);
    Ghw::SetStateFlags(2);
    GMaterial::Apply(light_Objects.glow, kGlowFlags);
    light_BuildCoronas(view, testVisibility, draw);
    if (d != nullptr) d->SetRenderState(gfx8::RS_LIGHTING, 1);
}
