// The water wakes: their records, the disc, and their draws on the graphics
// layer's null executor behind the recorder, over the mkimage textures.
#include "render/wake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "image_layer.h"
#include "mkimage/tga_write.h"
#include "mkimage/wake_images.h"
#include "platform/gfx8/core/core.h"
#include "render/render.h"
#include "render/render_buffers.h"
#include "world/obj_motion.h"

using namespace gfx8::rec;

namespace {

// One whole unit in 16.16 fixed point, the form of the wake positions.
constexpr int32_t kUnit = 65536;

// Goes through the whole array instead of stopping at the first free record, so a live record
// behind a gap would be counted too.
int32_t Live() {
    int32_t n = 0;
    for (const WakeRecord& r : wake_Records) n += r.active != 0;
    return n;
}

// The records are one global array, so they are cleared on both sides of each test.
class WakeRecords : public ::testing::Test {
protected:
    void SetUp() override { wake_Reset(); }
    void TearDown() override { wake_Reset(); }
};

// Positions are rounded down to a multiple of two units by clearing their low 17 bits. Down means
// towards minus infinity: -0.1 units becomes -2, and one step below -2 units becomes -4.
TEST_F(WakeRecords, AnAddedWakeSitsOnEvenUnitsWithItsStrength) {
    struct Case {
        int32_t x, y, wantX, wantY;
    } cases[] = {
        {static_cast<int32_t>(3.9 * kUnit), static_cast<int32_t>(-0.1 * kUnit), 2 * kUnit, -2 * kUnit},
        {4 * kUnit, -4 * kUnit, 4 * kUnit, -4 * kUnit},
        {kUnit * 2 - 1, -kUnit * 2 - 1, 0, -4 * kUnit},
        {INT32_MAX, INT32_MIN, INT32_MAX & ~0x1FFFF, INT32_MIN},
    };
    for (const Case& c : cases) {
        // Puts each case's wake in record 0, where it is looked up.
        wake_Reset();
        wake_Add(c.x, c.y, 0.75f);
        const WakeRecord& r = wake_Records[0];
        EXPECT_EQ(r.active, 1u);
        EXPECT_EQ(r.x, c.wantX) << c.x;
        EXPECT_EQ(r.y, c.wantY) << c.y;
        EXPECT_EQ(r.age, 0);
        EXPECT_EQ(r.strength, 0.75f);
        // A new wake has no intensity until its first update, however strong it is.
        EXPECT_EQ(r.intensity, 0.0f);
    }
}

// Up to age 12 the intensity is strength * age / 12, after that strength * (32 - age) / 20. With
// strength 0.5, age 6 gives 0.25, age 12 gives 0.5, age 22 gives 0.25 again and age 31 gives
// 0.025.
TEST_F(WakeRecords, IntensityGrowsOverTwelveStepsAndFadesUntilTheWakeEndsAtThirtyTwo) {
    const float s = 0.5f;
    wake_Add(0, 0, s);
    struct Case {
        int32_t age;
        float intensity;
    } cases[] = {{1, s / 12}, {6, s / 2}, {11, s * 11 / 12}, {12, s}, {22, s / 2}, {31, 0.05f * s}};
    // Runs on across the cases, so their ages have to be in rising order.
    int32_t age = 0;
    for (const Case& c : cases) {
        while (age < c.age) {
            wake_Update();
            ++age;
        }
        ASSERT_EQ(wake_Records[0].age, c.age);
        EXPECT_FLOAT_EQ(wake_Records[0].intensity, c.intensity) << "age " << c.age;
    }
    // The 32nd step ends the wake and also clears its record, age included.
    wake_Update();
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(wake_Records[0].age, 0);
}

// A full array refuses the new wake and does not overwrite an old one. The extra wake lies at -10
// units, where none of the others are, so its position tells whether it got in.
TEST_F(WakeRecords, A129thWakeIsDroppedAndAnEndedOneMakesRoom) {
    for (int32_t i = 0; i < kWakeRecords; ++i) wake_Add(i * 2 * kUnit, 0, 1.0f);
    wake_Add(-10 * kUnit, 0, 1.0f);
    EXPECT_EQ(Live(), kWakeRecords);
    for (const WakeRecord& r : wake_Records) EXPECT_NE(r.x, -10 * kUnit);
    // Only the last one ends: the array stays packed with a free last record.
    for (int32_t i = 0; i < kWakeRecords - 1; ++i) wake_Records[i].age = 0;
    // One step short of its end, so the next update ends this wake and only ages the rest.
    wake_Records[kWakeRecords - 1].age = kWakeLifeSteps - 1;
    wake_Update();
    EXPECT_EQ(Live(), kWakeRecords - 1);
    EXPECT_EQ(wake_Records[kWakeRecords - 1].active, 0u);
    // The freed record is the first free one, so the new wake goes there.
    wake_Add(-10 * kUnit, 0, 1.0f);
    EXPECT_EQ(wake_Records[kWakeRecords - 1].x, -10 * kUnit);
}

// The live records stay packed at the front and keep their order. When a record ends and the later
// ones move down, the same index has to be stepped again; going straight on would let the second
// ended wake, now in record 1, miss its step and stay alive.
TEST_F(WakeRecords, EndedWakesMoveTheLaterOnesDownAndTheMovedOneStillAges) {
    for (int32_t i = 0; i < 5; ++i) wake_Add(i * 2 * kUnit, 0, 1.0f);
    // Records 1 and 2 end on this step; 2 is stepped after moving into 1.
    const int32_t ages[5] = {3, 31, 31, 10, 0};
    for (int32_t i = 0; i < 5; ++i) wake_Records[i].age = ages[i];
    wake_Update();
    ASSERT_EQ(Live(), 3);
    // The wakes were added at 0, 2, 4, 6 and 8 units, so 0, 6 and 8 are left. Each has aged
    // exactly once: 3 to 4, 10 to 11 and 0 to 1.
    const int32_t wantX[3] = {0, 6 * kUnit, 8 * kUnit}, wantAge[3] = {4, 11, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(wake_Records[i].x, wantX[i]) << i;
        EXPECT_EQ(wake_Records[i].age, wantAge[i]) << i;
    }
    // The records left free behind the moved ones must not remain as live copies.
    EXPECT_EQ(wake_Records[3].active, 0u);
}

// Nine rings of 19 vertices make 171, and the 8 gaps between rings with 18 quads of two triangles
// make 288. A vertex is found at ring * 19 + step, with 20 degrees to a step.
TEST(WakeDisc, RingsRunOutwardAndTrianglesJoinNeighbouringRings) {
    static WakeVertex v[kWakeDiscVertices];
    static uint16_t idx[kWakeDiscIndices];
    wake_BuildDisc(v, idx);
    EXPECT_EQ(kWakeDiscVertices, 171);
    EXPECT_EQ(kWakeDiscTriangles, 288);
    const WakeVertex& outer = v[8 * 19 + 0];
    EXPECT_FLOAT_EQ(outer.x, 0.0f);
    EXPECT_FLOAT_EQ(outer.y, 0.0f);
    EXPECT_FLOAT_EQ(outer.z, 20.25f);
    EXPECT_EQ(outer.diffuse, 0xFF606060u);
    EXPECT_EQ(outer.specular, 0u);
    // The 19th vertex lies where the first one does but has its own texture coordinates, so the
    // texture runs on to 4 at the seam and does not jump back to 0.
    const WakeVertex& last = v[8 * 19 + 18];
    EXPECT_NEAR(last.x, 0.0f, 1e-4);  // 360 degrees closes the ring
    EXPECT_NEAR(last.z, 20.25f, 1e-4);
    EXPECT_FLOAT_EQ(last.u0, 4.0f);
    EXPECT_FLOAT_EQ(last.v0, 2.0f);
    EXPECT_FLOAT_EQ(last.u1, 1.0f);
    EXPECT_FLOAT_EQ(last.v1, 1.0f);
    const WakeVertex& inner = v[4];  // ring 0 at 80 degrees
    // Checks the radius alone, 0.25 for the innermost ring, so the test does not depend on the
    // direction of turning.
    EXPECT_NEAR(inner.x * inner.x + inner.z * inner.z, 0.25f * 0.25f, 1e-6);
    // Each quad is cut the same way: with a on the inner ring and b outside it, the triangles are
    // (a, b, b+1) and (a, b+1, a+1). The last quad has a = 150 and b = 169, which gives the tail
    // 150, 170, 151.
    const std::vector<uint16_t> first(idx, idx + 6), tail(idx + kWakeDiscIndices - 3, idx + kWakeDiscIndices);
    EXPECT_EQ(first, (std::vector<uint16_t>{0, 19, 20, 0, 20, 1}));
    EXPECT_EQ(tail, (std::vector<uint16_t>{150, 170, 151}));
    for (uint16_t i : idx) EXPECT_LT(i, kWakeDiscVertices);
}

// The scroll repeats after 1024 steps, so 1624 gives the same as 600. u moves by 1/512 a step and
// drops whole turns: 600/512 leaves 0.171875. v moves by -3/256 a step, and its whole turns are
// kept: -7.03125 at step 600.
TEST(WakeScroll, TheStageMatrixMovesTheFirstTexture) {
    struct Case {
        uint32_t step;
        float du, dv;
    } cases[] = {{0, 0.0f, 0.0f}, {600, 0.171875f, -7.03125f}, {1024 + 600, 0.171875f, -7.03125f},
                 {1023, 511.0f / 512, -1023 * 3.0f / 256}};
    for (const Case& c : cases) {
        RenderMatrix m;
        wake_ScrollMatrix(c.step, &m);
        // (u, v) as the stage takes two coordinates: (u, v, 1, 0).
        const float u = 0.5f, v = 2.0f, in[4] = {u, v, 1.0f, 0.0f};
        float out[4] = {};
        // A row vector times the matrix. The third input is 1 and the fourth 0, so the offset has
        // to be in the third row; in the fourth, where a translation usually is, it would have no
        // effect.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) out[col] += in[row] * m.m[row][col];
        EXPECT_FLOAT_EQ(out[0], u + c.du) << c.step;
        EXPECT_FLOAT_EQ(out[1], v + c.dv) << c.step;
    }
}

// Lists divide and drop the rest, so 9 vertices make 3 triangles and 7 make 3 lines. Strips and
// fans subtract, so a strip of 5 makes 3 triangles. Types outside the five make nothing.
TEST(WakePrimitives, EachTypeCountsItsPrimitivesAndTooFewVerticesMakeNone) {
    struct Case {
        int32_t type, count, primitives;
    } cases[] = {
        {kWakePrimTriangleList, 9, 3}, {kWakePrimTriangleList, 2, 0}, {kWakePrimTriangleStrip, 5, 3},
        {kWakePrimTriangleFan, 2, 0},  {kWakePrimTriangleFan, 1, 0},  {kWakePrimTriangleFan, 0, 0},
        {kWakePrimTriangleFan, -5, 0}, {kWakePrimLineList, 7, 3},     {kWakePrimLineStrip, 4, 3},
        {kWakePrimLineStrip, 1, 0},    {1, 10, 0},                     {7, 10, 0},
        {0, 10, 0},                    {kWakePrimLineStrip, INT32_MIN, 0},
    };
    // A result of zero or less is taken as none, since a fan of 1 may well come out negative.
    // INT32_MIN checks that the subtraction does not wrap round to a large positive count.
    for (const Case& c : cases)
        EXPECT_EQ(wake_PrimitiveCount(c.type, c.count) > 0 ? wake_PrimitiveCount(c.type, c.count) : 0, c.primitives)
            << c.type << " of " << c.count;
}

// The layer open on the null executor over a folder holding the two
// textures, the wake objects made as the mission start makes them, inside
// a scene.
class WakeDraw : public imgtest::ImageLayerTest {
protected:
    // The order matters: the textures have to be in the folder before wake_LoadTextures looks for
    // them, and the log is cleared last so that it holds only what the test itself causes.
    void SetUp() override {
        ImageLayerTest::SetUp();
        render_Reset();
        world_StepCounter = 0;
        if (withTextures) {
            Place(imgtest::Source::Loose, "wake5.tga", tga_Encode(kWakeImageSize, kWakeImageSize, wake_RippleImage()));
            Place(imgtest::Source::Loose, "wakegrad.tga", tga_Encode(kWakeImageSize, kWakeImageSize, wake_FadeImage()));
        }
        wake_Init();
        wake_LoadTextures();
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        rec.ClearLog();
    }
    // The wake's textures and buffers and the shared buffers are let go while the layer is still
    // open. The report count is read after that, so reports made by the releases count too.
    void TearDown() override {
        wake_ReleaseTextures();
        wake_ReleaseBuffers();
        render_SharedIB.Release();
        render_Reset();
        world_StepCounter = 0;
        EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
        ImageLayerTest::TearDown();
    }
    // The pointers lead into the recorded log, so they must not be used after the log is cleared.
    std::vector<const Entry*> Of(gfx8::Method m) const {
        std::vector<const Entry*> out;
        for (const Entry& e : Calls())
            if (e.method == m) out.push_back(&e);
        return out;
    }
    static gfx8::Matrix Translation(float x, float y, float z) {
        gfx8::Matrix m{};
        float* f = reinterpret_cast<float*>(&m);
        // The diagonal. The offset goes into elements 12 to 14, the fourth row, as the layer
        // multiplies row vectors.
        f[0] = f[5] = f[10] = f[15] = 1.0f;
        f[12] = x;
        f[13] = y;
        f[14] = z;
        return m;
    }
    // Read by SetUp, so a derived fixture has to change it before calling the base.
    bool withTextures = true;
};

TEST_F(WakeDraw, InitMakesTheDiscBuffersFilledAndTheSharedBuffer) {
    const WakeObjects& o = wake_Objects;
    ASSERT_NE(o.discVertices, nullptr);
    ASSERT_NE(o.discIndices, nullptr);
    ASSERT_NE(render_SharedVB.buffer, nullptr);
    // 171 vertices of 36 bytes each: three floats, two colours and four texture coordinates.
    EXPECT_EQ(gfx8::CoreAccess::Length(o.discVertices), 6156u);
    // 288 triangles of three 16-bit indices.
    EXPECT_EQ(gfx8::CoreAccess::Length(o.discIndices), 1728u);
    static WakeVertex v[kWakeDiscVertices];
    static uint16_t idx[kWakeDiscIndices];
    wake_BuildDisc(v, idx);
    // Compares with a disc built afresh, which shows that the buffers were filled and not only
    // created.
    EXPECT_EQ(std::memcmp(gfx8::CoreAccess::Bits(o.discVertices), v, sizeof v), 0);
    EXPECT_EQ(std::memcmp(gfx8::CoreAccess::Bits(o.discIndices), idx, sizeof idx), 0);
    EXPECT_TRUE(GMaterial::IsLive(o.material));
    EXPECT_EQ(o.material->flags & GMAT_KEY_MASK, 0x651u);
    EXPECT_EQ(o.material->texture0, o.ripple);
    EXPECT_EQ(o.material->texture1, o.fade);
}

// A wake's x becomes the world z, its y the negated world x, and the water level the height: (10,
// 4) on water at 3 is drawn at (-4, 3, 10).
TEST_F(WakeDraw, EachLiveWakeDrawsTheDiscAtItsPointOnTheWaterWithItsIntensity) {
    env_WaterLevel = 3 * kUnit;
    world_StepCounter = 600;
    wake_Add(10 * kUnit, 4 * kUnit, 1.0f);
    wake_Add(-6 * kUnit, 0, 0.5f);
    // One step takes the wakes to age 1, so their intensities are 1/12 and 0.5/12. These end up in
    // the diffuse alpha of the material.
    wake_Update();
    wake_DrawAll();
    ASSERT_EQ(Of(gfx8::Method::DrawIndexedPrimitive).size(), 2u);
    gfx8::Material first{}, second{};
    first.Diffuse = {0, 0, 0, 1.0f / 12};
    first.Ambient = {0.4f, 0.4f, 0.4f, 0};
    second.Diffuse = {0, 0, 0, 0.5f / 12};
    second.Ambient = first.Ambient;
    const gfx8::Matrix at1 = Translation(-4, 3, 10), at2 = Translation(0, 3, -6);
    RenderMatrix s;
    wake_ScrollMatrix(600, &s);
    gfx8::Matrix scroll;
    std::memcpy(&scroll, &s, sizeof scroll);
    const Pattern draw = Op(gfx8::Method::DrawIndexedPrimitive, {gfx8::PT_TRIANGLELIST, 0, 171, 0, 288});
    // The states, the scroll and the vertex format are expected ahead of the first disc. Between
    // the two draws only the material and the world matrix are looked for, as nothing else differs
    // between wakes.
    EXPECT_CALLS_IN_ORDER(
        Calls(), {RS(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL), RS(gfx8::RS_AMBIENT, 0xFFFFFF),
                  RS(gfx8::RS_LIGHTING, 1), CallWithData(gfx8::Method::SetMaterial, {}, &first, sizeof first),
                  CallWithData(gfx8::Method::SetTransform, {gfx8::TS_WORLDMATRIX(0)}, &at1, sizeof at1),
                  RS(gfx8::RS_ZWRITEENABLE, 0),
                  TSS(0, gfx8::TSS_TEXTURETRANSFORMFLAGS, gfx8::TTFF_COUNT2),
                  CallWithData(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0}, &scroll, sizeof scroll),
                  Op(gfx8::Method::SetVertexShader, {kWakeDiscFvf}), draw,
                  CallWithData(gfx8::Method::SetMaterial, {}, &second, sizeof second),
                  CallWithData(gfx8::Method::SetTransform, {gfx8::TS_WORLDMATRIX(0)}, &at2, sizeof at2), draw});
}

// Ageing touches only the records, so it goes on without device objects, while the three ways of
// drawing must stop before they lock a buffer.
TEST_F(WakeDraw, WhileTheDeviceObjectsAreGoneNothingIsDrawnAndWakesKeepAgeing) {
    wake_Add(0, 0, 1.0f);
    const WakeVertex tri[3] = {};
    // As the device-loss step leaves them.
    render_SharedVB.Release();
    wake_ReleaseBuffers();
    wake_Update();
    wake_DrawAll();
    wake_DrawPrimitive(kWakePrimTriangleList, tri, 3);
    wake_DrawFan(3, tri);
    EXPECT_TRUE(Of(gfx8::Method::DrawIndexedPrimitive).empty());
    EXPECT_TRUE(Of(gfx8::Method::DrawPrimitive).empty());
    EXPECT_TRUE(Of(gfx8::Method::Lock).empty());
    EXPECT_EQ(wake_Records[0].age, 1);
    // The restore step makes them again; the wake is drawn once more.
    wake_CreateDeviceObjects();
    render_SharedVB.Create(kSharedVertexFvf, kSharedVertexStride, kSharedVertices);
    wake_DrawAll();
    wake_DrawFan(3, tri);
    // The log has not been cleared since the start, so a count of one also shows that the earlier
    // calls added nothing.
    EXPECT_EQ(Of(gfx8::Method::DrawIndexedPrimitive).size(), 1u);
    EXPECT_EQ(Of(gfx8::Method::DrawPrimitive).size(), 1u);
}

// A draw of 1024 vertices is accepted and one of 1025 refused as a whole, not cut short. Unknown
// types and counts too small for one primitive leave the buffer unlocked.
TEST_F(WakeDraw, TheGeneralDrawCopiesItsVerticesAndDrawsItsPrimitivesOrNothing) {
    std::vector<WakeVertex> v(1025);
    // x is different in each vertex, so a copy from or to the wrong place shows.
    for (size_t i = 0; i < v.size(); ++i) v[i] = WakeVertex{float(i), 1, 2, 0xFF00FF00u, 0, 0.5f, 0.5f, 0.5f, 0.5f};
    struct Case {
        int32_t type, count, primitives;  // 0: nothing locked or drawn
    } cases[] = {
        {kWakePrimTriangleList, 6, 2}, {kWakePrimTriangleStrip, 4, 2}, {kWakePrimTriangleFan, 5, 3},
        {kWakePrimLineList, 4, 2},     {kWakePrimLineStrip, 4, 3},     {kWakePrimTriangleList, 1024, 341},
        {1, 4, 0},                     {kWakePrimTriangleFan, 2, 0},   {kWakePrimTriangleFan, 0, 0},
        {kWakePrimTriangleFan, -3, 0}, {kWakePrimTriangleList, 1025, 0},
    };
    for (const Case& c : cases) {
        // Each case is judged by its own calls alone.
        rec.ClearLog();
        wake_DrawPrimitive(c.type, v.data(), c.count);
        const auto draws = Of(gfx8::Method::DrawPrimitive);
        if (c.primitives == 0) {
            EXPECT_TRUE(draws.empty()) << c.type << " of " << c.count;
            EXPECT_TRUE(Of(gfx8::Method::Lock).empty()) << c.type << " of " << c.count;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.type << " of " << c.count;
        const Entry& d = *draws[0];
        EXPECT_EQ(d.args[0], static_cast<uint32_t>(c.type));
        EXPECT_EQ(d.args[2], static_cast<uint32_t>(c.primitives));
        // Argument 1 is the first vertex of the draw, so the copy is looked for there and not at
        // the start of the buffer.
        const uint8_t* held = gfx8::CoreAccess::Bits(render_SharedVB.buffer) + d.args[1] * sizeof(WakeVertex);
        // Compares the full count, including vertices left over after the last primitive: 1024
        // make 341 triangles and one spare vertex.
        EXPECT_EQ(std::memcmp(held, v.data(), static_cast<size_t>(c.count) * sizeof(WakeVertex)), 0);
    }
    rec.ClearLog();
    // The fan helper takes the count first; 4 vertices make 2 triangles.
    wake_DrawFan(4, v.data());
    ASSERT_EQ(Of(gfx8::Method::DrawPrimitive).size(), 1u);
    EXPECT_EQ(Of(gfx8::Method::DrawPrimitive)[0]->args[0], static_cast<uint32_t>(kWakePrimTriangleFan));
    EXPECT_EQ(Of(gfx8::Method::DrawPrimitive)[0]->args[2], 2u);
}

class WakeDrawNoTextures : public WakeDraw {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, which decides by it whether to place the two textures.
        withTextures = false;
        WakeDraw::SetUp();
    }
};

// Without its textures the wake has no material, and that alone keeps wake_DrawAll from drawing,
// although the buffers are made as usual.
TEST_F(WakeDrawNoTextures, WithoutTheMaterialWakesAgeButAreNotDrawn) {
    EXPECT_EQ(wake_Objects.material, nullptr);
    wake_Add(0, 0, 1.0f);
    wake_Update();
    wake_DrawAll();
    EXPECT_TRUE(Of(gfx8::Method::DrawIndexedPrimitive).empty());
    EXPECT_EQ(wake_Records[0].age, 1);
}

}  // namespace
