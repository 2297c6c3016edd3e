// World markers through an identity view, focal length 256 and the screen
// centre (512, 384), on the main canvas.
#include "hud/worldmark.h"

#include <cstring>

#include "canvas_segments.h"
#include "hud/hud.h"

using canvastest::EndList;

namespace {

// Projects world lines, arrows and circles and compares the pixels that reach the main canvas.
// Positions are 16.16 fixed point, with x the depth, y to the left and z up, so a point lands at
// 512 - 256 * y / x and 384 - 256 * z / x, cut to whole pixels. The fixture sets the global
// projection and canvas that the marker calls read, and puts them back afterwards. The calls
// return whether, or for circles how many, lines were drawn.
constexpr uint32_t kColour = 0xFF20A040u;

// Turns units into 16.16, cut toward zero, so 0.5 becomes 0x8000. Values must stay below 32768 in
// size to fit.
FixVec units(double x, double y, double z) {
    return {static_cast<int32_t>(x * 65536), static_cast<int32_t>(y * 65536), static_cast<int32_t>(z * 65536)};
}

class WorldMark : public canvastest::SegmentTest {
protected:
    void SetUp() override {
        SegmentTest::SetUp();
        saved = canvas_Main;
        canvas_Main = Canvas{1024, 768};
        // The line above leaves the clip at zero, a single pixel in the corner, so it has to be
        // opened to the full canvas.
        canvas_ResetClip(&canvas_Main);
        hud_Projection.centreX = 512 << 16;
        hud_Projection.centreY = 384 << 16;
        hud_Projection.focal = 256 << 16;
        math_FixIdentity(&hud_Projection.view);
    }
    void TearDown() override {
        canvas_Main = saved;
        hud_ResetProjection();
        SegmentTest::TearDown();
    }
    Canvas saved{};
};

// The near depth is 0.5. From (-1, 0) to (3, 2) that is 1.5 / 4 of the way, where y is 0.75, so
// the cut end lands at 512 - 256 * 0.75 / 0.5 = 128. Swapping the ends must give the same pixels
// in reverse.
TEST_F(WorldMark, ALineFromBehindIsCutAtTheNearDepth) {
    const FixVec a = units(-1, 0, 0), b = units(3, 2, 0);
    EXPECT_EQ(hud_DrawWorldLine(&a, &b, kColour, 0), 1);
    EXPECT_EQ(hud_DrawWorldLine(&b, &a, kColour, 0), 1);
    EXPECT_EQ(Ends(), (EndList{{128, 384, 341, 384}, {341, 384, 128, 384}}));
    const FixVec c = units(0.5, 3, 1), d = units(-4, 1, 1);
    EXPECT_EQ(hud_DrawWorldLine(&c, &d, kColour, 0), 0);  // 0.5 itself is not in front
    EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(WorldMark, FarAsideJustPastTheNearDepthDrawsAlongItsLine) {
    // lateral far beyond 32-bit pixels: the end saturates and the canvas clips
    const FixVec a = {0x8001, INT32_MAX, 0}, b = {0x8001, INT32_MIN, 0};
    EXPECT_EQ(hud_DrawWorldLine(&a, &b, kColour, 0), 1);
    EXPECT_EQ(Ends(), (EndList{{0, 384, 1023, 384}}));
}

TEST_F(WorldMark, Arrow) {
    const FixVec a = units(40, 0, -4), b = units(66, 0, -4);
    EXPECT_EQ(hud_DrawWorldArrow(&a, &b, kColour, 0), 1);
    // The shaft comes first, then the head's two sides from its apex, then its base. The apex is
    // at (a + 12 b) / 13, depth 64, and the base at (a + 5 b) / 6, depth 61.67; both land on row
    // 400.
    EXPECT_EQ(Ends(), (EndList{{512, 409, 512, 399}, {512, 400, 513, 400}, {512, 400, 510, 400}, {513, 400, 510, 400}}));
    Drawn().clear();
    const FixVec behindA = units(-5, 0, 0), behindB = units(-1, 0, 0);
    EXPECT_EQ(hud_DrawWorldArrow(&behindA, &behindB, kColour, 0), 0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(WorldMark, AVerticalArrowsHeadIsOffsetDiagonally) {
    // seen from the side: the head's base runs from B + (0.2, 0.2) to B - (0.2, 0.2)
    const FixVec a = units(60, 0, -6), b = units(60, 0, 7);
    EXPECT_EQ(hud_DrawWorldArrow(&a, &b, kColour, 0), 1);
    ASSERT_EQ(Drawn().size(), 4u);
    // B = (60, 0, 4.8333): L at depth 60 + 13107/65536, lateral +0.2
    const double bz = (-6 * 65536 + 5 * 7 * 65536) / 6 / 65536.0;
    const int32_t ly = static_cast<int32_t>(384 - 256 * bz / (60 + 13107 / 65536.0));
    const int32_t lx = static_cast<int32_t>(512 - 256 * (13107 / 65536.0) / (60 + 13107 / 65536.0));
    // The last segment is the base and starts at its first corner: 512 - 0.85 gives column 511 and
    // 384 - 20.55 gives row 363.
    EXPECT_EQ(Drawn()[3].x0, lx);
    EXPECT_EQ(Drawn()[3].y0, ly);
}

TEST_F(WorldMark, HeadsOfFarArrowsKeepTheirPlace) {
    // a + 12 b passes 32 bits
    const FixVec a = units(3000, -200, 0), b = units(3000, 200, 0);
    EXPECT_EQ(hud_DrawWorldArrow(&a, &b, kColour, 0), 1);
    // apex 169.23 units aside, the base 133.33; the base line is a point
    EXPECT_EQ(Ends(), (EndList{{529, 384, 494, 384}, {497, 384, 500, 384}, {497, 384, 500, 384}}));
}

// A circle has 8 chords, with corners 45 degrees apart. For radius 2 around depth 1, three corners
// are behind the near depth; the two chords between them are lost and the two that cross it are
// cut, which leaves 6.
TEST_F(WorldMark, CircleChordsInFront) {
    const FixVec front = units(1, 0, 0), behind = units(-5, 0, 0), far = units(20, 0, 0);
    EXPECT_EQ(hud_DrawWorldCircle(&front, 2 << 16, kColour, 0), 6);
    EXPECT_EQ(hud_DrawWorldCircle(&behind, 2 << 16, kColour, 0), 0);
    EXPECT_EQ(hud_DrawWorldCircle(&far, 2 << 16, kColour, 0), 8);
}

// Blend 0 draws the colour as it is without blending, 1 to 255 replaces its top byte and blends,
// and any other value draws nothing and returns 0.
TEST_F(WorldMark, BlendValues) {
    const FixVec a = units(10, 1, 0), b = units(10, -1, 0);
    struct Case {
        int32_t blend;
        int32_t result;
        uint32_t diffuse, blended;
    } cases[] = {
        {0, 1, kColour, 0}, {1, 1, 0x0120A040u, 1}, {255, 1, 0xFF20A040u, 1},
        {256, 0, 0, 0},     {300, 0, 0, 0},         {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Drawn().clear();
        EXPECT_EQ(hud_DrawWorldLine(&a, &b, kColour, c.blend), c.result) << c.blend;
        if (c.result == 0) {
            EXPECT_TRUE(Drawn().empty()) << c.blend;
            continue;
        }
        ASSERT_EQ(Drawn().size(), 1u) << c.blend;
        EXPECT_EQ(Drawn()[0].colour, c.diffuse) << c.blend;
        EXPECT_EQ(Drawn()[0].blend, c.blended) << c.blend;
    }
}

// A projection left from one frame would project the next program's first
// markers: the HUD's reset clears it with the rest.
TEST(HudReset, ClearsTheProjection) {
    hud_Projection.centreX = 512 << 16;
    hud_Projection.focal = 256 << 16;
    math_FixIdentity(&hud_Projection.view);
    hud_Reset();
    const HudProjection none{};
    EXPECT_EQ(std::memcmp(&hud_Projection, &none, sizeof none), 0);
}

}  // namespace
