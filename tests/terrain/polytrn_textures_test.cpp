// The terrain's textures and materials on the layer's null executor behind
// the recorder, for the three device classes the capabilities give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ghw_fixture.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "runtime/game/game.h"
#include "runtime/math_fixed.h"
#include "session/session.h"
#include "terrain_device_fixture.h"
#include "terrain_fixture.h"

using namespace terraintest;

namespace {

// The classes come down to two capabilities that Make sets: one stream and pixel shaders 1.1, one
// stream and version 0.0, or no stream and version 0.0. Failure messages print the class as its
// number, 0 to 2 in this order.
enum DeviceClass { kShaders, kStreamsOnly, kNeither };

// SetUp leaves the mission name set but makes no textures. A test calls Make for its class and
// variant first and then reads the results from the globals polytrn_Maps and polytrn_Textures.
class TerrainTexturesOn : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
    }
    // The next case on a fresh process and layer.
    void Restart() {
        // Calling the two by hand keeps them paired: the case just finished is torn down, and the
        // new set-up is the one that gtest's own TearDown ends.
        TearDown();
        SetUp();
    }
    // A card of the class, the variant's maps loaded on it and its textures made.
    void Make(DeviceClass kind, const char* variant) {
        // The profile has to be in place before Open, so that the layer comes up with these
        // capabilities and polytrn_ReadDeviceFlags finds them.
        gfx8::Profile profile = gfx8::gfx8_DefaultProfile();
        profile.caps.MaxStreams = kind == kNeither ? 0 : 1;
        profile.caps.PixelShaderVersion = kind == kShaders ? gfx8::PS_VERSION(1, 1) : gfx8::PS_VERSION(0, 0);
        gfx8::gfx8_SetProfileRecord(profile);
        Open();
        ASSERT_EQ(readVariant(variant), "");
        // Lives to the end of Make, so both taking the configuration and making the textures
        // happen inside the variant.
        InVariant in(variant);
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_ReadDeviceFlags();
        // The random stream starts afresh right before the textures are made, so the noise texels
        // are the same on each run. DerivedTextures resets it again and replays the draws.
        math_ResetRandom();
        polytrn_CreateTextures();
    }
    // Gives the texels row by row without gaps, so x, y is at y * width + x, such as 100 * 512 +
    // 100 in a quadrant. The checks are EXPECT because gtest's ASSERT can't be used in a function
    // that returns a value.
    static std::vector<uint32_t> Texels(GTexture* texture) {
        int32_t width = 0, height = 0;
        EXPECT_EQ(GTexture::GetSize(texture, &width, &height), 0);
        std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
        EXPECT_EQ(GTexture::ReadPixels(texture, out.data(), 0), 0);
        return out;
    }
};

// A missing material reads as 0xDEAD, so a table row can expect absence with the same comparison
// as a flag word. The kNeither row does so for detailSingle and the second pass.
uint32_t flagsOf(const GMaterial* material) { return material ? material->flags : 0xDEAD; }

// The table holds the words that depend on the class; the literals in the loop are the ones that
// hold for all three. Restart closes each round, so the error count belongs to that case alone.
TEST_F(TerrainTexturesOn, EveryMaterialsFlagWordByDeviceClass) {
    struct Case {
        DeviceClass kind;
        int32_t streams, shaders;
        uint32_t colorDetail, color, overhead, detailSingle, secondPass;
        // Names the field whose texture detailSingle must carry as its second. Null means a
        // material without a second texture, or, for kNeither, no material at all.
        GTexture* TerrainTextures::*detailSingleSecond;
    } cases[] = {
        {kShaders, 1, 1, 0x20650, 0x20650, 0x20000, 0x1000626, 0x1020002, nullptr},
        {kStreamsOnly, 1, 0, 0x20620, 0x20620, 0x20621, 0x1000628, 0x1020002, &TerrainTextures::detail},
        {kNeither, 0, 0, 0x20620, 0x20620, 0x20621, 0xDEAD, 0xDEAD, nullptr},
    };
    for (const Case& c : cases) {
        Make(c.kind, "default");
        const TerrainTextures& t = polytrn_Textures;
        EXPECT_EQ(polytrn_Maps.streams, c.streams);
        EXPECT_EQ(polytrn_Maps.shaders, c.shaders);
        for (int32_t q = 0; q < 4; ++q) {
            EXPECT_EQ(flagsOf(t.colorDetail[q]), c.colorDetail) << c.kind << " " << q;
            EXPECT_EQ(flagsOf(t.color[q]), c.color) << c.kind;
            EXPECT_EQ(flagsOf(t.overhead[q]), c.overhead) << c.kind;
            ASSERT_NE(t.quadrant[q], nullptr);
            // Just these two bits are required here, unlike the words above, which must match
            // whole.
            EXPECT_EQ(t.quadrant[q]->flags & 0x100001u, 0x100001u);
            EXPECT_EQ(t.colorDetail[q]->texture1, t.detail);
        }
        EXPECT_EQ(flagsOf(t.clipped), 0x1060660u);
        EXPECT_EQ(t.clipped->texture1, t.clip);
        EXPECT_EQ(flagsOf(t.untextured), 256u);
        EXPECT_EQ(t.untextured->texture0, nullptr);
        EXPECT_EQ(flagsOf(t.noiseMaterial), 1064u);
        EXPECT_EQ(flagsOf(t.detailBlend), 0x1020000u);
        EXPECT_EQ(flagsOf(t.detailSingle), c.detailSingle) << c.kind;
        if (t.detailSingle) {
            EXPECT_EQ(t.detailSingle->texture1, c.detailSingleSecond ? t.*c.detailSingleSecond : nullptr);
        }
        EXPECT_EQ(flagsOf(t.detailSecondPass), c.secondPass) << c.kind;
        EXPECT_EQ(flagsOf(t.tempPlain), 0x1000626u);
        EXPECT_EQ(flagsOf(t.depthTintMaterial[0]), 0x40230u);
        EXPECT_EQ(flagsOf(t.depthTintMaterial[1]), 0x40232u);
        // Slot 3 is left out because it has neither texture nor material, which the next two
        // checks pin down.
        for (int32_t k : {0, 1, 2, 4}) EXPECT_EQ(flagsOf(t.scorchMaterial[k]), 0x300628u) << k;
        EXPECT_EQ(t.scorch[3], nullptr);
        EXPECT_EQ(t.scorchMaterial[3], nullptr);
        EXPECT_EQ(game_CountCriticalErrors(), 0);
        Restart();
    }
}

// The map kept in memory is premultiplied in both classes, while the quadrants hold the raw
// colours with shaders and the premultiplied ones without.
TEST_F(TerrainTexturesOn, ColourQuadrantsRawWithShadersElsePremultiplied) {
    for (DeviceClass kind : {kShaders, kNeither}) {
        Make(kind, "default");
        const uint32_t* premultiplied = polytrn_Maps.colorMap;
        ASSERT_NE(premultiplied, nullptr);
        // The values fit channel times alpha over 256, rounded down: 200 * 255 / 256 gives 199
        // (0xC7), and 255 * 255 / 256 gives 254 (0xFE). Full alpha itself stays 0xFF.
        EXPECT_EQ(premultiplied[100 * 1024 + 100], 0xFFC70000u);  // red 200 at alpha 255
        EXPECT_EQ(premultiplied[0], 0xFFFEFEFEu);                 // white marker
        EXPECT_EQ(premultiplied[511 * 1024 + 511], 0u);          // alpha 0: black
        EXPECT_EQ(premultiplied[700 * 1024 + 700], 0xFFC7C700u);  // yellow, bottom-right
        const std::vector<uint32_t> blue = Texels(polytrn_Textures.quadrant[2]);
        const std::vector<uint32_t> green = Texels(polytrn_Textures.quadrant[1]);
        ASSERT_EQ(blue.size(), 512u * 512u);
        EXPECT_EQ(blue[100 * 512 + 100], kind == kShaders ? 0xFF0000C8u : 0xFF0000C7u);
        EXPECT_EQ(green[100 * 512 + 100], kind == kShaders ? 0xFF00C800u : 0xFF00C700u);
        EXPECT_EQ(green[0], kind == kShaders ? 0xFFFFFFFFu : 0xFFFEFEFEu);
        Restart();
    }
}

TEST_F(TerrainTexturesOn, DerivedTextures) {
    Make(kShaders, "default");
    const TerrainTextures& t = polytrn_Textures;
    // The noise stream from its reset: a draw for the offset, one a channel.
    math_ResetRandom();
    const std::vector<uint32_t> noise = Texels(t.noise);
    ASSERT_EQ(noise.size(), 128u * 128u);
    for (int32_t i = 0; i < 64; ++i) {
        // The offset d runs from -8 to 7 and j pushes a channel further from grey: d = 5, j = 2
        // gives 135, d = -3, j = 2 gives 123. The range is 117 to 138, so no channel spills into
        // its neighbour. Red is drawn first, then green and blue, and changing that order would
        // break the replay.
        const int32_t d = static_cast<int32_t>(math_Random2() & 15) - 8;
        uint32_t expected = 0xFF000000u;
        for (int32_t shift = 16; shift >= 0; shift -= 8) {
            const int32_t j = static_cast<int32_t>(math_Random2() & 3);
            expected |= static_cast<uint32_t>(128 + d + (d >= 0 ? j : -j)) << shift;
        }
        ASSERT_EQ(noise[i], expected) << i;
    }
    // The depth tint: white, its alpha the mean of four ramp bytes (100, 102, 100, 102).
    EXPECT_EQ(Texels(t.depthTint)[200 * 256 + 25], 0x65FFFFFFu);
    // The grey is the same in both texels; the alpha alone goes from 0 to 255 between them.
    const std::vector<uint32_t> clip = Texels(t.clip);
    EXPECT_EQ(clip[4], 0x00808080u);
    EXPECT_EQ(clip[7], 0xFF808080u);
    const std::vector<uint32_t> temp = Texels(t.temp);
    EXPECT_EQ(temp[0], 0xFFFFC040u);
    EXPECT_EQ(temp[1], 0xFFFF40C0u);
    // The faded detail: the checker's 160 and 96 a 32nd of the way from grey.
    const std::vector<uint32_t> faded = Texels(t.detailFaded);
    // Worked out from grey 128: 96 is 32 below, so a 32nd of the way is 127 (0x7F); 160 is 32
    // above and gives 129 (0x81).
    EXPECT_EQ(faded[0], 0xFF7F7F7Fu);
    EXPECT_EQ(faded[8], 0xFF818181u);
}

TEST_F(TerrainTexturesOn, AColourMapOtherThan1024SquareIsACriticalError) {
    Make(kShaders, "color-512");
    // An ASSERT, since the message of error 0 is read next.
    ASSERT_EQ(game_CountCriticalErrors(), 1);
    const std::string error = game_FormatCriticalError(0);
    EXPECT_NE(error.find("Polytrn"), std::string::npos) << error;
    EXPECT_NE(error.find("colortga"), std::string::npos) << error;
    EXPECT_EQ(polytrn_Maps.colorMap, nullptr);
    EXPECT_EQ(polytrn_Textures.quadrant[0], nullptr);
    // The noise doesn't depend on the colour map, so its missing material shows that the refusal
    // stops more than the quadrants.
    EXPECT_EQ(polytrn_Textures.noiseMaterial, nullptr);
}

TEST_F(TerrainTexturesOn, AMissingColourMapIsACriticalFileError) {
    polytrn_BeginRead();
    Make(kNeither, "default");
    polytrn_FreeMaps();
    // The name is changed after Make, because Make reads the variant's configuration, and before
    // polytrn_TakeConfig, which hands the changed one on.
    std::snprintf(polytrn_Read.config.colorMapName, kTerrainNameSize, "nowhere.tga");
    {
        // The one inside Make ended with that call, so the second attempt needs its own.
        InVariant in("default");
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_CreateTextures();
    }
    ASSERT_EQ(game_CountCriticalErrors(), 1);
    const std::string error = game_FormatCriticalError(0);
    EXPECT_NE(error.find("Critical file not found"), std::string::npos) << error;
    EXPECT_NE(error.find("colormap"), std::string::npos) << error;
}

// The detail materials' stage lists: with shaders a third stage brings in
// the colour map's light level; the second pass adds one onto the other.
TEST_F(TerrainTexturesOn, TheDetailMaterialsCarryTheirStageListsByDeviceClass) {
    using namespace gfx8;
    // The modulate factors balance out: with shaders 2 * 2 * 2 = 8 times the light level, without
    // them 2 * 4 = 8 and no third stage. That is why the second stage is 2X in one case and 4X in
    // the other.
    const GMatStage tile{TOP_SELECTARG1, 0, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE2X, 0, TA_TEXTURE, TA_DIFFUSE, 0};
    const GMatStage detail2x{TOP_SELECTARG1, 0, TA_CURRENT, TA_DIFFUSE, TOP_MODULATE2X, 0, TA_TEXTURE, TA_CURRENT, 0};
    const GMatStage detail4x{TOP_SELECTARG1, 0, TA_CURRENT, TA_DIFFUSE, TOP_MODULATE4X, 0, TA_TEXTURE, TA_CURRENT, 0};
    const GMatStage level{TOP_SELECTARG1, 0,          TA_CURRENT, TA_DIFFUSE, TOP_MODULATE2X,
                          0,              TA_CURRENT, TA_CURRENT | TA_ALPHAREPLICATE, 0};
    struct Case {
        DeviceClass kind;
        uint32_t stages;
        GMatStage second;
        bool hasSecondPass;
    } cases[] = {{kShaders, 3, detail2x, true}, {kStreamsOnly, 2, detail4x, true}, {kNeither, 2, detail4x, false}};
    // Compares the raw bytes, so a difference in any field counts, the trailing zero included.
    auto same = [](const GMatStage& a, const GMatStage& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case& c : cases) {
        // Restarting at the top keeps the continue further down from skipping it.
        Restart();
        Make(c.kind, "default");
        const TerrainTextures& t = polytrn_Textures;
        ASSERT_NE(t.detailBlend, nullptr);
        const GMatPermutation* blend = t.detailBlend->permutation;
        ASSERT_NE(blend, nullptr) << c.kind;
        EXPECT_EQ(blend->count, c.stages) << c.kind;
        EXPECT_EQ(blend->blendEnable, 0u) << c.kind;
        EXPECT_TRUE(same(blend->stage[0], tile)) << c.kind;
        EXPECT_TRUE(same(blend->stage[1], c.second)) << c.kind;
        if (c.stages == 3) {
            EXPECT_TRUE(same(blend->stage[2], level));
            // The overhead map's one stage: the quadrant by the vertex colour.
            const GMatStage modulate{TOP_MODULATE, 0, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, 0, TA_TEXTURE, TA_DIFFUSE, 0};
            ASSERT_NE(t.overhead[0]->permutation, nullptr);
            EXPECT_TRUE(same(t.overhead[0]->permutation->stage[0], modulate));
        }
        // Settles whether the material exists before it is dereferenced; kNeither has none and
        // ends its round here.
        ASSERT_EQ(t.detailSecondPass != nullptr, c.hasSecondPass) << c.kind;
        if (!c.hasSecondPass) continue;
        const GMatPermutation* added = t.detailSecondPass->permutation;
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->count, c.stages);
        // One and one as factors make the blend a plain sum of the new colour and the one already
        // there.
        EXPECT_EQ(added->blendEnable, 1u);
        EXPECT_EQ(added->srcBlend, static_cast<uint32_t>(BLEND_ONE));
        EXPECT_EQ(added->destBlend, static_cast<uint32_t>(BLEND_ONE));
        EXPECT_TRUE(same(added->stage[1], c.second)) << c.kind;
    }
}

}  // namespace
