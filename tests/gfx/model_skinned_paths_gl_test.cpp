// Skinned models on GL through each of their draw paths: a palette-skinned
// square with blended vertices covers the same pixels through the vertex
// shader, the processor and the fixed-function stage's indexed blending,
// the last two in the same colours; and a two-matrix square lies where
// VERTEXBLEND's weights put its corners.
#include <cstring>

#include "skinned_gl_fixture.h"

namespace {

using namespace skinnedgl;

// The square's corners in four colours: the left bottom wholly on bone 0,
// the right bottom on bone 1, the left top halfway between bones 0 and 1
// and the right top a quarter on each of the four, its index bytes out of
// order. Shader kind 0, so no segment asks for the vertex shader.
const char* kBlendedSquare =
    "kind P\nvertices 1 colour=0xFFFF4040 bones=0,0,0,0\nvertices 1 colour=0xFF40FF40 bones=1,1,1,1\n"
    "vertices 1 colour=0xFF4040FF bones=0,1,2,0 weights=0.5,0.5,0\n"
    "vertices 1 colour=0xFFFFFF40 bones=2,1,0,3 weights=0.25,0.25,0.25\n"
    "rmodel skinned\nmaterial source=1,1\nsegment items=0 repeat=4\nskin\ngroup material=0 count=12 bones=0,1,2,3\n";

class SkinnedPathsGl : public SkinnedGl {
protected:
    // The blended square drawn at depth 4 by model_DrawSkinned on a device
    // of that profile and mask, which picks the mode; the device closed
    // again.
    gfx8test::Image ShootBlended(const char* profile, uint32_t mask) {
        Close();
        Open(profile, mask);
        ModelHandle h = LoadSquare(kBlendedSquare, "blend");
        EXPECT_NE(h, nullptr);
        if (h == nullptr) return {};
        Build();
        // Translations only, so every bone keeps the normal.
        RenderMatrix bones[4];
        math_MatTranslate(&bones[0], 0.0f, 0.0f, 4.0f);
        math_MatTranslate(&bones[1], 1.0f, 0.0f, 4.0f);
        math_MatTranslate(&bones[2], 0.0f, 2.0f, 4.0f);
        math_MatTranslate(&bones[3], -1.0f, 2.0f, 4.0f);
        BeginFrame();
        model_DrawSkinned(h->blocks.rmodels[0], bones);
        return EndAndShoot();
    }
};

// Mode 1 (vertex shaders, mask 0), mode 2 (the processor, mask 6) and
// mode 3 (indexed blending, mask 6 without hardware transform): one
// silhouette, and modes 2 and 3 light it alike. The blended corners lie
// off the rigid square's: with the bones' translations (0, 0), (1, 0),
// (0, 2) and (-1, 2) the corners land at (-1, -1), (2, -1), (-0.5, 1)
// and (1, 2).
TEST_F(SkinnedPathsGl, APaletteSkinCoversThePixelsOfEveryModeInTheSameColours) {
    const gfx8test::Image shader = ShootBlended("default", 0);
    const gfx8test::Image processor = ShootBlended("default", 6);
    const gfx8test::Image blended = ShootBlended("no hardware T&L", 6);
    ASSERT_EQ(shader.argb.size(), size_t{kSide} * kSide);
    ASSERT_EQ(processor.argb.size(), shader.argb.size());
    ASSERT_EQ(blended.argb.size(), shader.argb.size());
    size_t covered = 0, shaderOff = 0, blendedOff = 0, colourOff = 0;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const bool p = !IsClear(processor, x, y);
            covered += p;
            shaderOff += p != !IsClear(shader, x, y);
            blendedOff += p != !IsClear(blended, x, y);
            if (p && !IsClear(blended, x, y))
                colourOff += gfx8test::ChannelDiff(processor.At(x, y), blended.At(x, y), false) > 3;
        }
    EXPECT_GT(covered, 300u);
    EXPECT_LE(shaderOff, 30u);  // the edges' rounding
    EXPECT_LE(blendedOff, 30u);
    EXPECT_LE(colourOff, 30u);
    // The view's middle row (y = 0 at depth 4) crosses the left side at
    // x -0.75 (column 26) and the right side, from (2, -1) to (1, 1.375),
    // at x 1.58 (column 44.6), in all three.
    for (const gfx8test::Image* img : {&shader, &processor, &blended}) {
        EXPECT_TRUE(IsClear(*img, 23, 32));
        EXPECT_FALSE(IsClear(*img, 29, 32));
        EXPECT_FALSE(IsClear(*img, 42, 32));
        EXPECT_TRUE(IsClear(*img, 47, 32));
    }
}

// A two-matrix square: the left bottom corner weight 1 (the first
// matrix), the right bottom 0 (the second), the top two 0.5. With the
// first at depth 4 and the second 2 to the right, the corners land at x
// -1 and 3 below, 0 and 2 above: a trapezoid whose slanted sides cross the
// quarter rows at x -0.75 .. 2.75 (columns 26 to 54) and -0.25 .. 2.25
// (columns 30 to 50). Without the blend the square would end at column 40.
TEST_F(SkinnedPathsGl, ATwoMatrixSkinLiesWhereTheWeightsBlendItsCorners) {
    const char* twoMatrix =
        "kind S\nvertices 1 weights=1\nvertices 1 weights=0\nvertices 2 weights=0.5\n"
        "rmodel skinned\nmaterial source=1,1\nsegment items=0 repeat=2\nskin\ngroup material=0 count=12 bones=0,1\n";
    ModelHandle h = LoadSquare(twoMatrix, "two");
    ASSERT_NE(h, nullptr);
    Build();
    RenderMatrix bones[2];
    math_MatTranslate(&bones[0], 0.0f, 0.0f, 4.0f);
    math_MatTranslate(&bones[1], 2.0f, 0.0f, 4.0f);
    BeginFrame();
    model_DrawSkinned(h->blocks.rmodels[0], bones);
    const gfx8test::Image shot = EndAndShoot();
    // Rows 36 and 28 are y -0.5 and 0.5 at depth 4, one of them the wide
    // one (the lower), whichever way the rows run.
    const bool wideAt36 = !IsClear(shot, 28, 36);
    const uint32_t wide = wideAt36 ? 36 : 28, narrow = wideAt36 ? 28 : 36;
    const struct {
        uint32_t row, x;
        bool covered;
    } cases[] = {
        {wide, 23, false}, {wide, 28, true}, {wide, 52, true}, {wide, 57, false},
        {narrow, 27, false}, {narrow, 33, true}, {narrow, 47, true}, {narrow, 53, false},
    };
    for (const auto& c : cases) EXPECT_EQ(!IsClear(shot, c.x, c.row), c.covered) << c.x << "," << c.row;
    EXPECT_TRUE(IsClear(shot, 40, 20));
    EXPECT_TRUE(IsClear(shot, 40, 44));
}

}  // namespace
