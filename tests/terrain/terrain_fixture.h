// The sample terrain sets mkterrain writes before the tests run (the
// fixture step TerrainFixture.Write), one folder a variant, read in place.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "render/render.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/game/process_reset.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_maps.h"
#include "testkit/heaps.h"

namespace terraintest {

inline std::filesystem::path variantFolder(const char* variant) {
    return std::filesystem::path(TERRAIN_FIXTURE_DIR) / variant;
}

// The working folder moved into a variant's folder while it lives.
class InVariant {
public:
    explicit InVariant(const char* variant) : home(std::filesystem::current_path()) {
        const std::filesystem::path folder = variantFolder(variant);
        EXPECT_TRUE(std::filesystem::exists(folder / "sample.trn"))
            << folder << " is written by the ctest fixture step TerrainFixture.Write (mkterrain)";
        std::filesystem::current_path(folder);
    }
    ~InVariant() { std::filesystem::current_path(home); }
    InVariant(const InVariant&) = delete;
    InVariant& operator=(const InVariant&) = delete;

private:
    std::filesystem::path home;
};

// Heaps the size a whole terrain needs.
inline std::unique_ptr<GlobalHeaps> terrainHeaps() {
    return std::make_unique<GlobalHeaps>(0x2000000, 0x200000, 0x100000);
}

// A fresh process on heaps the size of a whole terrain, put back after.
class TerrainHeapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        process_Reset();
        heaps = terrainHeaps();
        ASSERT_TRUE(heaps->ok);
    }
    void TearDown() override {
        process_Reset();
        heaps.reset();
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

// The lines the error log gains while run runs with the log on (in the
// working folder's "_errlog.txt", which it starts without).
template <class Run>
std::vector<std::string> errlogLines(Run run) {
    errlog_Enable(1);
    run();
    errlog_Reset();
    std::ifstream log("_errlog.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

// The variant's two files read as the mission start reads them, without
// ending the program: the checks' first failing text, "" when all pass.
inline std::string readVariant(const char* variant) {
    InVariant in(variant);
    polytrn_BeginRead();
    env_ReadTerrainEnvFiles("sample", "sample", polytrn_ParseTerrainLine);
    const char* failure = polytrn_FinishRead();
    return failure ? failure : "";
}

// The variant's height map and bounds alone (no shadow march), after edit
// has changed the record read.
template <class Edit>
void loadHeights(const char* variant, Edit edit) {
    ASSERT_EQ(readVariant(variant), "");
    edit(polytrn_Read.config);
    InVariant in(variant);
    polytrn_TakeConfig(&polytrn_Read.config);
    polytrn_LoadHeightMap();
    ASSERT_NE(polytrn_Maps.heights, nullptr);
    ASSERT_EQ(polytrn_BuildBounds(), 0);
}
// The sample set's 2 x 2 sectors once, with no terrain in the other sector
// columns and lines (the set repeats them over the grid).
inline void keepFourSectors(TerrainConfig& c) {
    for (int32_t line = 0; line < 16; ++line)
        for (int32_t column = 0; column < 16; ++column)
            if (line >= 2 || column >= 2) c.sectorMap[line][column] = 0;
}

inline void loadHeights(const char* variant) {
    loadHeights(variant, [](TerrainConfig&) {});
}

constexpr int32_t kUnit = 65536;
// A world point from map-like units: x east, s south (world y = -s).
constexpr int32_t worldX(double units) { return static_cast<int32_t>(units * kUnit); }
constexpr int32_t worldY(double south) { return static_cast<int32_t>(-south * kUnit); }

inline uint32_t sampleAt(int32_t column, int32_t line) { return polytrn_Maps.heights[line * 1024 + column]; }

}  // namespace terraintest
