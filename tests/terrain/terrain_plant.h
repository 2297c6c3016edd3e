// The crossed-quad plant the model writer makes from crossed_plant.txt,
// written into the working folder as PLANT.3DI and loaded as foliage kind 0
// the way a level's foliage block loads its graphic.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mk3di/model_write.h"
#include "terrain/polytrn_foliage.h"

namespace terraintest {

constexpr int32_t kPlantVertices = 8, kPlantIndexes = 12;
// The two quads' triangles, as the writer's "quads" lays them.
constexpr uint16_t kPlantIndexOrder[kPlantIndexes] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

// Writes PLANT.3DI into the working folder; false when it cannot.
inline bool writePlantModel() {
    std::ifstream in(TERRAIN_PLANT_DESCRIPTION, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    const std::string error = modelwrite_Build(text, &bytes);
    EXPECT_EQ(error, "");
    if (text.empty() || !error.empty()) return false;
    std::ofstream("PLANT.3DI", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return true;
}

// Kind 0's graphic the plant, loaded by the foliage set-up; the other kinds
// have none.
inline void loadPlantAsKind0() {
    ASSERT_TRUE(writePlantModel());
    FoliageSpec specs[kTerrainFoliageSets] = {};
    std::snprintf(specs[0].graphic, sizeof specs[0].graphic, "%s", "PLANT");
    polytrn_SetFoliageSpecs(specs);
    polytrn_InitFoliage(1024, 16, nullptr);
    const FoliageModel& m = polytrn_Foliage.models[0];
    ASSERT_NE(m.handle, nullptr);
    ASSERT_EQ(m.vertexCount, kPlantVertices);
    ASSERT_EQ(m.indexCount, kPlantIndexes);
}

}  // namespace terraintest
