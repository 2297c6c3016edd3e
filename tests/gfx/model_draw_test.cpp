// The rigid model draws' shared parts on the null executor: the switches,
// the group draw rule and its counters, the shared shader constants, the
// mirror plane's reflection and ramps, and the projector table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gsys_fixture.h"

namespace {

using gfx8::rec::kAny;
using gfx8::rec::MatchExactly;
using gfx8::rec::Op;
using gsystest::GsysTest;

struct Vec4 {
    float v[4];
};

// The constant is read back from the device rather than from the caller's data. c starts at zero,
// and a failed read prints the register number. EXPECT is used because gtest's ASSERT macros
// cannot stand in a function that returns a value.
Vec4 VsConstant(uint32_t reg) {
    Vec4 c{};
    EXPECT_EQ(Ghw::GetDevice()->GetVertexShaderConstant(reg, c.v, 1), gfx8::OK) << reg;
    return c;
}
Vec4 PsConstant(uint32_t reg) {
    Vec4 c{};
    EXPECT_EQ(Ghw::GetDevice()->GetPixelShaderConstant(reg, c.v, 1), gfx8::OK) << reg;
    return c;
}
// Components are compared one at a time within an absolute 1e-5, and a failure names the
// register's label and the component's index.
void ExpectVec4(const Vec4& got, float x, float y, float z, float w, const char* what) {
    const float want[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got.v[i], want[i], 1e-5f) << what << " [" << i << "]";
}

// A toggle returns the new state, so from both on the first call gives 0 and the third gives 1
// again. The closing reset meets one switch on and one off, which tells setting both to 1 apart
// from flipping them.
TEST(ModelSwitches, EachFlipsItsOwnAndTheResetTurnsBothBackOn) {
    model_ResetDraws();
    EXPECT_EQ(model_ToggleSegmentedDraw(), 0);
    EXPECT_EQ(model_Switches.skinned, 1);
    EXPECT_EQ(model_ToggleSkinnedDraw(), 0);
    EXPECT_EQ(model_ToggleSegmentedDraw(), 1);
    EXPECT_EQ(model_Switches.segmented, 1);
    EXPECT_EQ(model_Switches.skinned, 0);
    model_ResetDraws();
    EXPECT_EQ(model_Switches.segmented, 1);
    EXPECT_EQ(model_Switches.skinned, 1);
}

// A kind-1 group's header (no indices are read by the draw).
std::vector<uint8_t> GroupBytes(uint32_t first, uint16_t count, uint32_t strip, uint32_t span) {
    // The header is zeroed first, so the fields not written here read as 0. The index count is a
    // 16-bit field and is copied as two bytes; the other three are 32-bit writes.
    std::vector<uint8_t> b(40, 0);
    gpm_WriteU32(&b[kGroupFirstIndex], first);
    std::memcpy(&b[kGroupIndexCount], &count, 2);
    gpm_WriteU32(&b[kGroupStrip], strip);
    gpm_WriteU32(&b[kGroupVertexSpan], span);
    return b;
}

// A list draws count / 3 triangles, so both 30 and 31 indices give 10, while a strip draws count -
// 2, so 12 gives 10 and 3 gives 1. The start index handed to the device is the binding's base plus
// the group's first index, 40 + 5 = 45.
TEST_F(GsysTest, AGroupDrawsItsTrianglesFromTheBindingsBaseAndCountsThem) {
    Open();
    const struct {
        uint16_t count;
        uint32_t strip, span;
        uint32_t type, primitives, lists, strips;
    } cases[] = {
        {30, 0, 19, gfx8::PT_TRIANGLELIST, 10, 1, 0},
        {31, 0, 7, gfx8::PT_TRIANGLELIST, 10, 1, 0},  // the spare index is left
        {12, 1, 11, gfx8::PT_TRIANGLESTRIP, 10, 0, 1},
        {3, 7, 2, gfx8::PT_TRIANGLESTRIP, 1, 0, 1},  // any non-zero flag is a strip
        // Too short for a triangle: nothing is drawn or counted.
        {2, 0, 1, 0, 0, 0, 0},
        {2, 1, 1, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, 0, 0},
    };
    // Buffers big enough for every case's draw, set on the device.
    gfx8::Device* d = Ghw::GetDevice();
    // The furthest vertex a case can reach is the base of 100 plus the span of 19, and the
    // furthest index is 45 + 31, so 200 of each is enough.
    gfx8::VertexBuffer* vb = nullptr;
    gfx8::IndexBuffer* ib = nullptr;
    ASSERT_EQ(d->CreateVertexBuffer(200 * 44, 0, 0x252, gfx8::POOL_MANAGED, &vb), gfx8::OK);
    ASSERT_EQ(d->CreateIndexBuffer(200 * 2, 0, gfx8::FMT_INDEX16, gfx8::POOL_MANAGED, &ib), gfx8::OK);
    d->SetStreamSource(0, vb, 44);
    d->SetIndices(ib, 100);
    d->SetVertexShader(0x252);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    const ModelBinding binding{vb, ib, 100, 40, 44, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The counters are compared as absolute numbers, so each case needs a new frame. The log
        // is cleared after that, which keeps the frame's own device calls out of the exact match
        // below.
        gsys_BeginFrame();
        rec.ClearLog();
        std::vector<uint8_t> bytes = GroupBytes(5, c.count, c.strip, c.span);
        const ModelGroup group{bytes.data(), nullptr, nullptr};
        model_DrawGroup(&binding, &group);
        const DrawStats& s = gsys_Scene.stats;
        EXPECT_EQ(s.triangles, c.primitives);
        // The span is the highest vertex offset, not a count, so a span of 19 counts 20 vertices.
        // A group too short to draw adds none, whatever its span is.
        EXPECT_EQ(s.vertices, c.primitives ? c.span + 1 : 0);
        EXPECT_EQ(s.listCalls, c.lists);
        EXPECT_EQ(s.stripCalls, c.strips);
        if (c.primitives == 0) {
            EXPECT_TRUE(Calls().empty());
        } else {
            EXPECT_TRUE(MatchExactly(Calls(), {Op(gfx8::Method::DrawIndexedPrimitive,
                                                   {c.type, 0, c.span + 1, 45, c.primitives})}));
        }
    }
    Ghw::EndScene();
    // The buffers are taken off the device before their references are dropped, so no stream or
    // index binding is left on them.
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

// Scene lights, draw alpha, viewport, camera and fog are all set before model_SetShaderConstants
// gathers them into registers. Only the fog changes between passes, so the other registers must
// come out the same each time.
TEST_F(GsysTest, TheSharedShaderConstantsComeFromTheSceneTheSunTheCameraAndTheFog) {
    Open();
    SceneLightRecord lights{};
    lights.sunOn = 1;
    lights.sun[0] = 0.9f, lights.sun[1] = 0.8f, lights.sun[2] = 0.7f;
    lights.sky[0] = 0.4f, lights.sky[1] = 0.6f, lights.sky[2] = 1.0f;
    lights.ground[0] = 0.2f, lights.ground[1] = 0.2f, lights.ground[2] = 0.0f;
    lights.hemisphere = 1.0f;
    gsys_SetSceneLights(&lights);
    gsys_Scene.constants[kSceneDrawAlpha] = 0.25f;
    gsys_SetViewport(0, 0, 640, 480);
    RenderMatrix view;
    math_MatTranslate(&view, -1.0f, -2.0f, -3.0f);  // the camera at (1, 2, 3)
    gsys_SetCamera(&view, 90.0f);
    // These two projection terms turn a view depth z into z * p33 + p43. The fog start and end are
    // expected in that projected form, not as plain distances.
    const float p33 = gsys_Camera.projection.m[2][2], p43 = gsys_Camera.projection.m[3][2];
    float sun[3];
    gsys_SunDirection(sun);
    // The sun's direction is not assumed to be of unit length. VS 16 expects it normalised and
    // negated.
    const float len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);

    // The mode is 1 in every row, so it is the range alone that turns the fog off here. With 50 to
    // 50 only the divisions by end - start are lost and 6 / 50 = 0.12 still stands; with 0 to 0
    // the division by the end goes as well.
    const struct {
        float start, end;
        int32_t mode;
        bool fogOn;
    } fogs[] = {{10.0f, 200.0f, 1, true}, {50.0f, 50.0f, 1, false}, {0.0f, 0.0f, 1, false}};
    for (const auto& f : fogs) {
        SCOPED_TRACE(f.end);
        gsys_SetFogRange(f.start, f.end, f.mode);
        model_SetShaderConstants();
        // The draw alpha of 0.25 is expected twice, here in w and again in the w of VS 18.
        ExpectVec4(VsConstant(10), 0.0f, 0.5f, 1.0f, 0.25f, "VS 10");
        ExpectVec4(VsConstant(11), 0.2f, 0.2f, 0.0f, 0.0f, "VS 11 ground");
        ExpectVec4(VsConstant(12), 0.4f, 0.6f, 1.0f, 0.0f, "VS 12 sky");
        ExpectVec4(VsConstant(13), 0.0f, 0.0f, 0.0f, 0.0f, "VS 13 untouched");
        ExpectVec4(VsConstant(14), -1.0f, 1.0f, 1.0f, 1.0f, "VS 14");
        ExpectVec4(VsConstant(15), 0.9f, 0.8f, 0.7f, 0.0f, "VS 15 sun");
        ExpectVec4(VsConstant(16), -sun[0] / len, -sun[1] / len, -sun[2] / len, 0.8f, "VS 16");
        ExpectVec4(VsConstant(17), 1.0f, 2.0f, 3.0f, 1.0f, "VS 17 camera");
        ExpectVec4(VsConstant(18), 0.0f, 0.0f, 0.0f, 0.25f, "VS 18 draw alpha");
        const float zs = p33 * f.start + p43, ze = p33 * f.end + p43;
        if (f.fogOn) {
            ExpectVec4(VsConstant(19), 6.0f / f.end, 0.0f, 0.0f, 0.0f, "VS 19");
            ExpectVec4(VsConstant(20), zs, 1.0f / (ze - zs), 1.0f, 1.1f / (ze - zs), "VS 20");
        } else {
            // Fog off: the scales that would be infinite are 0.
            ExpectVec4(VsConstant(19), f.end == 0.0f ? 0.0f : 6.0f / f.end, 0.0f, 0.0f, 0.0f, "VS 19");
            ExpectVec4(VsConstant(20), zs, 0.0f, 1.0f, 0.0f, "VS 20");
        }
        ExpectVec4(PsConstant(4), 0.9f, 0.8f, 0.7f, 0.0f, "PS 4 sun");
        // The pixel shader's ambient is the mean of sky and ground: (0.4 + 0.2) / 2 = 0.3, (0.6 +
        // 0.2) / 2 = 0.4 and (1.0 + 0.0) / 2 = 0.5.
        ExpectVec4(PsConstant(5), 0.3f, 0.4f, 0.5f, 0.0f, "PS 5 ambient");
    }
    // With the sun off its colour registers are zero.
    lights.sunOn = 0;
    gsys_SetSceneLights(&lights);
    model_SetShaderConstants();
    // The record still holds the sun's colour of 0.9, 0.8, 0.7, so the zeros here can come only
    // from the sunOn switch.
    ExpectVec4(VsConstant(15), 0.0f, 0.0f, 0.0f, 0.0f, "VS 15 sun off");
    ExpectVec4(PsConstant(4), 0.0f, 0.0f, 0.0f, 0.0f, "PS 4 sun off");
}

// A special record's header with its plane.
std::vector<uint8_t> MirrorBytes(RenderVec point, RenderVec normal) {
    // The plane lies after the first 32-bit word: its point in bytes 4 to 15 and its normal in
    // bytes 16 to 27. The rest of the header stays zero.
    std::vector<uint8_t> b(kModelSpecialHeaderSize, 0);
    gpm_WriteU32(&b[0], 1);
    const float v[6] = {point.x, point.y, point.z, normal.x, normal.y, normal.z};
    std::memcpy(&b[4], v, sizeof v);
    return b;
}

// The ramp matrices take positions in camera space, so the world point goes through the current
// view first. The result therefore depends on the camera set at the time of the call.
float RampU(const RenderMatrix& t, RenderVec world) {
    float cam[4];
    math_MatTransformVec4(&gsys_Camera.view, &world, cam);
    const RenderVec c{cam[0], cam[1], cam[2]};
    float uv[4];
    math_MatTransformVec4(&t, &c, uv);
    return uv[0];
}

// With d the distance in front of the plane, the first ramp gives 1 + d / 2 and the second 1 + d /
// 8. The point at x = 2 has d = 1, hence 1.5 and 1.125; the one at x = 7 has d = -4, hence -1 and
// 0.5. The view is both turned and moved, so ramps that left out either part would miss these
// values.
TEST_F(GsysTest, TheMirrorRampsGiveOneOnThePlaneAndRiseWithTheDistanceInFront) {
    Open();
    gsys_SetViewport(0, 0, 640, 480);
    RenderMatrix view;
    math_MatRotateY(&view, 0.7f);
    view.m[3][0] = 4.0f, view.m[3][1] = -1.0f, view.m[3][2] = 9.0f;
    gsys_SetCamera(&view, 70.0f);
    // The model's plane y = 2 facing +y, the model turned a quarter about z
    // and moved: in the world the plane is x = -2 + 5 facing -x.
    RenderMatrix input;
    math_MatRotateZ(&input, static_cast<float>(M_PI / 2));
    input.m[3][0] = 5.0f, input.m[3][1] = 1.0f, input.m[3][2] = -3.0f;
    // The quarter turn takes the point (7, 2, 1) to (-2, 7, 1), and the move then puts it at (3,
    // 8, -2). The normal (0, 1, 0) becomes (-1, 0, 0) and must not pick up the move.
    const std::vector<uint8_t> special = MirrorBytes({7.0f, 2.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    RenderVec p, n;
    model_MirrorPlane(special.data(), &input, &p, &n);
    EXPECT_NEAR(n.x, -1.0f, 1e-5f);
    EXPECT_NEAR(n.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    RenderMatrix t1, t2;
    model_MirrorRamps(&p, &n, &t1, &t2);
    const struct {
        RenderVec world;
        float u1, u2;
    } points[] = {
        {{3.0f, 10.0f, -4.0f}, 1.0f, 1.0f},    // on the plane
        {{2.0f, -3.0f, 8.0f}, 1.5f, 1.125f},   // one unit in front
        {{7.0f, 0.0f, 0.0f}, -1.0f, 0.5f},     // four behind
    };
    for (const auto& c : points) {
        EXPECT_NEAR(RampU(t1, c.world), c.u1, 1e-4f) << c.world.x;
        EXPECT_NEAR(RampU(t2, c.world), c.u2, 1e-4f) << c.world.x;
    }
    // The reflection through that plane keeps its points and mirrors the rest.
    const RenderMatrix r = *math_MatReflect(&p, &n);
    // This point is two units in front of the plane x = 3, so its image is two units behind at x =
    // 5, with y and z unchanged.
    const RenderVec in{1.0f, 4.0f, 2.0f};
    float out[4];
    math_MatTransformVec4(&r, &in, out);
    EXPECT_NEAR(out[0], 5.0f, 1e-5f);
    EXPECT_NEAR(out[1], 4.0f, 1e-5f);
    EXPECT_NEAR(out[2], 2.0f, 1e-5f);
}

// A model of one render model with n projectors, each its index as the
// direction's x and a translation by it in its matrix.
struct ProjectorModel {
    // The projectors point into the byte buffers, and the header points at this object's own
    // rmodel. The vectors must not be resized after construction, and a copy of the object would
    // still refer to the first one.
    explicit ProjectorModel(int32_t n) : bytes(n, std::vector<uint8_t>(kModelProjectorSize, 0)), projectors(n) {
        for (int32_t i = 0; i < n; ++i) {
            const float d[3] = {static_cast<float>(i), 1.0f, 0.0f};
            std::memcpy(&bytes[i][kProjectorDirection], d, sizeof d);
            RenderMatrix m;
            math_MatTranslate(&m, static_cast<float>(i), 0.0f, 0.0f);
            std::memcpy(&bytes[i][kProjectorMatrix], &m, sizeof m);
            bytes[i][200] = static_cast<uint8_t>(i + 1);  // a byte past the matrix, copied too
            // The device material is only an address to compare, unique to each projector. It
            // points at raw bytes and must never be followed. It sits in slot 1 because that is
            // the slot the table is expected to copy.
            projectors[i] = ModelProjector{bytes[i].data(), nullptr, nullptr,
                                           {nullptr, reinterpret_cast<GMaterial*>(&bytes[i][1])}};
        }
        rmodel.projectors = projectors.data();
        rmodel.projectorCount = n;
        header.blocks.rmodels[0] = &rmodel;
    }
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<ModelProjector> projectors;
    ModelRModel rmodel{};
    ModelHeader header{};
};

// The counts run below, at and above the limit of eight, and the entries kept are the first ones
// in file order. Each kept entry holds a whole copy of its record, with its matrix and direction
// brought into the object's frame.
TEST(ModelProjectors, TheTableTakesAtMostEightInTheObjectsFrame) {
    RenderMatrix object;
    math_MatRotateZ(&object, static_cast<float>(M_PI / 2));
    object.m[3][1] = 10.0f;
    // The inverse is copied out of the returned pointer, so the later matrix calls in the loop
    // cannot disturb it.
    const RenderMatrix inverse = *math_MatInverse(&object);
    for (int32_t n : {0, 3, 8, 9, 40}) {
        SCOPED_TRACE(n);
        // The count starts at -1, so the pass with no projectors shows that a 0 is really written.
        model_Words.projectorCount = -1;
        ProjectorModel m(n);
        model_PrepareProjectors(&m.header, &object);
        const int32_t kept = n < 8 ? n : 8;
        ASSERT_EQ(model_Words.projectorCount, kept);
        for (int32_t i = 0; i < kept; ++i) {
            const ModelPreparedProjector& q = model_Projectors.entries[i];
            EXPECT_EQ(std::memcmp(q.record, m.bytes[i].data(), kModelProjectorSize), 0);
            EXPECT_EQ(q.deviceMaterial, m.projectors[i].deviceMaterials[1]);
            RenderMatrix r;
            math_MatTranslate(&r, static_cast<float>(i), 0.0f, 0.0f);
            const RenderMatrix want = *math_MatMultiply(&inverse, &r);
            for (int e = 0; e < 16; ++e) EXPECT_NEAR(q.matrix.m[e / 4][e % 4], want.m[e / 4][e % 4], 1e-5f) << e;
            // (i, 1, 0) turned back a quarter about z.
            EXPECT_NEAR(q.direction.x, 1.0f, 1e-5f);
            // The quarter turn undone takes (i, 1, 0) to (1, -i, 0). The object's move of 10 along
            // y does not show, since a direction is turned but not moved.
            EXPECT_NEAR(q.direction.y, -static_cast<float>(i), 1e-5f);
            EXPECT_NEAR(q.direction.z, 0.0f, 1e-5f);
        }
    }
    // A header without a render model must clear the 8 left by the last pass of the loop, and a
    // null header must also leave the count at 0.
    ModelHeader empty{};
    model_PrepareProjectors(&empty, &object);
    EXPECT_EQ(model_Words.projectorCount, 0);
    model_PrepareProjectors(nullptr, &object);
    EXPECT_EQ(model_Words.projectorCount, 0);
}

}  // namespace
