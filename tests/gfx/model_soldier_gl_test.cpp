// The sample game folder's soldier, loaded by name and drawn skinned on GL
// at rest and with its arm's bone turned up about the shoulder: its parts
// cover where their bones put them, and the second pose changes the
// silhouette only where the arm lay or now lies.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "skinned_gl_fixture.h"

namespace {

using namespace skinnedgl;

// The soldier's parts as its description builds them: a box a bone.
struct Part {
    const char* name;
    int32_t bone;
    float lo[3], hi[3];
};
constexpr Part kParts[] = {{"legs", 0, {-2, 0, -1}, {2, 4, 1}},
                           {"body", 1, {-3, 4, -1}, {3, 8, 1}},
                           {"head", 2, {-1, 8, -1}, {1, 10, 1}},
                           {"arm", 3, {3, 3, -1}, {4, 8, 1}}};
constexpr int32_t kArm = 3;

// A pixel rectangle, inclusive.
struct Rect {
    int32_t x0, y0, x1, y1;
    bool Holds(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Where the fixture's camera (identity view, 90 degrees over 64 pixels)
// shows a model point that matrix places.
void project(const RenderMatrix& m, const float p[3], float* col, float* row) {
    const RenderVec v{p[0], p[1], p[2]};
    float w[4];
    math_MatTransformVec4(&m, &v, w);
    *col = kSide / 2.0f * (1.0f + w[0] / w[2]);
    *row = kSide / 2.0f * (1.0f - w[1] / w[2]);
}

// The pixels a part's eight corners span under its bone, widened by a
// pixel and a half for the edges' rounding.
Rect partBounds(const Part& part, const RenderMatrix& m) {
    float c0 = 1e9f, r0 = 1e9f, c1 = -1e9f, r1 = -1e9f;
    for (int k = 0; k < 8; ++k) {
        const float p[3] = {k & 1 ? part.hi[0] : part.lo[0], k & 2 ? part.hi[1] : part.lo[1],
                            k & 4 ? part.hi[2] : part.lo[2]};
        float c = 0, r = 0;
        project(m, p, &c, &r);
        c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
    }
    return {int32_t(std::floor(c0 - 1.5f)), int32_t(std::floor(r0 - 1.5f)), int32_t(std::ceil(c1 + 1.5f)),
            int32_t(std::ceil(r1 + 1.5f))};
}

// The pixel at a part's middle under its bone.
void partMiddle(const Part& part, const RenderMatrix& m, int32_t* x, int32_t* y) {
    const float p[3] = {(part.lo[0] + part.hi[0]) / 2, (part.lo[1] + part.hi[1]) / 2,
                        (part.lo[2] + part.hi[2]) / 2};
    float c = 0, r = 0;
    project(m, p, &c, &r);
    *x = int32_t(c), *y = int32_t(r);
}

RenderMatrix copyOf(const RenderMatrix* m) { return *m; }

class SoldierGl : public SkinnedGl {
protected:
    // The figure at depth 10, its feet at y = -5; the arm's bone, when
    // raised, turned a quarter about the shoulder (3, 8) so the arm points
    // out to the right.
    void Pose(bool raised) {
        math_MatTranslate(&bones[0], 0.0f, -5.0f, 10.0f);
        for (int32_t i = 1; i < 4; ++i) bones[i] = bones[0];
        if (!raised) return;
        RenderMatrix toPivot, turn, back;
        math_MatTranslate(&toPivot, -3.0f, -8.0f, 0.0f);
        math_MatRotateZ(&turn, 1.5707964f);
        math_MatTranslate(&back, 3.0f, 8.0f, 0.0f);
        const RenderMatrix turned = copyOf(math_MatMultiply(&toPivot, &turn));
        const RenderMatrix atShoulder = copyOf(math_MatMultiply(&turned, &back));
        bones[kArm] = copyOf(math_MatMultiply(&atShoulder, &bones[0]));
    }
    gfx8test::Image Shoot(ModelHandle h, bool raised) {
        Pose(raised);
        BeginFrame();
        model_DrawSkinned(h->blocks.rmodels[0], bones);
        return EndAndShoot();
    }
    RenderMatrix bones[4];
};

// Masks 6 (the processor's skinning) and 0 (the manager's shaders).
TEST_F(SoldierGl, TurningTheArmsBoneChangesTheSilhouetteOnlyWhereTheArmLies) {
    const std::filesystem::path game = KESTREL_SAMPLE_GAME_DIR;
    for (const uint32_t mask : {6u, 0u}) {
        SCOPED_TRACE(mask);
        gpm_Init(mask);
        gsys_SetCapsMask(mask);
        std::filesystem::copy_file(game / "SOLDIER.3DI", "SOLDIER.3DI",
                                   std::filesystem::copy_options::overwrite_existing);
        ModelHandle h = gpm_LoadModel("soldier", nullptr);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(gpm_RecordOf(h)->kind, 3);
        ASSERT_EQ(h->blocks.rmodels[0]->segmentCount, 4);
        Build();
        const gfx8test::Image rest = Shoot(h, false);
        const gfx8test::Image raised = Shoot(h, true);

        // At rest every part covers its middle, and nothing lies beyond the
        // figure's bounds.
        Pose(false);
        Rect figure{int32_t(kSide), int32_t(kSide), -1, -1};
        for (const Part& part : kParts) {
            SCOPED_TRACE(part.name);
            int32_t x = 0, y = 0;
            partMiddle(part, bones[part.bone], &x, &y);
            EXPECT_FALSE(IsClear(rest, uint32_t(x), uint32_t(y)));
            const Rect b = partBounds(part, bones[part.bone]);
            figure = {std::min(figure.x0, b.x0), std::min(figure.y0, b.y0), std::max(figure.x1, b.x1),
                      std::max(figure.y1, b.y1)};
        }
        const Rect armAtRest = partBounds(kParts[kArm], bones[kArm]);
        int32_t restX = 0, restY = 0;
        partMiddle(kParts[kArm], bones[kArm], &restX, &restY);

        Pose(true);
        const Rect armRaised = partBounds(kParts[kArm], bones[kArm]);
        int32_t upX = 0, upY = 0;
        partMiddle(kParts[kArm], bones[kArm], &upX, &upY);
        ASSERT_GT(upX, restX);  // the turn took the arm outward
        ASSERT_LT(upY, restY);

        size_t covered = 0, changed = 0, strays = 0, beyond = 0;
        for (int32_t y = 0; y < int32_t(kSide); ++y)
            for (int32_t x = 0; x < int32_t(kSide); ++x) {
                const bool a = !IsClear(rest, uint32_t(x), uint32_t(y));
                const bool b = !IsClear(raised, uint32_t(x), uint32_t(y));
                covered += a;
                beyond += a && !figure.Holds(x, y);
                if (a == b) continue;
                ++changed;
                strays += !armAtRest.Holds(x, y) && !armRaised.Holds(x, y);
            }
        EXPECT_GT(covered, 400u);
        EXPECT_EQ(beyond, 0u);
        EXPECT_EQ(strays, 0u);
        EXPECT_GT(changed, 40u);
        // Where the arm hung is bare now; where it points, covered.
        EXPECT_FALSE(IsClear(rest, uint32_t(restX), uint32_t(restY)));
        EXPECT_TRUE(IsClear(raised, uint32_t(restX), uint32_t(restY)));
        EXPECT_TRUE(IsClear(rest, uint32_t(upX), uint32_t(upY)));
        EXPECT_FALSE(IsClear(raised, uint32_t(upX), uint32_t(upY)));
        gpm_UnloadAll();
    }
}

}  // namespace
