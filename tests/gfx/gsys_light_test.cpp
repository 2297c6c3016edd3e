// The scene lights, the projectors' light and the sun, and the animated
// value evaluators, on the null executor.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/anim.h"
#include "gsys_fixture.h"
#include "world/world.h"

namespace {

using gsystest::GsysTest;

// The query's result is checked with EXPECT rather than ASSERT because an ASSERT macro returns
// without a value, which a function returning a Light can't do. A failed query is therefore
// recorded with its index and the test carries on.
gfx8::Light LightOf(uint32_t index) {
    gfx8::Light l{};
    EXPECT_EQ(Ghw::GetDevice()->GetLight(index, &l), gfx8::OK) << index;
    return l;
}

bool Enabled(uint32_t index) {
    int32_t on = 0;
    Ghw::GetDevice()->GetLightEnable(index, &on);
    return on != 0;
}

// Alpha is compared exactly and must be zero, while the other channels get a small tolerance for
// the arithmetic behind them.
void ExpectColour(const gfx8::ColorValue& c, float r, float g, float b, const char* what) {
    EXPECT_NEAR(c.r, r, 1e-6) << what;
    EXPECT_NEAR(c.g, g, 1e-6) << what;
    EXPECT_NEAR(c.b, b, 1e-6) << what;
    EXPECT_EQ(c.a, 0.0f) << what;
}

TEST_F(GsysTest, TheSunPointsAHairUnder225DegreesAndTenDegreesUp) {
    FixVec w;
    gsys_SunDirectionFixed(&w);
    // 16.16 fixed point: -45637 / 65536 is about -0.6964 and 11380 / 65536 about 0.1736.
    EXPECT_EQ(w.x, -45637);
    EXPECT_EQ(w.y, 11380);
    EXPECT_EQ(w.z, 45636);
    float r[3];
    gsys_SunDirection(r);
    // The float form reorders the axes: x is the negated fixed y, y the fixed z and z the fixed x.
    // These bits are -11380 / 65536, compared exactly so that no rounding slips in.
    EXPECT_EQ(gsystest::Bits(r[0]), 0xBE31D000u);
    EXPECT_EQ(r[1], 45636.0f / 65536.0f);
    EXPECT_EQ(r[2], -45637.0f / 65536.0f);
}

TEST_F(GsysTest, TheHemisphereSplitsSkyAndGroundAroundTheAmbient) {
    Open();
    SceneLightRecord in{};
    in.sky[0] = 0.4f, in.sky[1] = 0.6f, in.sky[2] = 1.0f;
    in.ground[0] = 0.2f, in.ground[1] = 0.2f, in.ground[2] = 0.0f;
    // Far from the expected 0.3, so using this field instead of deriving the ambient would show at
    // once.
    in.ambient[0] = 9.0f;  // ignored
    in.hemisphere = 0.5f;
    gsys_SetSceneLights(&in);
    const float* a = gsys_Lights.kept.ambient;
    // The ambient is the mean of sky and ground: red (0.4 + 0.2) / 2 = 0.3, blue (1.0 + 0.0) / 2 =
    // 0.5.
    EXPECT_NEAR(a[0], 0.3f, 1e-6);
    EXPECT_NEAR(a[1], 0.4f, 1e-6);
    EXPECT_NEAR(a[2], 0.5f, 1e-6);
    ASSERT_TRUE(Enabled(2) && Enabled(3));
    // Each half is the amount times half the sky-ground difference: blue 0.5 x (1.0 - 0.0) / 2 =
    // 0.25. The ground light carries the same colour negated, so it darkens what faces down.
    ExpectColour(LightOf(2).Diffuse, 0.05f, 0.1f, 0.25f, "sky half");
    ExpectColour(LightOf(3).Diffuse, -0.05f, -0.1f, -0.25f, "ground half, negative as it is");
    EXPECT_EQ(LightOf(2).Direction.y, -1.0f);
    EXPECT_EQ(LightOf(3).Direction.y, 1.0f);
    const float* k = gsys_Scene.constants;
    // The shader constants hold ambient and light already summed: red 0.3 + 0.05 = 0.35, blue 0.5
    // + 0.25 = 0.75.
    EXPECT_NEAR(k[kSceneSky + 0], 0.35f, 1e-6);
    EXPECT_NEAR(k[kSceneSky + 1], 0.5f, 1e-6);
    EXPECT_NEAR(k[kSceneSky + 2], 0.75f, 1e-6);
    EXPECT_NEAR(k[kSceneAmbient + 2], 0.5f, 1e-6);
    EXPECT_FALSE(Enabled(0));
    EXPECT_FALSE(Enabled(1));

    struct Case {
        float amount;
        float skyRed;  // the sky light's red, 0 with the lights off
        bool on;
    };
    // An amount above one acts as one: 2.5 gives red (0.4 - 0.2) / 2 = 0.1, just as 1.0 does.
    // Zero, negative and NaN amounts all switch the pair off.
    for (const Case c : {Case{2.5f, 0.1f, true}, Case{1.0f, 0.1f, true}, Case{0.0f, 0.0f, false},
                         Case{-1.0f, 0.0f, false}, Case{std::nanf(""), 0.0f, false}}) {
        in.hemisphere = c.amount;
        gsys_SetSceneLights(&in);
        EXPECT_EQ(Enabled(2), c.on) << c.amount;
        EXPECT_EQ(Enabled(3), c.on) << c.amount;
        if (c.on) {
            EXPECT_NEAR(LightOf(2).Diffuse.r, c.skyRed, 1e-6) << c.amount;
        } else {
            // With the pair off, sky and ground both fall back to the plain ambient. The pointer k
            // reads the live scene constants, so it sees each new call.
            EXPECT_EQ(k[kSceneSky + 1], k[kSceneAmbient + 1]) << c.amount;
            EXPECT_EQ(k[kSceneGround + 1], k[kSceneAmbient + 1]) << c.amount;
        }
    }
}

TEST_F(GsysTest, SunAndFillLightTravelAwayFromTheirSourcesAndTheSunColourIsKept) {
    Open();
    SceneLightRecord in{};
    in.sunOn = 1;
    in.sun[0] = 1.0f, in.sun[1] = 0.9f, in.sun[2] = 0.7f;
    in.fillOn = 1;
    in.fill[2] = 0.3f;
    gsys_SetSceneLights(&in);
    ASSERT_TRUE(Enabled(0) && Enabled(1));
    float s[3];
    gsys_SunDirection(s);
    // The fixed-point direction is only nearly of unit length, so the expected values are
    // normalised here before comparing.
    const float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    const gfx8::Light sun = LightOf(0);
    EXPECT_EQ(sun.Type, gfx8::LIGHT_DIRECTIONAL);
    EXPECT_NEAR(sun.Direction.x, -s[0] / len, 1e-6);
    EXPECT_NEAR(sun.Direction.y, -s[1] / len, 1e-6);
    EXPECT_LT(sun.Direction.y, -0.69f);  // about 44 degrees down
    EXPECT_EQ(sun.Range, 100000.0f);
    EXPECT_EQ(sun.Attenuation0, 1.0f);
    ExpectColour(sun.Diffuse, 1.0f, 0.9f, 0.7f, "sun");
    EXPECT_EQ(gsys_Scene.constants[kSceneSun + 1], 0.9f);
    // The fill's source direction has squared components 0.0225, 1 and 1.44, a length of about
    // 1.569, so its light travels at about -0.765 in z.
    const float fl = std::sqrt(0.15f * 0.15f + 1.0f + 1.44f);
    EXPECT_NEAR(LightOf(1).Direction.z, -1.2f / fl, 1e-6);
    ExpectColour(LightOf(1).Diffuse, 0, 0, 0.3f, "fill");
    in.sunOn = 0;
    in.fillOn = 0;
    gsys_SetSceneLights(&in);
    EXPECT_FALSE(Enabled(0) || Enabled(1));
    // Switching the sun off must clear both the kept colour and the shader constant, not just the
    // device light.
    EXPECT_EQ(gsys_Lights.sunColor[0] + gsys_Scene.constants[kSceneSun], 0.0f);
    // Turns the hemisphere pair on first, so that the disable call has lights to switch off.
    in.hemisphere = 1.0f;
    in.sky[0] = 1.0f;
    gsys_SetSceneLights(&in);
    gsys_DisableSceneLights();
    EXPECT_FALSE(Enabled(2) || Enabled(3));
}

TEST_F(GsysTest, TheProjectorsLightTakesItsDirectionNormalisedAndItsColourIn255ths) {
    Open();
    // A 3-4-5 triangle: dividing by the length 5 gives 0.6 and 0.8.
    const float d[3] = {0.0f, 3.0f, 4.0f};
    gsys_SetDirectionalLight(0, d, 0x7F7F7F);
    ASSERT_TRUE(Enabled(0));
    const gfx8::Light l = LightOf(0);
    EXPECT_NEAR(l.Direction.y, 0.6f, 1e-6);
    EXPECT_NEAR(l.Direction.z, 0.8f, 1e-6);
    ExpectColour(l.Diffuse, 127 * (1.0f / 255), 127 * (1.0f / 255), 127 * (1.0f / 255), "projector");
    EXPECT_EQ(l.Range, 100000.0f);
}

AnimColor Colour(uint8_t kind, uint8_t parameter, uint32_t a, uint32_t b) { return AnimColor{kind, parameter, 0, a, b}; }

TEST_F(GsysTest, AnimatedColoursFromConstantsAndRegisters) {
    struct Case {
        const char* what;
        AnimColor record;
        int32_t registerValue;  // of the record's register, where it has one
        float want[3];
    };
    constexpr float k = 1.0f / 255.0f;
    // Register rows blend from A to B by value / 65536, then truncate: at half, 127.5 becomes 127.
    // The blend isn't clamped: at -1, blue 0x80 goes to 128 + 128 = 256, above full scale.
    const Case cases[] = {
        {"not animated", Colour(0x0F, 0, 0xFFFFFF, 0xFFFFFF), 0, {0, 0, 0}},
        {"constant", Colour(0x18, 0, 0x804020, 0xFFFFFF), 0, {128 * k, 64 * k, 32 * k}},
        {"constant beside a live register", Colour(0x18, 5, 0x804020, 0xFFFFFF), 65536, {128 * k, 64 * k, 32 * k}},
        {"not animated beside a live register", Colour(0x0F, 5, 0x804020, 0xFFFFFF), 65536, {0, 0, 0}},
        {"register at half", Colour(0x71, 32, 0x0000FF, 0xFF0000), 32768, {127 * k, 0, 127 * k}},
        {"register at one", Colour(0x71, 68, 0x0000FF, 0xFF0000), 65536, {255 * k, 0, 0}},
        {"register below zero", Colour(0x71, 5, 0x000080, 0x000000), -65536, {0, 0, 256 * k}},
        {"register 69 reads 0", Colour(0x71, 69, 0x102030, 0xFFFFFF), 65536, {16 * k, 32 * k, 48 * k}},
        {"register 255 reads 0", Colour(0x71, 255, 0x102030, 0xFFFFFF), 65536, {16 * k, 32 * k, 48 * k}},
        {"a flat waveform is colour A", Colour(0x22, 0, 0x102030, 0xFFFFFF), 0, {16 * k, 32 * k, 48 * k}},
    };
    for (const Case& c : cases) {
        for (int32_t& r : ctrlreg_Values) r = 0;
        // A register number past the table is not stored, since that would write outside the
        // array; those rows expect colour A, as at register value 0.
        if (c.record.parameter < kCtrlRegCount) ctrlreg_Values[c.record.parameter] = c.registerValue;
        // Starting at -1 makes an evaluator that writes nothing fail, even in the rows that expect
        // black.
        float out[3] = {-1, -1, -1};
        anim_EvalColor(&c.record, out);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.want[i]) << c.what << ", channel " << i;
    }
    // The registers are global, so they are left at zero for whatever runs next.
    for (int32_t& r : ctrlreg_Values) r = 0;
}

TEST_F(GsysTest, AnimatedValuesIn256thsOfTheirEnds) {
    struct Case {
        const char* what;
        AnimValue record;
        int32_t registerValue;
        float want;
    };
    // Ends are scaled by 256, so the constant 3 gives 768. At a quarter, -4 to 4 gives -1024 +
    // 2048 / 4 = -512.
    const Case cases[] = {
        {"constant", AnimValue{0x18, 0, 0, 3, 100}, 0, 768.0f},
        {"not animated", AnimValue{0x05, 0, 0, 3, 100}, 0, 0.0f},
        {"constant beside a live register", AnimValue{0x18, 5, 0, 3, 100}, 65536, 768.0f},
        {"not animated beside a live register", AnimValue{0x05, 5, 0, 3, 100}, 65536, 0.0f},
        {"register at a quarter", AnimValue{0x71, 7, 0, -4, 4}, 16384, -1024.0f + 512.0f},
        {"register past the table", AnimValue{0x71, 200, 0, 2, 9}, 0, 512.0f},
        {"a flat waveform is a", AnimValue{0x21, 0, 10, -2, 9}, 0, -512.0f},
    };
    for (const Case& c : cases) {
        for (int32_t& r : ctrlreg_Values) r = 0;
        if (c.record.parameter < kCtrlRegCount) ctrlreg_Values[c.record.parameter] = c.registerValue;
        EXPECT_EQ(anim_EvalValue(&c.record), c.want) << c.what;
    }
    for (int32_t& r : ctrlreg_Values) r = 0;
}

TEST_F(GsysTest, TheWavePhaseRunsAtItsRateFromItsOffsetAndJumpsWhenTheStampWraps) {
    struct Case {
        uint32_t timeMs;
        uint16_t rate;
        uint8_t parameter;
        int32_t phase;
    };
    // Phase advances 256 a second per unit of rate and is cut to 16 bits before the offset of 256
    // per parameter step is added, so it can pass 0xFFFF: 11264 + 65280 = 76544. Time x 256 wraps
    // in 32 bits at 2^24 ms, about 4.7 hours, where the phase drops from 35127 to 0.
    for (const Case c : {Case{0, 1, 0, 0}, Case{500, 1, 0, 128}, Case{1000, 1, 0, 256}, Case{1000, 3, 0, 768},
                         Case{250, 2, 1, 128 + 256}, Case{1000, 300, 255, (76800 & 0xFFFF) + 255 * 256},
                         Case{1u << 24, 1, 0, 0}, Case{(1u << 24) - 1, 1, 0, 4294967040u / 1000 & 0xFFFF}}) {
        EXPECT_EQ(anim_WavePhase(c.timeMs, c.rate, c.parameter), c.phase)
            << c.timeMs << " ms, rate " << c.rate << ", offset " << int{c.parameter};
    }
}

TEST_F(GsysTest, PackedColoursTruncateAndCarry) {
    EXPECT_EQ(anim_PackColor(1.0f, 0.5f, 0.0f), 0x00FF7F00u);
    // 0.999 x 255 = 254.7 truncates to 0xFE, and 0.004 x 255 = 1.02 to 1.
    EXPECT_EQ(anim_PackColor(0.999f, 0.0f, 0.004f), 0x00FE0001u);
    // Channels aren't clamped: 2.0 x 255 = 510 is 0x1FE, whose ninth bit lands in green.
    EXPECT_EQ(anim_PackColor(0.0f, 0.0f, 2.0f), 0x000001FEu);  // carries into green
    // A NaN channel packs as zero and leaves the others intact.
    EXPECT_EQ(anim_PackColor(std::nanf(""), 0.0f, 1.0f), 0x000000FFu);
}

}  // namespace
