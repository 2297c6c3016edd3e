// The canvas on the graphics layer's null executor: its lines read back as
// segments at the draws.
#include "hud/canvas.h"

#include <array>
#include <cmath>
#include <vector>

#include "canvas_segments.h"
#include "fnt0_file.h"
#include "gfx/glib2/gfont.h"
#include "gfx/font.h"
#include "runtime/math_fixed.h"

using canvastest::Segment;

namespace {

// Checks the canvas's scaling, clipping, lines, circles, fills, symbols and texts by the draws
// they cause. Scaling and clip-setting are plain calls on local canvases, while the rest use a
// fixture whose executor records each line as a segment and other draws as raw vertices. The
// executor keeps adding to its lists, so a test that looks at several cases clears them between
// cases or checks the sum at the end. Expected values are whole pixels, and both ends of a clip
// rectangle are inside it.
constexpr uint32_t kColour = 0x80FF4020u;

using canvastest::EndList;

// Starts each test with a 1024 by 768 canvas, where virtual and pixel coordinates are equal, and a
// clip of 100 by 100 pixels. Tests that change the size or need more room must set the clip
// themselves, as it doesn't follow the size.
class CanvasTest : public canvastest::SegmentTest {
protected:
    void SetUp() override {
        SegmentTest::SetUp();
        canvas.width = 1024;
        canvas.height = 768;
        canvas_SetClip(&canvas, 0, 0, 99, 99);
    }
    Canvas canvas{};
};

// Scaling multiplies by the canvas size over 1024 or 768 and truncates toward zero. At 800 wide,
// 1023 gives 799.2, so 799, and 799 goes back to 1022.72, so 1022: a round trip may lose one. For
// the same reason -1 becomes 0, not -1.
TEST(CanvasScale, VirtualToScreenAndBack) {
    struct Case {
        int32_t width, height, x, y, sx, sy, bx, by;
    } cases[] = {
        {1024, 768, 1023, 767, 1023, 767, 1023, 767},
        {800, 600, 1023, 767, 799, 599, 1022, 766},
        {800, 600, 512, 384, 400, 300, 512, 384},
        {800, 600, -1, -1, 0, 0, 0, 0},
        // past what 32-bit products hold
        {1024, 768, 3000000, 3000000, 3000000, 3000000, 3000000, 3000000},
        {1600, 1200, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 1374389534, -1374389534},  // saturated
    };
    for (const Case& c : cases) {
        const Canvas canvas{c.width, c.height, 0, 0, 0, 0};
        int32_t x = c.x, y = c.y;
        canvas_VirtualToScreen(&canvas, &x, &y);
        EXPECT_EQ(x, c.sx) << c.width << "x" << c.height << " at " << c.x;
        EXPECT_EQ(y, c.sy) << c.width << "x" << c.height << " at " << c.y;
        // Works in place on the pixels just computed, so the way back starts from a truncated or
        // saturated value. INT32_MAX at 1600 wide saturates to itself, then 2147483647 * 1024 /
        // 1600 gives 1374389534.
        canvas_ScreenToVirtual(&canvas, &x, &y);
        EXPECT_EQ(x, c.bx) << c.width << "x" << c.height << " back from " << c.sx;
        EXPECT_EQ(y, c.by) << c.width << "x" << c.height << " back from " << c.sy;
    }
}

// Going back to virtual coordinates divides by the canvas size, so a zero side must be caught
// first. The non-zero side in the first two canvases is the virtual size itself, where the scale
// is one to one and the coordinate stays the same anyway.
TEST(CanvasScale, ANoSizeCanvasKeepsThePoint) {
    for (const Canvas& canvas : {Canvas{0, 768, 0, 0, 0, 0}, Canvas{1024, 0, 0, 0, 0, 0}, Canvas{}}) {
        int32_t x = 300, y = 200;
        canvas_ScreenToVirtual(&canvas, &x, &y);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
    }
}

TEST(CanvasClip, ResetCoversTheCanvasAndSetTakesTheRectangle) {
    Canvas c{800, 600, 5, 5, 5, 5};
    // The corners are inclusive, so 800 by 600 ends at 799 and 599, and the old 5s don't matter.
    canvas_ResetClip(&c);
    EXPECT_EQ((std::array{c.clipX0, c.clipY0, c.clipX1, c.clipY1}), (std::array{0, 0, 799, 599}));
    canvas_SetClip(&c, 10, 20, 30, 40);
    EXPECT_EQ((std::array{c.width, c.height, c.clipX0, c.clipY0, c.clipX1, c.clipY1}),
              (std::array{800, 600, 10, 20, 30, 40}));
}

// Each line is tried twice, first through the clip alone and then through the draw, and both must
// agree. A moved end is its own old position plus a truncated offset: (-7, 3)-(13, 8) meets x = 0
// at 3 + 5 * 7 / 20, so y = 4. In (5, -10)-(-6, 20) the second end is worked from itself, 20 - 30
// * 6 / 11, which gives 4; working from the first end would give 3. A line that ends up as one
// point is dropped.
TEST_F(CanvasTest, LinesClipToTheRectangle) {
    struct Case {
        std::array<int32_t, 4> line;
        bool drawn;
        std::array<int32_t, 4> clipped;
    } cases[] = {
        {{-20, -20, 120, 120}, true, {0, 0, 99, 99}},
        {{-7, 3, 13, 8}, true, {0, 4, 13, 8}},
        {{10, -30, 40, 30}, true, {25, 0, 40, 30}},
        {{5, -10, -6, 20}, true, {2, 0, 0, 4}},  // toward zero
        {{-50, 10, 50, 10}, true, {0, 10, 50, 10}},
        {{120, 50, 50, 50}, true, {99, 50, 50, 50}},
        {{50, 150, 50, 60}, true, {50, 99, 50, 60}},
        {{20, 30, 40, 50}, true, {20, 30, 40, 50}},
        {{-5, 5, 5, -5}, false, {}},    // touches the corner only
        {{-10, 10, 10, -10}, false, {}},  // clips to the corner point
        {{-10, -10, -5, 50}, false, {}},
        {{30, 30, 30, 30}, false, {}},
        {{150, -5, 200, 300}, false, {}},
        // far apart: the products pass 32 and 64 bits
        {{INT32_MIN, 50, INT32_MAX, 50}, true, {0, 50, 99, 50}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true, {0, 0, 99, 99}},
        {{-1000000, -1000000, 1000000, 1000000}, true, {0, 0, 99, 99}},
    };
    for (const Case& c : cases) {
        // The clip on its own gives the drawn ends, or leaves them.
        std::array<int32_t, 4> e = c.line;
        EXPECT_EQ(canvas_ClipLine(&canvas, &e[0], &e[1], &e[2], &e[3]), c.drawn ? 1 : 0) << c.line[0];
        // A rejected line must leave all four coordinates as they were, even when the clip had to
        // compute new ends to find out, as for (-5, 5)-(5, -5), where both ends meet at (0, 0).
        EXPECT_EQ(e, c.drawn ? c.clipped : c.line) << c.line[0] << "," << c.line[1];
        Drawn().clear();
        canvas_DrawLine(&canvas, c.line[0], c.line[1], c.line[2], c.line[3], kColour);
        if (!c.drawn) {
            // The streamed front() is only evaluated when the check fails, and then the list has
            // at least one segment.
            EXPECT_TRUE(Drawn().empty()) << c.line[0] << "," << c.line[1] << " " << Drawn().front();
            continue;
        }
        // Stops the test here unless there is exactly one segment, since front() on an empty list
        // is undefined.
        ASSERT_EQ(Drawn().size(), 1u) << c.line[0] << "," << c.line[1];
        EXPECT_EQ(Ends().front(), c.clipped) << c.line[0] << "," << c.line[1] << "-" << c.line[2] << "," << c.line[3];
    }
}

// With the left edge right of the right edge, or the top below the bottom, no pixel is inside. The
// lines at 45 lie between the swapped edges 50 and 40, where testing against one edge alone could
// let them through. Nothing is cleared between rectangles, so the one check at the end covers them
// all.
TEST_F(CanvasTest, AnInvertedRectangleDrawsNothing) {
    const std::array<int32_t, 4> rects[] = {{50, 0, 40, 99}, {0, 50, 99, 40}, {10, 10, 9, 9}};
    for (const auto& r : rects) {
        canvas_SetClip(&canvas, r[0], r[1], r[2], r[3]);
        canvas_DrawLine(&canvas, 0, 10, 50, 10, kColour);  // would divide by zero
        canvas_DrawLine(&canvas, 0, 45, 99, 45, kColour);
        canvas_DrawLineAlpha(&canvas, 45, 0, 45, 99, kColour, 128);
        canvas_FillRectByLinesIncl(&canvas, 0, 0, 99, 99, kColour);
        const CanvasCircle circle{45, 45, 30, kColour, kColour};
        canvas_DrawCircle(&canvas, &circle);
    }
    EXPECT_TRUE(Drawn().empty()) << Drawn().front();
}

// Pins down how the four line calls differ. The plain call passes the colour as it is, the scaled
// one forces the top byte to 0xFF, and both alpha calls replace it with their argument and turn
// blending on. The top byte of the test colour, 0x80, differs from both 0xFF and 0x40, so each
// treatment shows. Scaled calls draw strips, the others lists.
TEST_F(CanvasTest, EachLineFormsColourMaterialAndPrimitive) {
    canvas.width = 800;
    canvas.height = 600;
    // Needed after the size change: the clip from SetUp still ends at 99 and would drop the scaled
    // lines, which start at (400, 300).
    canvas_ResetClip(&canvas);
    canvas_DrawLine(&canvas, 1, 2, 30, 40, kColour);
    canvas_DrawLineAlpha(&canvas, 1, 2, 30, 40, kColour, 0x40);
    canvas_DrawLineScaled(&canvas, 512, 384, 1023, 767, kColour);
    canvas_DrawLineScaledAlpha(&canvas, 512, 384, 1023, 767, kColour, 0x40);
    const std::vector<Segment> want = {
        {1, 2, 30, 40, kColour, 2, 0, 8, 0},  // depth always passes, never written
        {1, 2, 30, 40, 0x40FF4020u, 2, 1, 8, 0},
        {400, 300, 799, 599, 0xFFFF4020u, 3, 0, 8, 0},
        {400, 300, 799, 599, 0x40FF4020u, 3, 1, 8, 0},
    };
    EXPECT_EQ(Drawn(), want);
}

TEST_F(CanvasTest, ScaledLinesClipInPixels) {
    canvas.width = 512;
    canvas.height = 384;
    canvas_SetClip(&canvas, 0, 0, 99, 99);
    // Clipping has to follow scaling. In virtual units y = 100 is already outside a clip that ends
    // at 99, so clipping first would lose the whole line.
    canvas_DrawLineScaled(&canvas, 0, 100, 400, 100, kColour);  // (0, 50)-(200, 50) in pixels
    EXPECT_EQ(Ends(), (EndList{{0, 50, 99, 50}}));
}

// The outline is a closed chain that starts and ends at the point straight below the centre, (50,
// 70) for radius 10. Each segment runs from the new point to the one before it, which is why the
// start is read from x1 and y1 of the first segment and the close from x0 and y0 of the last.
TEST_F(CanvasTest, CircleOutline) {
    canvas_SetClip(&canvas, -1000, -1000, 1000, 1000);
    const CanvasCircle c10{50, 60, 10, kColour, 0};
    canvas_DrawCircle(&canvas, &c10);
    ASSERT_EQ(Drawn().size(), 41u);
    // point k joins point k - 1: point 0 is the second end of the first line
    EXPECT_EQ(Drawn().front().x1, 50);
    EXPECT_EQ(Drawn().front().y1, 70);
    EXPECT_EQ(Drawn().back().x0, 50);
    EXPECT_EQ(Drawn().back().y0, 70);
    EXPECT_GT(Drawn().front().x0, 50);  // toward +x first
    for (const Segment& s : Drawn()) {
        // Rounding to whole pixels can move a point by up to about 0.71, half a pixel's diagonal,
        // so 0.75 just allows it.
        EXPECT_NEAR(std::hypot(s.x0 - 50, s.y0 - 60), 10.0, 0.75) << s;
        EXPECT_EQ(s.colour, kColour);
    }

    struct Count {
        int32_t radius;
        size_t segments;
    } counts[] = {{1, 4}, {0, 0}, {-3, 0}, {2, 8}};
    // A radius of zero or less draws no outline at all, not even a point.
    for (const Count& k : counts) {
        Drawn().clear();
        const CanvasCircle c{50, 60, k.radius, kColour, 0};
        canvas_DrawCircle(&canvas, &c);
        EXPECT_EQ(Drawn().size(), k.segments) << "radius " << k.radius;
    }
}

// The centre is placed so that the circle's lowest point is (50, 50) for every radius. With
// INT32_MAX the centre's y is -2147483597, which still fits, but the circle's top is far outside
// 32 bits, so the points need wider arithmetic before clipping.
TEST_F(CanvasTest, HugeOutlinesEndAndStayInTheClip) {
    const int32_t radii[] = {32767, 40000, INT32_MAX};
    for (int32_t r : radii) {
        Drawn().clear();
        const CanvasCircle c{50, 50 - r, r, kColour, 0};  // the bottom of the circle passes the clip
        canvas_DrawCircle(&canvas, &c);
        ASSERT_FALSE(Drawn().empty()) << "radius " << r;
        // The same limit holds for all three radii, so the number of steps can't grow with the
        // circumference, which is over 13 thousand million pixels for the largest.
        EXPECT_LE(Drawn().size(), 137254u);
        for (const Segment& s : Drawn()) {
            ASSERT_TRUE(s.x0 >= 0 && s.x0 <= 99 && s.x1 >= 0 && s.x1 <= 99) << s;
            ASSERT_TRUE(s.y0 >= 0 && s.y0 <= 99 && s.y1 >= 0 && s.y1 <= 99) << s;
        }
    }
}

// The fill is one horizontal line per row, top to bottom, with half width sqrt(r * r - i * i) cut
// to a whole number: row -9 of radius 10 gives sqrt(19), so 4. Rows -r and r have half width 0 and
// are dropped as points, which leaves 2 * r - 1 rows, 19 here and 399 for radius 200.
TEST_F(CanvasTest, CircleFillRows) {
    // The circles below are centred on (0, 0); the clip from SetUp would cut away their negative
    // half and break both the row counts and the symmetry check.
    canvas_SetClip(&canvas, -1000, -1000, 1000, 1000);
    const CanvasCircle c10{50, 60, 10, 0, kColour};
    canvas_DrawCircle(&canvas, &c10);
    ASSERT_EQ(Drawn().size(), 19u);  // row cy - 10 is a single point
    EXPECT_EQ(Ends().front(), (std::array{46, 51, 54, 51}));   // i = -9, half width 4
    EXPECT_EQ(Ends()[9], (std::array{40, 60, 60, 60}));        // i = 0, half width 10
    EXPECT_EQ(Ends().back(), (std::array{46, 69, 54, 69}));    // i = 9

    struct Rows {
        int32_t radius;
        size_t rows;
    } rows[] = {{1, 1}, {0, 0}, {-5, 0}, {181, 361}, {200, 399}};
    for (const Rows& k : rows) {
        Drawn().clear();
        const CanvasCircle c{0, 0, k.radius, 0, kColour};
        canvas_DrawCircle(&canvas, &c);
        ASSERT_EQ(Drawn().size(), k.rows) << "radius " << k.radius;
        for (const Segment& s : Drawn()) {
            const double i = s.y0;
            EXPECT_NEAR(s.x1, std::sqrt(double(k.radius) * k.radius - i * i), 1.0)
                << "radius " << k.radius << " row " << s.y0;
            EXPECT_EQ(s.x0, -s.x1);
        }
    }
}

// Unclipped, this circle has 1999999 rows. Only those from 0 to 99 may reach the draw, and so near
// the centre each is far wider than the clip, so it spans 0 to 99.
TEST_F(CanvasTest, AHugeFillDrawsOnlyTheClippedRows) {
    const CanvasCircle c{50, 50, 1000000, 0, kColour};
    canvas_DrawCircle(&canvas, &c);
    ASSERT_EQ(Drawn().size(), 100u);
    EXPECT_EQ(Ends().front(), (std::array{0, 0, 99, 0}));
}

// Colour 0 switches off its part of the circle, the outline or the fill, as the outline and fill
// tests above rely on to look at one part at a time.
TEST_F(CanvasTest, NoColourNoCircle) {
    const CanvasCircle c{50, 50, 20, 0, 0};
    canvas_DrawCircle(&canvas, &c);
    EXPECT_TRUE(Drawn().empty());
}

// Fills run their lines along the longer side, so fewer are needed, and a square counts as tall.
// The plain fill skips the first and last line, 11 to 19 for a side from 10 to 20, because the
// outline covers them; the inclusive one draws 10 to 20 and has no outline.
TEST_F(CanvasTest, RectanglesAndFills) {
    canvas_DrawRect(&canvas, 10, 10, 20, 40, 1);
    EXPECT_EQ(Ends(), (EndList{{10, 10, 20, 10}, {20, 10, 20, 40}, {20, 40, 10, 40}, {10, 40, 10, 10}}));

    struct Case {
        const char* what;
        std::array<int32_t, 4> rect;
        bool inclusive;
        EndList fill;  // then the outline, unless inclusive
    };
    const auto verticals = [](int32_t from, int32_t to, int32_t y0, int32_t y1) {
        EndList e;
        for (int32_t x = from; x <= to; ++x) e.push_back({x, y0, x, y1});
        return e;
    };
    const auto horizontals = [](int32_t from, int32_t to, int32_t x0, int32_t x1) {
        EndList e;
        for (int32_t y = from; y <= to; ++y) e.push_back({x0, y, x1, y});
        return e;
    };
    // A rectangle from 10 to 11 has no line strictly between its sides, so its fill is empty and
    // only the outline remains.
    const Case cases[] = {
        {"tall", {10, 10, 20, 40}, false, verticals(11, 19, 10, 40)},
        {"wide", {10, 10, 40, 20}, false, horizontals(11, 19, 10, 40)},
        {"one pixel wide", {10, 10, 11, 40}, false, {}},
        {"square", {10, 10, 14, 14}, false, verticals(11, 13, 10, 14)},
        {"tall inclusive", {10, 10, 20, 40}, true, verticals(10, 20, 10, 40)},
        {"wide inclusive", {10, 10, 40, 20}, true, horizontals(10, 20, 10, 40)},
        {"beyond the clip", {90, -500, 120, 500}, true, verticals(90, 99, 0, 99)},
    };
    for (const Case& c : cases) {
        Drawn().clear();
        const auto [x0, y0, x1, y1] = c.rect;
        EndList want = c.fill;
        if (c.inclusive) {
            canvas_FillRectByLinesIncl(&canvas, x0, y0, x1, y1, 2);
        } else {
            canvas_FillRectByLines(&canvas, x0, y0, x1, y1, 1, 2);
            // The outline comes last because the fill lines reach the edges, 10 to 40 in the tall
            // case, and the outline's colour must end up on top.
            want.insert(want.end(), {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}});
        }
        EXPECT_EQ(Ends(), want) << c.what;
        for (size_t i = 0; i < Drawn().size(); ++i)
            EXPECT_EQ(Drawn()[i].colour, i < c.fill.size() ? 2u : 1u) << c.what << " line " << i;
    }
}

// The size is the distance from the centre to the outermost points, so 10 around 50 reaches 40 and
// 60. The octagon's slanted corners lie at 10 * 0.7071 cut to 7, giving 43 and 57. The order and
// direction of the lines are checked too.
TEST_F(CanvasTest, Symbols) {
    using Draw = void (*)(const Canvas*, int32_t, int32_t, int32_t, uint32_t);
    struct Case {
        const char* what;
        Draw draw;
        EndList lines;
    } cases[] = {
        {"diamond", canvas_DrawDiamond, {{40, 50, 50, 60}, {50, 60, 60, 50}, {60, 50, 50, 40}, {50, 40, 40, 50}}},
        {"octagon",
         canvas_DrawOctagon,
         {{40, 50, 43, 57}, {43, 57, 50, 60}, {50, 60, 57, 57}, {57, 57, 60, 50},
          {60, 50, 57, 43}, {57, 43, 50, 40}, {50, 40, 43, 43}, {43, 43, 40, 50}}},
        {"triangle", canvas_DrawTriangle, {{40, 40, 60, 50}, {60, 50, 40, 60}, {40, 60, 40, 40}}},
        {"plus", canvas_DrawPlus, {{40, 50, 60, 50}, {50, 60, 50, 40}}},
        {"cross", canvas_DrawCross, {{40, 40, 60, 60}, {40, 60, 60, 40}}},
    };
    for (const Case& c : cases) {
        Drawn().clear();
        c.draw(&canvas, 50, 50, 10, kColour);
        EXPECT_EQ(Ends(), c.lines) << c.what;
    }
    // a size past the coordinate range clips along the true line
    Drawn().clear();
    // 50 + INT32_MAX doesn't fit in 32 bits. If it wrapped, both ends of the horizontal bar would
    // be left of the clip and the bar would vanish instead of crossing it.
    canvas_DrawPlus(&canvas, 50, 50, INT32_MAX, kColour);
    EXPECT_EQ(Ends(), (EndList{{0, 50, 99, 50}, {50, 99, 50, 0}}));
}

// Each text form draws what its font draw draws at the pixel the form
// scales to, without a drop shadow.
TEST_F(CanvasTest, TextsGoThroughTheFontDraws) {
    const std::vector<uint8_t> file = fnt0_Make();
    FontRecord font{GFont::Create(), 1.0f, 1.0f};
    ASSERT_EQ(font.font->InitFromMemory(file.data(), uint32_t(file.size())), 0);
    // At 800 by 600 the virtual point (512, 384) becomes pixel (400, 300), so scaled and unscaled
    // forms land apart. The clip still ends at 99, and the texts are expected all the same: it
    // doesn't cut them.
    canvas.width = 800;
    canvas.height = 600;
    using Form = void (*)(const Canvas*, int32_t, int32_t, const char*, const FontRecord*, uint32_t, int32_t);
    using FontDraw = int32_t (*)(const FontRecord*, int32_t, int32_t, const char*, uint32_t, uint8_t);
    struct Case {
        const char* what;
        Form form;
        int32_t alignment;
        FontDraw draw;
        int32_t px, py;  // from (512, 384)
    } cases[] = {
        {"left", canvas_DrawText, 0, font_DrawLeft, 400, 300},
        {"right", canvas_DrawText, 1, font_DrawRight, 400, 300},
        {"centre", canvas_DrawText, 2, font_DrawCenter, 400, 300},
        {"alpha left", canvas_DrawTextAlpha, 0, font_DrawLeftAlpha, 400, 300},
        {"alpha right", canvas_DrawTextAlpha, 1, font_DrawRightAlpha, 400, 300},
        {"alpha centre", canvas_DrawTextAlpha, 2, font_DrawCenterAlpha, 400, 300},
        {"unscaled left", canvas_DrawTextUnscaled, 0, font_DrawLeft, 512, 384},
        {"unscaled right", canvas_DrawTextUnscaled, 1, font_DrawRight, 512, 384},
        {"unscaled centre", canvas_DrawTextUnscaled, 2, font_DrawCenter, 512, 384},
    };
    // Compares every byte of the vertices, so positions, colours and the rest must match exactly.
    // The sizes are compared first, or memcmp could read past the shorter list.
    const auto same = [](const std::vector<TLVertex>& a, const std::vector<TLVertex>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TLVertex)) == 0;
    };
    for (const Case& c : cases) {
        exec.others.clear();
        c.form(&canvas, 512, 384, "Hi", &font, 0x80FF8040u, c.alignment);
        const std::vector<TLVertex> got = exec.others;
        exec.others.clear();
        c.draw(&font, c.px, c.py, "Hi", 0x80FF8040u, 1);
        // Two empty lists would count as the same, so the text has to have drawn something.
        EXPECT_FALSE(got.empty()) << c.what;
        EXPECT_TRUE(same(got, exec.others)) << c.what;
    }
    font_Free(&font);
}

// Goes through an empty font record, a null record and a null string. Alignments 0, 1 and 2 are
// left, right and centre; 3 and -1 are none of these.
TEST_F(CanvasTest, TextWithoutAFontOrAlignmentDrawsNothing) {
    FontRecord empty{};
    for (int32_t alignment : {0, 1, 2, 3, -1}) {
        canvas_DrawText(&canvas, 10, 10, "text", &empty, kColour, alignment);
        canvas_DrawTextAlpha(&canvas, 10, 10, "text", nullptr, kColour, alignment);
        canvas_DrawTextUnscaled(&canvas, 10, 10, nullptr, &empty, kColour, alignment);
    }
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace
