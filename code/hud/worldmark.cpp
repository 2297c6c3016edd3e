// World-space markers. Sums of world words are formed in 64 bits and the
// projected ends saturate to 32 bits, so a point far aside just past depth
// 0.5 still draws along its true line, clipped by the canvas.
#include "hud/worldmark.h"

#include "hud/canvas.h"

namespace {

constexpr int32_t kNearDepth = 0x8000;  // 0.5 units
constexpr double kUnit = 65536.0;

struct ViewPoint {
    double depth, lateral, height;
};

ViewPoint toUnits(const FixVec& v) { return {v.x / kUnit, v.y / kUnit, v.z / kUnit}; }

// Needs a depth above zero, which the caller's clip at 0.5 ensures. Lateral grows to the left and
// height upward while pixels count right and down, hence both subtractions: with centre 320 and
// focal 256, a point 1 to the left at depth 2 lands at x = 320 - 256 * 1 / 2 = 192.
void project(const ViewPoint& p, int32_t* x, int32_t* y) {
    const HudProjection& h = hud_Projection;
    const double f = h.focal / kUnit;
    *x = math_TruncToInt(h.centreX / kUnit - f * p.lateral / p.depth);
    *y = math_TruncToInt(h.centreY / kUnit - f * p.height / p.depth);
}

int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// (a + k b) / (k + 1) per word, truncating toward zero: a point between the
// two, so it fits 32 bits.
FixVec between(const FixVec& a, const FixVec& b, int64_t k) {
    // With k = 12 the point lies 12/13 of the way from a to b: words 0 and 1300 give 1200.
    return {static_cast<int32_t>((a.x + k * b.x) / (k + 1)), static_cast<int32_t>((a.y + k * b.y) / (k + 1)),
            static_cast<int32_t>((a.z + k * b.z) / (k + 1))};
}

}  // namespace

int32_t hud_DrawWorldLine(const FixVec* a, const FixVec* b, uint32_t colour, int32_t blend) {
    if (blend < 0 || blend > 255) return 0;
    FixVec va, vb;
    math_FixTransformPoint(&hud_Projection.view, a, &va);
    math_FixTransformPoint(&hud_Projection.view, b, &vb);
    if (va.x <= kNearDepth && vb.x <= kNearDepth) return 0;
    ViewPoint p = toUnits(va), q = toUnits(vb);
    const double nearDepth = kNearDepth / kUnit;
    if ((va.x > kNearDepth) != (vb.x > kNearDepth)) {
        const ViewPoint& front = va.x > kNearDepth ? p : q;
        ViewPoint& back = va.x > kNearDepth ? q : p;
        // Only the front end is deeper than 0.5, so the divisor is above zero. Depths 4.5 and -3.5
        // give t = 4 / 8 = 0.5 and a new depth of 0.5.
        const double t = (front.depth - nearDepth) / (front.depth - back.depth);
        back = {(1 - t) * front.depth + t * back.depth, (1 - t) * front.lateral + t * back.lateral,
                (1 - t) * front.height + t * back.height};
    }
    int32_t x0, y0, x1, y1;
    project(p, &x0, &y0);
    project(q, &x1, &y1);
    if (blend == 0)
        canvas_DrawLine(&canvas_Main, x0, y0, x1, y1, colour);
    else
        canvas_DrawLineAlpha(&canvas_Main, x0, y0, x1, y1, colour, static_cast<uint32_t>(blend));
    return 1;
}

int32_t hud_DrawWorldArrow(const FixVec* a, const FixVec* b, uint32_t colour, int32_t blend) {
    if (!hud_DrawWorldLine(a, b, colour, blend)) return 0;
    const FixVec up = {0, 0, kFixOne};
    const FixVec d = {wrap32(int64_t{b->x} - a->x), wrap32(int64_t{b->y} - a->y), wrap32(int64_t{b->z} - a->z)};
    FixVec n;
    math_FixCross(&n, &d, &up);
    const auto lengthOf = [](const FixVec& v) {
        const auto mag = [](int32_t w) { return w < 0 ? wrap32(-int64_t{w}) : w; };
        // The length in quarter units, so that n / length below is about 0.25 units long whatever
        // the arrow's length: a distance of 131072 gives 8, and 131072 / 8 = 16384.
        return math_FastDistance(mag(v.x), mag(v.y), mag(v.z)) / 16384;
    };
    int32_t length = lengthOf(n);
    // A vertical arrow, or one with hardly any horizontal extent, gives length 0; a fixed
    // horizontal diagonal then stands in, which keeps the divisions below off zero.
    if (length == 0) {
        n = {kFixOne, kFixOne, 0};
        length = lengthOf(n);
    }
    const FixVec side = {n.x / length, n.y / length, 0};
    const FixVec apex = between(*a, *b, 12);
    const FixVec base = between(*a, *b, 5);
    const FixVec left = {wrap32(int64_t{base.x} + side.x), wrap32(int64_t{base.y} + side.y), base.z};
    const FixVec right = {wrap32(int64_t{base.x} - side.x), wrap32(int64_t{base.y} - side.y), base.z};
    hud_DrawWorldLine(&apex, &left, colour, blend);
    hud_DrawWorldLine(&apex, &right, colour, blend);
    hud_DrawWorldLine(&left, &right, colour, blend);
    return 1;
}

int32_t hud_DrawWorldCircle(const FixVec* centre, int32_t radius, uint32_t colour, int32_t blend) {
    FixVec ring[8];
    for (uint32_t k = 0; k < 8; ++k) {
        int32_t s, c;
        // Eight steps of 2^29 make the full turn of 2^32, so k = 2 is a quarter turn.
        math_SinCosFast(k * 0x20000000u, &s, &c);
        ring[k] = {wrap32(centre->x + ((int64_t{radius} * c) >> 22)), wrap32(centre->y - ((int64_t{radius} * s) >> 22)),
                   centre->z};
    }
    int32_t drawn = 0;
    // The mask joins corner 7 back to corner 0. Each chord is clipped by itself, so a ring partly
    // behind the view still draws its other chords.
    for (int k = 0; k < 8; ++k) drawn += hud_DrawWorldLine(&ring[k], &ring[(k + 1) & 7], colour, blend);
    return drawn;
}
