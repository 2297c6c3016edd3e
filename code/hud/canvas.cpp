// The canvas. Points derived from the caller's words (scaled, offset by a
// size or a radius) are carried in 64 bits and products of their
// differences in 128, so a far-off point clips along its own line; once
// clipped, a point lies inside the clip rectangle and fits 32 bits again.
#include "hud/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "gfx/font.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "runtime/math_fixed.h"

namespace {

// Draws clipped lines, shapes made of lines, and text. Coordinates are widened to 64 bits, for
// some calls scaled from a 1024 x 768 virtual screen, and passed to line or pairLine, which both
// run clip first. line then draws through Ghw::DrawLine, while pairLine fills a static vertex pair
// and draws it with a material. Shapes are clipped one segment at a time against the rectangle
// held in the Canvas; text goes straight to the font functions and does not consult that
// rectangle.
struct Seg {
    int64_t x0, y0, x1, y1;
};

constexpr uint32_t kPrimLineList = 2;
constexpr uint32_t kPrimLineStrip = 3;
constexpr int32_t kOpaqueMaterial = 1;   // NATIVE2X | COLOR_ITERATED
constexpr int32_t kBlendedMaterial = 2;  // AFUNC_BLEND | ASRC_ITERATED | COLOR_ITERATED
constexpr uint32_t kNoDepth = GMAT_NOZWRITE | GMAT_NOZTEST;
constexpr int64_t kMaxOutlineSegments = 137254;  // radius 32,767's count

// One bit for each side, so sideBits and rowBits can be ORed into one code and two codes ANDed to
// find a shared side.
constexpr uint32_t kLeft = 8, kRight = 4, kAbove = 2, kBelow = 1;

// Run lifetime: the vertex pairs of the three line forms that draw their own
// vertices, rewritten on every call.
TLVertex s_alphaPair[2] = {{0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0}, {0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0}};
TLVertex s_scaledPair[2] = {{0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0}, {0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0}};
TLVertex s_scaledAlphaPair[2] = {{0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0}, {0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0, 0}};

int32_t saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The 384 is half of 768 but only three eighths of 1024, so columns round up later than rows. At
// 800 x 600, 2 scales to 1.5625 on both axes, giving column 1 but row 2. Changing it shifts
// everything placed in virtual coordinates.
int64_t scaleX(const Canvas* c, int64_t x) { return (c->width * x + 384) / 1024; }
int64_t scaleY(const Canvas* c, int64_t y) { return (c->height * y + 384) / 768; }

// When exactly one end point has the outcode bit, that end moves along the
// segment onto the edge of axis a (b is the other axis), toward the end as
// it stands now.
void moveOut(uint32_t code0, uint32_t code1, uint32_t bit, int64_t edge, int64_t* a0, int64_t* b0, int64_t* a1,
             int64_t* b1) {
    if (!((code0 ^ code1) & bit)) return;
    // Only the local pointers are swapped, so the caller's segment keeps its direction.
    if (code1 & bit) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    // The moving end lies strictly past the edge and the other does not, so the divisor is never
    // zero. b0 is updated before a0 because the division needs the old a0. From (-10, 0) to (30,
    // 20) with the edge at x = 0: 10 x 20 / 40 = 5, giving (0, 5).
    const __int128 p = static_cast<__int128>(edge - *a0) * (*b1 - *b0);
    *b0 += static_cast<int64_t>(p / (*a1 - *a0));
    *a0 = edge;
}

uint32_t sideBits(const Canvas* c, int64_t x) { return (x < c->clipX0 ? kLeft : 0) | (x > c->clipX1 ? kRight : 0); }
uint32_t rowBits(const Canvas* c, int64_t y) { return (y < c->clipY0 ? kAbove : 0) | (y > c->clipY1 ? kBelow : 0); }

// Two passes against the inclusive rectangle: x first, with the outcodes
// of the end points as given, then y. False when nothing is left to draw.
bool clip(const Canvas* c, Seg* s) {
    // An inverted rectangle is empty. Refusing it here also means that no point can be both left
    // and right, or both above and below, which moveOut relies on.
    if (c->clipX1 < c->clipX0 || c->clipY1 < c->clipY0) return false;
    const uint32_t a = sideBits(c, s->x0) | rowBits(c, s->y0);
    const uint32_t b = sideBits(c, s->x1) | rowBits(c, s->y1);
    if (a & b) return false;
    moveOut(a, b, kLeft, c->clipX0, &s->x0, &s->y0, &s->x1, &s->y1);
    moveOut(a, b, kRight, c->clipX1, &s->x0, &s->y0, &s->x1, &s->y1);
    // The x pass may have changed y, so the row codes are taken afresh. With a rectangle of 0..100
    // on both axes, (-60, 20) to (40, -80) passes the first test, becomes (0, -40) to (40, -80),
    // and is rejected below as wholly above.
    const uint32_t va = rowBits(c, s->y0), vb = rowBits(c, s->y1);
    if (va & vb) return false;
    moveOut(va, vb, kAbove, c->clipY0, &s->y0, &s->x0, &s->y1, &s->x1);
    moveOut(va, vb, kBelow, c->clipY1, &s->y0, &s->x0, &s->y1, &s->x1);
    // A segment that is, or has shrunk to, a single point counts as nothing, so shapes of size 0
    // draw no dot.
    return s->x0 != s->x1 || s->y0 != s->y1;
}

void line(const Canvas* c, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    Seg s{x0, y0, x1, y1};
    if (!clip(c, &s)) return;
    Ghw::SetDrawColor(colour);
    Ghw::DrawLine(static_cast<int32_t>(s.x0), static_cast<int32_t>(s.y0), static_cast<int32_t>(s.x1),
                  static_cast<int32_t>(s.y1));
}

// The segment is a copy, so clipping leaves the caller's values alone. Only x, y and diffuse are
// rewritten; the other vertex fields keep their static initial values. Two vertices make one line,
// whether the type is list or strip.
void pairLine(const Canvas* c, TLVertex* pair, Seg s, uint32_t diffuse, int32_t material, uint32_t type) {
    if (!clip(c, &s)) return;
    pair[0].x = static_cast<float>(s.x0);
    pair[0].y = static_cast<float>(s.y0);
    pair[1].x = static_cast<float>(s.x1);
    pair[1].y = static_cast<float>(s.y1);
    pair[0].diffuse = pair[1].diffuse = diffuse;
    GMaterial::Apply(Ghw::GetDefaultMaterial(material), kNoDepth);
    Ghw::DrawPrimitive2D(type, pair, 2);
}

// The colour's own top byte is dropped, and only the low eight bits of alpha survive the shift:
// 0x180 acts as 0x80.
uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0xFFFFFFu) | (alpha << 24); }

Seg scaled(const Canvas* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {scaleX(c, x0), scaleY(c, y0), scaleX(c, x1), scaleY(c, y1)};
}

using FontDraw = int32_t (*)(const FontRecord*, int32_t, int32_t, const char*, uint32_t, uint8_t);

// alignment is the index into draws, so the order of the tables below defines it: 0 left, 1 right,
// 2 centre. Other values draw nothing.
void text(int32_t x, int32_t y, const char* s, const FontRecord* font, uint32_t colour, int32_t alignment,
          const FontDraw (&draws)[3]) {
    if (alignment < 0 || alignment > 2 || font == nullptr || s == nullptr) return;
    draws[alignment](font, x, y, s, colour, 1);
}

constexpr FontDraw kOpaqueDraws[3] = {font_DrawLeft, font_DrawRight, font_DrawCenter};
constexpr FontDraw kAlphaDraws[3] = {font_DrawLeftAlpha, font_DrawRightAlpha, font_DrawCenterAlpha};

// Lines parallel to the longer side from a to b inclusive; the ones wholly
// beside the clip rectangle would draw nothing and are passed over.
void fillLines(const Canvas* c, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t inset, uint32_t colour) {
    // Stepping across the shorter side needs fewer lines; equal sides give vertical ones. The
    // loops count upward, so the stepped axis needs its lower coordinate first. inset trims that
    // axis only: for 0..10 by 0..5 with inset 1, rows 1 to 4 are drawn, each from x 0 to 10.
    if (std::llabs(x0 - x1) <= std::llabs(y0 - y1)) {
        const int64_t from = std::max<int64_t>(x0 + inset, c->clipX0), to = std::min<int64_t>(x1 - inset, c->clipX1);
        for (int64_t x = from; x <= to; ++x) line(c, x, y0, x, y1, colour);
    } else {
        const int64_t from = std::max<int64_t>(y0 + inset, c->clipY0), to = std::min<int64_t>(y1 - inset, c->clipY1);
        for (int64_t y = from; y <= to; ++y) line(c, x0, y, x1, y, colour);
    }
}

void rect(const Canvas* c, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    line(c, x0, y0, x1, y0, colour);
    line(c, x1, y0, x1, y1, colour);
    line(c, x1, y1, x0, y1, colour);
    line(c, x0, y1, x0, y0, colour);
}

// Rows cy - radius .. cy + radius - 1 of half width about
// floor(sqrt(radius^2 - i^2) + 0.25); rows beside the clip rectangle are
// passed over.
void fillCircle(const Canvas* c, int64_t cx, int64_t cy, int64_t r, uint32_t colour) {
    const int64_t from = std::max<int64_t>(-r, c->clipY0 - cy), to = std::min<int64_t>(r - 1, c->clipY1 - cy);
    // Sixteen fraction bits in the square leave eight in its root.
    const int64_t r2 = (r * r) << 16;
    for (int64_t i = from; i <= to; ++i) {
        const double d = static_cast<double>(r2 - ((i * i) << 16));
        // Adding 64 of 256 rounds up from three quarters. With r = 5, row 3 leaves 16, whose
        // scaled root is 1024, and (1024 + 64) >> 8 = 4. Row -r gets half width 0, which clip
        // drops.
        const int64_t h = (std::llrint(std::sqrt(d)) + 64) >> 8;
        line(c, cx - h, cy + i, cx + h, cy + i, colour);
    }
}

// unit carries 22 fraction bits: 0x400000 >> 6 is 0x10000, which stands for 1, so radius 10 gives
// 10. Adding 0x8000 rounds halves upward: 2.5 becomes 3 and -2.5 becomes -2.
int64_t outlineOffset(int32_t unit, int64_t r) { return (((static_cast<int64_t>(unit >> 6) * (r << 16)) >> 16) + 0x8000) >> 16; }

void outlineCircle(const Canvas* c, int64_t cx, int64_t cy, int64_t r, uint32_t colour) {
    // The factor is about 4 pi / 3, so a segment spans roughly 1.5 pixels of the circumference;
    // radius 10 gives 41 segments.
    const float count = static_cast<float>(r) * 4.188793f;
    if (count < 0.0f) return;
    int64_t n = count >= static_cast<float>(kMaxOutlineSegments) ? kMaxOutlineSegments : static_cast<int64_t>(count);
    // Keeps the division below defined for radius 0.
    if (n == 0) n = 1;
    // n steps add up to about 2^32: for n = 41 the step is 104755297 and the sum is 119 short of
    // it, so the last point falls back on the first and closes the outline.
    const BinAngle step = (0x10000000u / static_cast<uint32_t>(n)) * 16u + 1u;
    int64_t px = 0, py = 0;
    for (int64_t k = 0; k <= n; ++k) {
        int32_t s, co;
        math_SinCosFast(static_cast<BinAngle>(static_cast<uint32_t>(k) * step), &s, &co);
        const int64_t x = cx + outlineOffset(s, r), y = cy + outlineOffset(co, r);
        // Point 0 only sets the starting position; n + 1 points make n segments.
        if (k > 0) line(c, x, y, px, py, colour);
        px = x;
        py = y;
    }
}

}  // namespace

void canvas_VirtualToScreen(const Canvas* canvas, int32_t* x, int32_t* y) {
    *x = saturate32(scaleX(canvas, *x));
    *y = saturate32(scaleY(canvas, *y));
}

// Divides without the bias used in scaling, so a round trip can lose a unit: at width 800, virtual
// 2 becomes 1 and comes back as 1. A canvas with a zero side leaves both coordinates unchanged.
void canvas_ScreenToVirtual(const Canvas* canvas, int32_t* x, int32_t* y) {
    if (canvas->width == 0 || canvas->height == 0) return;
    *x = saturate32(static_cast<int64_t>(*x) * 1024 / canvas->width);
    *y = saturate32(static_cast<int64_t>(*y) * 768 / canvas->height);
}

void canvas_ResetClip(Canvas* canvas) {
    // The rectangle is inclusive, hence the -1. A zero-sized canvas gets an upper bound of -1, and
    // clip then refuses everything.
    canvas_SetClip(canvas, 0, 0, saturate32(int64_t{canvas->width} - 1), saturate32(int64_t{canvas->height} - 1));
}

void canvas_SetClip(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    canvas->clipX0 = x0;
    canvas->clipY0 = y0;
    canvas->clipX1 = x1;
    canvas->clipY1 = y1;
}

// On 0 the caller's coordinates are left as they were; a segment reduced to a single point also
// returns 0.
int32_t canvas_ClipLine(const Canvas* canvas, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    Seg s{*x0, *y0, *x1, *y1};
    if (!clip(canvas, &s)) return 0;
    *x0 = static_cast<int32_t>(s.x0);
    *y0 = static_cast<int32_t>(s.y0);
    *x1 = static_cast<int32_t>(s.x1);
    *y1 = static_cast<int32_t>(s.y1);
    return 1;
}

void canvas_DrawLine(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    line(canvas, x0, y0, x1, y1, colour);
}

void canvas_DrawLineAlpha(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                          uint32_t alpha) {
    pairLine(canvas, s_alphaPair, Seg{x0, y0, x1, y1}, withAlpha(colour, alpha), kBlendedMaterial, kPrimLineList);
}

void canvas_DrawLineScaled(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           uint32_t colour) {
    pairLine(canvas, s_scaledPair, scaled(canvas, x0, y0, x1, y1), colour | 0xFF000000u, kOpaqueMaterial,
             kPrimLineStrip);
}

void canvas_DrawLineScaledAlpha(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                uint32_t colour, uint32_t alpha) {
    pairLine(canvas, s_scaledAlphaPair, scaled(canvas, x0, y0, x1, y1), withAlpha(colour, alpha),
             kBlendedMaterial, kPrimLineStrip);
}

// Only the position is scaled; the font functions are not told the canvas size.
void canvas_DrawText(const Canvas* canvas, int32_t x, int32_t y, const char* s, const FontRecord* font,
                     uint32_t colour, int32_t alignment) {
    canvas_VirtualToScreen(canvas, &x, &y);
    text(x, y, s, font, colour, alignment, kOpaqueDraws);
}

void canvas_DrawTextAlpha(const Canvas* canvas, int32_t x, int32_t y, const char* s, const FontRecord* font,
                          uint32_t colour, int32_t alignment) {
    canvas_VirtualToScreen(canvas, &x, &y);
    text(x, y, s, font, colour, alignment, kAlphaDraws);
}

void canvas_DrawTextUnscaled(const Canvas*, int32_t x, int32_t y, const char* s, const FontRecord* font,
                             uint32_t colour, int32_t alignment) {
    text(x, y, s, font, colour, alignment, kOpaqueDraws);
}

void canvas_DrawCircle(const Canvas* canvas, const CanvasCircle* c) {
    // Colour 0 means that this part is not drawn, so black needs some other bit set, such as
    // 0xFF000000. The fill goes first so that the outline stays on top.
    if (c->fillColour != 0) fillCircle(canvas, c->centreX, c->centreY, c->radius, c->fillColour);
    if (c->outlineColour != 0) outlineCircle(canvas, c->centreX, c->centreY, c->radius, c->outlineColour);
}

void canvas_DrawRect(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    rect(canvas, x0, y0, x1, y1, colour);
}

void canvas_FillRectByLines(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            uint32_t outlineColour, uint32_t fillColour) {
    // The inset leaves out the first and last fill lines, and the outline drawn afterwards covers
    // those and the ends of the others.
    fillLines(canvas, x0, y0, x1, y1, 1, fillColour);
    rect(canvas, x0, y0, x1, y1, outlineColour);
}

void canvas_FillRectByLinesIncl(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                uint32_t colour) {
    fillLines(canvas, x0, y0, x1, y1, 0, colour);
}

void canvas_DrawDiamond(const Canvas* canvas, int32_t xi, int32_t yi, int32_t si, uint32_t colour) {
    const int64_t x = xi, y = yi, s = si;
    line(canvas, x - s, y, x, y + s, colour);
    line(canvas, x, y + s, x + s, y, colour);
    line(canvas, x + s, y, x, y - s, colour);
    line(canvas, x, y - s, x - s, y, colour);
}

void canvas_DrawOctagon(const Canvas* canvas, int32_t xi, int32_t yi, int32_t si, uint32_t colour) {
    // 45/64 is about 0.703, close to the cosine of 45 degrees, which puts the diagonal corners
    // nearly on the circle of radius s: s = 10 gives 450 >> 6 = 7.
    const int64_t x = xi, y = yi, s = si, d = (s * 45) >> 6;
    line(canvas, x - s, y, x - d, y + d, colour);
    line(canvas, x - d, y + d, x, y + s, colour);
    line(canvas, x, y + s, x + d, y + d, colour);
    line(canvas, x + d, y + d, x + s, y, colour);
    line(canvas, x + s, y, x + d, y - d, colour);
    line(canvas, x + d, y - d, x, y - s, colour);
    line(canvas, x, y - s, x - d, y - d, colour);
    line(canvas, x - d, y - d, x - s, y, colour);
}

void canvas_DrawTriangle(const Canvas* canvas, int32_t xi, int32_t yi, int32_t si, uint32_t colour) {
    const int64_t x = xi, y = yi, s = si;
    // The tip is at (x + s, y), so the triangle points right for a positive size.
    line(canvas, x - s, y - s, x + s, y, colour);
    line(canvas, x + s, y, x - s, y + s, colour);
    line(canvas, x - s, y + s, x - s, y - s, colour);
}

void canvas_DrawPlus(const Canvas* canvas, int32_t xi, int32_t yi, int32_t si, uint32_t colour) {
    const int64_t x = xi, y = yi, s = si;
    line(canvas, x - s, y, x + s, y, colour);
    line(canvas, x, y + s, x, y - s, colour);
}

void canvas_DrawCross(const Canvas* canvas, int32_t xi, int32_t yi, int32_t si, uint32_t colour) {
    const int64_t x = xi, y = yi, s = si;
    line(canvas, x - s, y - s, x + s, y + s, colour);
    line(canvas, x - s, y + s, x + s, y - s, colour);
}
