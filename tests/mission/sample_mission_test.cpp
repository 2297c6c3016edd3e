// The sample mission "sample01" the build writes into the game folder: every
// file of it there, and each read back by the game's own readers (the
// mission header, the terrain's keyword and environment files, the house
// model's floor hulls, the pictures, the string table and the demo header
// with its first record).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gfx/image.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "render/render.h"
#include "runtime/file.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"
#include "runtime/text.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_maps.h"
#include "terrain/terrain_coords.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"
#include "world/bms.h"

namespace {

namespace fs = std::filesystem;

const char* const kSampleFiles[] = {
    "sample01.bms", "sample01.bin", "sample01.rcf", "loadscrn.pcx", "mnurelod.pcx", "HOUSE.3DI",
    "sample.trn", "sample.env", "sample_depth.raw", "sample_color.tga", "sample_detail.tga", "sample_char.pcx",
    "sample_foliage.pcx", "sample_tiles.tga", "sample_tiles.tsd", "sample.pd", "sample.til", "w4mapicn.pcx",
};

// The game folder's sample files copied into a scratch working folder, the
// one the readers look in.
class SampleMission : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.ok);
        file_ResetHandles();
        for (const char* name : kSampleFiles) {
            const fs::path from = fs::path(KESTREL_SAMPLE_GAME_DIR) / name;
            ASSERT_TRUE(fs::is_regular_file(from)) << name;
            ASSERT_GT(fs::file_size(from), 0u) << name;
            fs::copy_file(from, name, fs::copy_options::overwrite_existing);
        }
    }
    void TearDown() override { file_ResetHandles(); }
    ScratchFolder folder{"sample01"};
    GlobalHeaps heaps{0x800000, 0x10000, 0x40000};  // room for a 640 x 480 picture
};

std::string field(const uint8_t* header, size_t at, size_t size) {
    const char* p = reinterpret_cast<const char*>(header + at);
    return std::string(p, strnlen(p, size));
}

TEST_F(SampleMission, TheMissionHeaderNamesItsTerrainAndCountsItsObjects) {
    uint8_t header[kBmsHeaderSize];
    ASSERT_EQ(mission_ReadBmsHeader("sample01.bms", header), 1);
    EXPECT_EQ(field(header, 4, 64), "Sample mission");
    EXPECT_EQ(field(header, 68, 16), "sample");
    EXPECT_EQ(field(header, 220, 31), "sample");
    const struct {
        size_t at;
        uint32_t count;
    } counts[] = {{164, 2}, {168, 1}, {172, 3}, {176, 2}};  // items, decorations, markers, organics
    for (const auto& c : counts) {
        uint32_t v;
        std::memcpy(&v, header + c.at, 4);
        EXPECT_EQ(v, c.count) << c.at;
    }
}

TEST_F(SampleMission, TheTerrainFilesReadWithTheirMaps) {
    polytrn_ReadTerrainFile("sample", "sample", "");
    const TerrainConfig& c = polytrn_Read.config;
    EXPECT_STREQ(c.depthMapName, "sample_depth.raw");
    EXPECT_STREQ(c.colorMapName, "sample_color.tga");
    EXPECT_STREQ(c.charMapName, "sample_char.pcx");
    EXPECT_STREQ(c.foliageMapName, "sample_foliage.pcx");
    EXPECT_EQ(polytrn_Read.sectorCount, 2);
    for (const char* name : {c.depthMapName, c.colorMapName, c.detailMapName, c.tileStripImageName, c.polyDataName})
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
}

// Nothing in the world drops a placed object onto the ground before its
// first step, and the first frame looks from the player's eye: every record
// of the mission (items, decorations, markers, organics) lies on the
// terrain's map, not past its edge sectors (where the height query answers
// its edge line), and stands on the ground, less than a unit above it and
// never below.
TEST_F(SampleMission, EveryObjectStandsOnTheTerrain) {
    uint8_t header[kBmsHeaderSize];
    ASSERT_EQ(mission_ReadBmsHeader("sample01.bms", header), 1);
    polytrn_ReadTerrainFile("sample", "sample", "");
    polytrn_TakeConfig(&polytrn_Read.config);
    polytrn_LoadHeightMap();
    ASSERT_NE(polytrn_Maps.heights, nullptr);
    std::ifstream in("sample01.bms", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = kBmsHeaderSize;
    int objects = 0;
    for (size_t countAt : {164u, 168u, 172u, 176u}) {
        uint32_t count;
        std::memcpy(&count, header + countAt, 4);
        for (uint32_t i = 0; i < count; ++i, at += kBmsRecordSize, ++objects) {
            ASSERT_LE(at + kBmsRecordSize, bytes.size());
            int32_t pos[3];
            std::memcpy(pos, bytes.data() + at + 16, sizeof pos);
            const TerrainConfig& c = polytrn_Read.config;
            const int32_t column = terrain_SectorColumn(pos[0]) - c.originX;
            const int32_t line = terrain_SectorLine(pos[1]) - c.originY;
            EXPECT_TRUE(column >= 0 && column < polytrn_Read.sectorCount && line >= 0 &&
                        line < polytrn_Read.sectorLineCount)
                << "record " << objects << " in sector " << column << "," << line;
            const int32_t ground = polytrn_GetHeight(pos[0], pos[1]);
            EXPECT_GE(pos[2], ground) << "record " << objects << " at " << (pos[0] >> 16) << "," << (pos[1] >> 16)
                                      << ": ground " << ground / 65536.0;
            EXPECT_LT(pos[2] - ground, 0x10000) << "record " << objects;
        }
    }
    EXPECT_EQ(objects, 8);
    polytrn_FreeMaps();
}

// The frame's far plane is the view distance and its sky the clear colour:
// once the terrain is read and its level scene started, the frame reaches as
// far as the terrain lets it (at least 2 units), lit, in front of a sky
// that is not black.
TEST_F(SampleMission, TheTerrainsEnvironmentLetsTheFrameSeeTheWorld) {
    const struct {
        int32_t largest, viewDistance;
    } cases[] = {{768 << 16, 768 << 16}, {1024 << 16, 1024 << 16}, {4096 << 16, 1024 << 16}, {1 << 16, 2 << 16}};
    for (const auto& c : cases) {
        env_ViewDistance = 0;
        env_ClearColour = 0;
        polytrn_ReadTerrainFile("sample", "sample", "");
        env_Colours.maxViewDistance = c.largest;  // the level load's, from the card
        polytrn_StartLevelScene();
        EXPECT_EQ(env_ViewDistance, c.viewDistance) << (c.largest >> 16);
        EXPECT_NE(env_ClearColour & 0xFFFFFFu, 0u);
        EXPECT_NE(env_Colours.sun & 0xFFFFFFu, 0u);
        EXPECT_NE(env_Colours.ambient & 0xFFFFFFu, 0u);
        EXPECT_EQ(env_Colours.terrainRgb, 0xFFFFFFu);
    }
}

TEST_F(SampleMission, TheHouseHasTwoFloorHulls) {
    gpm_ResetFileWords();
    ModelRecord record{};
    std::snprintf(record.name, sizeof record.name, "HOUSE.3DI");
    ASSERT_EQ(gpm_ReadModelFile(&record, "HOUSE.3DI"), 0);
    const ModelCollision* c = record.header.blocks.collision;
    ASSERT_NE(c, nullptr);
    int floors = 0;
    for (uint32_t v = 0; v < c->counts[kCollVolumes]; ++v)
        floors += gpm_ReadU32(c->arrays[kCollVolumes] + v * kModelCollisionItemSize[kCollVolumes]) == 8;
    EXPECT_EQ(floors, 2);
    gpm_FreeModelData(&record);
    gpm_ResetFileWords();
}

TEST_F(SampleMission, ThePicturesAndTheStringTableRead) {
    for (const char* name : {"loadscrn.pcx", "mnurelod.pcx"}) {
        ImageDesc d;
        img_InitImage(&d);
        ASSERT_EQ(img_LoadPcx(&d, name), 0) << name;
        EXPECT_EQ(d.width, 640) << name;
        EXPECT_EQ(d.height, 480) << name;
        img_FreeImage(&d);
    }
    text_MissionTable = text_LoadTable("sample01.bin", 0x3000);
    ASSERT_NE(text_MissionTable, nullptr);
    const TextEntry* title = text_Lookup(text_MissionTable, "info", "title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(text_EntryText(text_MissionTable, title), "Sample Mission");
    text_ReleaseTables();
}

// The demo names the mission and the player's object; its first record is
// the HUD option at frame 10.
TEST_F(SampleMission, TheDemoHeaderAndItsFirstRecord) {
    state_ResetRunner();
    mission_Reset();
    replay_Reset();
    DemoHeader header{};
    ASSERT_NE(demo_ReadHeaderInto("sample01.rcf", &header), 0);
    EXPECT_STREQ(header.playerName, "Sample");
    EXPECT_STREQ(header.missionName, "sample01.bms");
    EXPECT_EQ(header.playerWords[0], 7u);
    EXPECT_STREQ(mission_Name, "sample01.bms");
    // The header restores the start record the load finds its player by.
    EXPECT_EQ(mission_StartRecord.playerObjectId, 7u);
    EXPECT_EQ(mission_StartRecord.characterSlot, 0);
    EXPECT_EQ(std::string(mission_StartRecord.playerName, strnlen(mission_StartRecord.playerName, 16)), "Sample");
    EXPECT_EQ(replay_NextRecord.command, 17u);
    EXPECT_EQ(replay_NextRecord.frame, 10u);
    replay_Reset();
    mission_Reset();
    state_ResetRunner();
}

// A recording's header is the start record it was made from: played back,
// it restores every field (a 16-character player name cut to the 15 its
// terminated field holds), and a file that does not open changes nothing.
TEST_F(SampleMission, ARecordingsHeaderRestoresTheStartRecordItWasMadeFrom) {
    state_ResetRunner();
    mission_Reset();
    replay_Reset();
    std::memcpy(mission_StartRecord.playerName, "SixteenCharsLong", 16);
    mission_StartRecord.playerObjectId = 10003;
    mission_StartRecord.characterSlot = 2;
    mission_StartRecord.keptConditionBits = 0x80000001u;
    mission_StartRecord.furtherWord = 0x01020304u;
    std::snprintf(mission_Name, sizeof mission_Name, "sample01.bms");
    replay_OpenRecord();
    replay_CloseRecord();
    const MissionStartRecord made = mission_StartRecord;
    mission_Reset();
    replay_Reset();
    EXPECT_EQ(replay_ReadHeader("no_such.rcf"), 0);
    EXPECT_EQ(mission_StartRecord.playerObjectId, 0u);
    EXPECT_STREQ(mission_Name, "");
    ASSERT_NE(replay_ReadHeader("kuvrc000.rcf"), 0);
    EXPECT_EQ(std::memcmp(mission_StartRecord.playerName, made.playerName, 15), 0);
    EXPECT_EQ(mission_StartRecord.playerName[15], '\0');
    EXPECT_EQ(mission_StartRecord.playerObjectId, 10003u);
    EXPECT_EQ(mission_StartRecord.characterSlot, 2);
    EXPECT_EQ(mission_StartRecord.keptConditionBits, 0x80000001u);
    EXPECT_EQ(mission_StartRecord.furtherWord, 0x01020304u);
    EXPECT_STREQ(mission_Name, "sample01.bms");
    replay_Reset();
    mission_Reset();
    state_ResetRunner();
}

}  // namespace
