// Foliage over plain arrays, over the model writer's crossed-quad plant and
// on the null device behind the recorder: a cell's plants from its key
// alone and the same in another process, the stream steps a rejected candidate
// still takes, the colour modes and the nibble average, the ground colour
// with and without a colour map, the slots a model's size gives, and the
// cells kept in the sets' slots least recently used first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_maps.h"
#include "terrain/terrain.h"
#include "terrain_device_fixture.h"
#include "terrain_plant.h"
#include "testkit/program.h"
#include "testkit/scratch.h"

using namespace terraintest;

namespace {

constexpr int32_t kUnit = 1 << 16;

// A cell key: map line and column (10 bits) and the signed sector line and column.
uint32_t cellKey(int32_t line, int32_t column, int32_t sectorLine = 0, int32_t sectorColumn = 0) {
    return static_cast<uint32_t>(line & 1023) | static_cast<uint32_t>(sectorLine & 31) << 10 |
           static_cast<uint32_t>(column & 1023) << 16 | static_cast<uint32_t>(sectorColumn & 31) << 26;
}

struct Cell {
    std::vector<FoliageVertex> vertices;
    std::vector<uint16_t> indexes;
    int32_t indexCount = -1, vertexCount = -1, zero = -1;
};

// Heights, a foliage map of 1024 x 1024 with every kind allowed, no colour map.
void setMaps(std::vector<uint16_t>* heights, std::vector<uint8_t>* foliage) {
    heights->assign(static_cast<size_t>(kTerrainMapSamples), 0);
    for (int32_t i = 0; i < kTerrainMapSamples; ++i) (*heights)[static_cast<size_t>(i)] = static_cast<uint16_t>(i % 977 * 13);
    polytrn_Maps.heights = heights->data();
    foliage->assign(static_cast<size_t>(kTerrainMapSamples), 0x0F);
    polytrn_Maps.foliageMap = TerrainIndexMap{foliage->data(), 1024, 10};
    polytrn_Quality.color = 0xFF808080u;
}

class TerrainFoliageTest : public ::testing::Test {
protected:
    void SetUp() override {
        terrain_Reset();
        setMaps(&heights, &foliage);
        // A model of two vertices and a triangle.
        model[0] = FoliageVertex{0.5f, 0.0f, -0.25f, 0, 1, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f};
        model[1] = FoliageVertex{-0.5f, 1.0f, 0.75f, 0.1f, 0.9f, 0.2f, 0, 1.0f, 1.0f, 0.5f, 0.5f};
        SetModel(0, model, 2, modelIndexes, 3);
    }
    void TearDown() override {
        polytrn_Maps = TerrainMaps{};
        terrain_Reset();
    }
    static void SetModel(int32_t kind, const FoliageVertex* v, int32_t vc, const uint16_t* ix, int32_t ic) {
        FoliageModel& m = polytrn_Foliage.models[kind];
        m.handle = reinterpret_cast<ModelHeader*>(&polytrn_Foliage);  // any non-null handle
        m.vertices = v;
        m.vertexCount = vc;
        m.indexes = ix;
        m.indexCount = ic;
    }
    static Cell Place(int32_t kind, uint32_t key) {
        const FoliageModel& m = polytrn_Foliage.models[kind];
        Cell c;
        c.vertices.assign(static_cast<size_t>(kFoliageCandidates * (m.vertexCount > 0 ? m.vertexCount : 1)), FoliageVertex{});
        c.indexes.assign(static_cast<size_t>(kFoliageCandidates * (m.indexCount > 0 ? m.indexCount : 1)), 0xABCD);
        polytrn_PlaceFoliage(kind, static_cast<int32_t>(key), c.vertices.data(), c.indexes.data(), &c.indexCount,
                             &c.vertexCount, &c.zero);
        return c;
    }
    std::vector<uint16_t> heights;
    std::vector<uint8_t> foliage;
    FoliageVertex model[2];
    const uint16_t modelIndexes[3] = {0, 1, 1};
};

TEST_F(TerrainFoliageTest, TheSameKeyGivesByteIdenticalPlantsAndEveryCandidateGrows) {
    const uint32_t key = cellKey(300, 700, -2, 3);
    const Cell a = Place(0, key), b = Place(0, key);
    ASSERT_EQ(a.vertexCount, 72);
    EXPECT_EQ(a.indexCount, 108);
    EXPECT_EQ(a.zero, 0);
    EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(FoliageVertex)), 0);
    EXPECT_EQ(a.indexes, b.indexes);
    // Instance j's indexes are the model's plus j x 2.
    for (int32_t j = 0; j < 36; ++j) {
        EXPECT_EQ(a.indexes[static_cast<size_t>(3 * j)], 2 * j);
        EXPECT_EQ(a.indexes[static_cast<size_t>(3 * j + 2)], 2 * j + 1);
    }
    // Positions relative to the sector: 1 to 15.8 units past the cell's corner
    // (300 & 511, 700 & 511) give or take the model's reach of about a unit.
    for (const FoliageVertex& v : a.vertices) {
        EXPECT_GT(v.x, 300.0f - 0.5f);
        EXPECT_LT(v.x, 300.0f + 17.0f);
        EXPECT_GT(v.z, 188.0f - 0.5f);
        EXPECT_LT(v.z, 188.0f + 17.0f);
    }
    // The normal's x and z exchanged; both texture pairs copied.
    EXPECT_EQ(a.vertices[1].nx, 0.2f);
    EXPECT_EQ(a.vertices[1].nz, 0.1f);
    EXPECT_EQ(a.vertices[1].u1, 0.5f);
    // Another key, other plants.
    const Cell c = Place(0, cellKey(301, 700, -2, 3));
    EXPECT_NE(std::memcmp(a.vertices.data(), c.vertices.data(), a.vertices.size() * sizeof(FoliageVertex)), 0);
}

// The cell's vertices and indexes as the test's own 64-bit FNV-1a hash.
uint64_t cellHash(const Cell& c) {
    uint64_t h = 14695981039346656037ull;
    auto add = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
    };
    add(c.vertices.data(), static_cast<size_t>(c.vertexCount) * sizeof(FoliageVertex));
    add(c.indexes.data(), static_cast<size_t>(c.indexCount) * sizeof(uint16_t));
    return h;
}

TEST_F(TerrainFoliageTest, ARejectedCandidateStillTakesItsThreeStreamSteps) {
    const uint32_t key = cellKey(0, 40);
    const Cell all = Place(0, key);
    ASSERT_EQ(all.vertexCount, 72);
    // The grid's second line of candidates (3.6 to 5.4 units down) loses kind 0.
    for (int32_t line = 3; line <= 5; ++line)
        for (int32_t column = 0; column < 1024; ++column) foliage[static_cast<size_t>(line * 1024 + column)] = 0x0E;
    const Cell some = Place(0, key);
    ASSERT_EQ(some.vertexCount, 60);
    for (int32_t i = 0, j = 0; i < 36; ++i) {
        if (i / 6 == 1) continue;
        for (int32_t v = 0; v < 2; ++v) {
            const FoliageVertex& x = all.vertices[static_cast<size_t>(2 * i + v)];
            const FoliageVertex& y = some.vertices[static_cast<size_t>(2 * j + v)];
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "candidate " << i;
        }
        ++j;
    }
    // Kind 1 still grows there.
    SetModel(1, model, 2, modelIndexes, 3);
    EXPECT_EQ(Place(1, key).vertexCount, 72);
}

TEST_F(TerrainFoliageTest, AKeyThatIsNegativeOrAKindWithoutAModelGivesNothing) {
    const Cell negative = Place(0, 0x80000000u | cellKey(5, 5));
    EXPECT_EQ(negative.vertexCount, 0);
    EXPECT_EQ(negative.indexCount, 0);
    EXPECT_EQ(negative.zero, 0);
    EXPECT_EQ(negative.indexes[0], 0xABCD);
    EXPECT_EQ(Place(2, cellKey(5, 5)).vertexCount, 0);
}

// The ground here is 0xFF808080 times the terrain colour 0x80 / 128: the
// average 0x808080.
TEST_F(TerrainFoliageTest, TheColourModesAndTheLowerLimit) {
    struct Case {
        uint32_t mode, colour;
    } cases[] = {{0, 0x00808080u}, {1, 0xFF808080u}, {2, 0xFFFFFFFFu}, {3, 0xFFFF2020u}, {9, 0xFFFF2020u}};
    FoliageVertex pair[2] = {model[0], model[1]};
    pair[0].y = 0.125f;
    pair[1].y = 0.126f;
    SetModel(0, pair, 2, modelIndexes, 3);
    for (const Case& c : cases) {
        polytrn_Foliage.specs[0].colorLower = c.mode;
        polytrn_Foliage.specs[0].colorUpper = 3;
        const Cell cell = Place(0, cellKey(10, 10));
        EXPECT_EQ(cell.vertices[0].diffuse, c.colour) << "mode " << c.mode;
        EXPECT_EQ(cell.vertices[1].diffuse, 0xFFFF2020u) << "mode " << c.mode;
        polytrn_Foliage.specs[0].colorLower = 3;
        polytrn_Foliage.specs[0].colorUpper = c.mode;
        EXPECT_EQ(Place(0, cellKey(10, 10)).vertices[1].diffuse, c.colour) << "upper mode " << c.mode;
    }
}

TEST(TerrainFoliageColour, TheNibbleAverageMatchesAPerChannelSum) {
    const uint32_t sets[][4] = {{0x00000000, 0x00000000, 0x00000000, 0x00000000},
                                {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                                {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0xFFEEDDCC},
                                {0x000F0F0F, 0x000F0F0F, 0x000F0F0F, 0x00000000},
                                {0x00F0F0F0, 0x00010101, 0x00F0F0F0, 0x00F1F1F1}};
    for (const auto& s : sets) {
        uint32_t expected = 0;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            uint32_t high = 0, low = 0;
            for (const uint32_t v : s) {
                high += (v >> shift) & 0xF0;
                low += (v >> shift) & 0x0F;
            }
            expected |= (((high / 4) & 0xF0) | (low / 4)) << shift;
        }
        EXPECT_EQ(polytrn_FoliageNibbleAverage(s), expected) << std::hex << s[2];
    }
}

TEST(TerrainFoliageColour, TheGroundColourIsTheTexelTimesTheTerrainColourOr0xFF808080WithoutAMap) {
    terrain_Reset();
    polytrn_Quality.color = 0xFF40C0FFu;
    EXPECT_EQ(polytrn_GetTerrainColor(5 * kUnit, -7 * kUnit), 0xFF40C0FFu);  // 0x80 x (0x40, 0xC0, 0xFF) / 128
    std::vector<uint32_t> map(static_cast<size_t>(kTerrainMapSamples), 0);
    map[7 * 1024 + 5] = 0x80402010u;
    map[1023 * 1024 + 1023] = 0x11223344u;
    map[0] = 0xFFFFFFFFu;
    polytrn_Maps.colorMap = map.data();
    EXPECT_EQ(polytrn_GetTerrainColor(5 * kUnit + 100, -7 * kUnit - 100), 0x8020301Fu);
    // Wrapped: column -1 and line -1 are 1023.
    EXPECT_EQ(polytrn_GetTerrainColor(-kUnit, kUnit), 0x11114C87u);
    // Capped at 255.
    EXPECT_EQ(polytrn_GetTerrainColor(0, 0), 0xFF7FFFFFu);
    polytrn_Maps = TerrainMaps{};
}

TEST(TerrainFoliageMap, TheValueIsWrappedAndScaledToTheMapsSide) {
    terrain_Reset();
    EXPECT_EQ(polytrn_GetFoliageMapValueWrapped(3 * kUnit, -3 * kUnit), 0);
    std::vector<uint8_t> cells(16 * 16);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(i);
    polytrn_Maps.foliageMap = TerrainIndexMap{cells.data(), 16, 4};
    // A cell of 64 x 64 map units: line 130 / 64 = 2, column 70 / 64 = 1.
    EXPECT_EQ(polytrn_GetFoliageMapValueWrapped(70 * kUnit, -130 * kUnit), 2 * 16 + 1);
    EXPECT_EQ(polytrn_GetFoliageMapValueWrapped((1024 + 70) * kUnit, -(2048 + 130) * kUnit), 2 * 16 + 1);
    EXPECT_EQ(polytrn_GetFoliageMapValueWrapped(-kUnit, kUnit), 255);
    polytrn_Maps = TerrainMaps{};
}

TEST(TerrainFoliageSlots, SlotsByModelSize) {
    struct Case {
        int32_t vertices, slots;
    } cases[] = {{600, 3}, {1, 128}, {910, 2}, {1820, 1}, {1821, 0}, {0, 0}, {-4, 0}, {100, 18}};
    for (const Case& c : cases) EXPECT_EQ(polytrn_FoliageSlotCount(c.vertices), c.slots) << c.vertices;
}

// The sets on the null device.
class TerrainFoliageSets : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        terrain_Reset();
        Open();
        vertices.assign(600, FoliageVertex{});
        for (int32_t k = 0; k < 4; ++k) Model(k, 600);
    }
    void TearDown() override {
        polytrn_ReleaseFoliage();
        terrain_Reset();
        TerrainDeviceTest::TearDown();
    }
    void Model(int32_t kind, int32_t count) {
        FoliageModel& m = polytrn_Foliage.models[kind];
        m = FoliageModel{};
        m.handle = reinterpret_cast<ModelHeader*>(&polytrn_Foliage);
        if (count > static_cast<int32_t>(vertices.size())) vertices.resize(static_cast<size_t>(count));
        m.vertices = vertices.data();
        m.vertexCount = count;
        m.indexes = indexes;
        m.indexCount = 3;
    }
    std::vector<FoliageVertex> vertices;
    const uint16_t indexes[3] = {0, 1, 2};
};

TEST_F(TerrainFoliageSets, ASetOf600VertexModelsHoldsThreeCellsOf21600) {
    polytrn_CreateAllFoliageBuffers();
    const FoliageSet& s = polytrn_Foliage.sets[0];
    EXPECT_EQ(s.verticesPerCell, 21600);
    EXPECT_EQ(s.indexesPerCell, 108);
    EXPECT_EQ(s.slotCount, 3);
    ASSERT_NE(s.vertexBuffer, nullptr);
    for (const FoliageSlot& slot : s.slots) EXPECT_EQ(slot.key, -1);
    // Four keys into three slots: the first goes when the fourth comes.
    const uint32_t keys[4] = {cellKey(0, 0), cellKey(16, 0), cellKey(32, 0), cellKey(48, 0)};
    polytrn_UpdateFoliage(0, keys, 3);
    LodCellMesh mesh{};
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(polytrn_GetFoliageCellMesh(0, keys[i], &mesh), 0) << i;
        EXPECT_EQ(mesh.vertexBase, i * 21600);
        EXPECT_EQ(mesh.startIndex, i * 108);
        EXPECT_EQ(mesh.primitive, 0);
        EXPECT_EQ(mesh.vertexBuffer, s.vertexBuffer);
    }
    polytrn_UpdateFoliage(0, keys + 1, 2);  // keys 1 and 2 used again
    polytrn_UpdateFoliage(0, keys + 3, 1);
    EXPECT_EQ(polytrn_GetFoliageCellMesh(0, keys[0], &mesh), -1);
    ASSERT_EQ(polytrn_GetFoliageCellMesh(0, keys[3], &mesh), 0);
    EXPECT_EQ(mesh.vertexBase, 0);
    // A key given twice is filled once.
    const uint32_t twice[2] = {cellKey(64, 0), cellKey(64, 0)};
    polytrn_UpdateFoliage(0, twice, 2);
    int32_t holding = 0;
    for (int32_t i = 0; i < s.slotCount; ++i) holding += s.slots[i].key == static_cast<int32_t>(twice[0]);
    EXPECT_EQ(holding, 1);
    // Out of range kinds answer none.
    EXPECT_EQ(polytrn_GetFoliageCellMesh(4, keys[3], &mesh), -1);
    EXPECT_EQ(polytrn_GetFoliageCellMesh(-1, keys[3], &mesh), -1);
    // Releasing empties every slot.
    polytrn_ReleaseFoliage();
    EXPECT_EQ(polytrn_GetFoliageCellMesh(0, keys[3], &mesh), -1);
    EXPECT_EQ(polytrn_Foliage.sets[0].vertexBuffer, nullptr);
}

TEST_F(TerrainFoliageSets, AKindWithoutAGraphicOrTooManyVerticesOrNoIndexesNeverDraws) {
    polytrn_Foliage.models[1] = FoliageModel{};  // its graphic did not load
    Model(2, 1821);
    Model(3, 4);
    polytrn_Foliage.models[3].indexCount = 0;
    const std::vector<std::string> lines = errlogLines([] {
        polytrn_CreateAllFoliageBuffers();
        polytrn_ReleaseFoliage();
        polytrn_CreateAllFoliageBuffers();
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("kind 2"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("kind 3"), std::string::npos) << lines[1];
    const uint32_t key = cellKey(8, 8);
    LodCellMesh mesh{};
    for (int32_t kind = 1; kind < 4; ++kind) {
        EXPECT_EQ(polytrn_Foliage.sets[kind].vertexBuffer, nullptr) << kind;
        polytrn_UpdateFoliage(kind, &key, 1);
        EXPECT_EQ(polytrn_GetFoliageCellMesh(kind, key, &mesh), -1) << kind;
    }
    polytrn_UpdateFoliage(0, &key, 1);
    EXPECT_EQ(polytrn_GetFoliageCellMesh(0, key, &mesh), 0);
}

// The crossed-quad plant as kind 0, loaded from its file on the null device,
// over the heights and foliage map of the tests above.
class TerrainFoliagePlant : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        terrain_Reset();
        Open();
        folder = std::make_unique<ScratchFolder>("plant");
        setMaps(&heights, &foliage);
        loadPlantAsKind0();
    }
    void TearDown() override {
        polytrn_ReleaseFoliage();
        polytrn_Maps = TerrainMaps{};
        terrain_Reset();
        folder.reset();
        TerrainDeviceTest::TearDown();
    }
    static Cell Place(uint32_t key) {
        Cell c;
        c.vertices.assign(static_cast<size_t>(kFoliageCandidates * kPlantVertices), FoliageVertex{});
        c.indexes.assign(static_cast<size_t>(kFoliageCandidates * kPlantIndexes), 0xABCD);
        polytrn_PlaceFoliage(0, static_cast<int32_t>(key), c.vertices.data(), c.indexes.data(), &c.indexCount,
                             &c.vertexCount, &c.zero);
        return c;
    }
    std::unique_ptr<ScratchFolder> folder;
    std::vector<uint16_t> heights;
    std::vector<uint8_t> foliage;
};

// Each plant of a cell is the model's two quads: its indexes the plant's
// own moved past the plants before it, its vertices the model's normals
// (x and z exchanged) and texture pairs.
TEST_F(TerrainFoliagePlant, EachPlantOfACellIsTheWrittenModelsTwoQuads) {
    const Cell cell = Place(cellKey(300, 700, -2, 3));
    ASSERT_EQ(cell.vertexCount, kFoliageCandidates * kPlantVertices);
    ASSERT_EQ(cell.indexCount, kFoliageCandidates * kPlantIndexes);
    for (int32_t j = 0; j < kFoliageCandidates; ++j)
        for (int32_t k = 0; k < kPlantIndexes; ++k)
            ASSERT_EQ(cell.indexes[static_cast<size_t>(j * kPlantIndexes + k)], kPlantIndexOrder[k] + j * kPlantVertices)
                << j << " " << k;
    const FoliageVertex* model = polytrn_Foliage.models[0].vertices;
    for (int32_t k = 0; k < kPlantVertices; ++k) {
        const FoliageVertex& v = cell.vertices[static_cast<size_t>(kPlantVertices + k)];
        EXPECT_EQ(v.nx, model[k].nz) << k;
        EXPECT_EQ(v.nz, model[k].nx) << k;
        EXPECT_EQ(v.u0, model[k].u0) << k;
        EXPECT_EQ(v.v0, model[k].v0) << k;
    }
    // The quads cross: each plant spans about a unit across x and across z.
    for (int32_t j = 0; j < kFoliageCandidates; ++j) {
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (int32_t k = 0; k < kPlantVertices; ++k) {
            const FoliageVertex& v = cell.vertices[static_cast<size_t>(j * kPlantVertices + k)];
            lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
            lo[1] = std::min(lo[1], v.z), hi[1] = std::max(hi[1], v.z);
        }
        EXPECT_GT(hi[0] - lo[0], 0.25f) << j;
        EXPECT_GT(hi[1] - lo[1], 0.25f) << j;
    }
}

// In a process of its own (its heap and stack elsewhere, the plant loaded
// again) the cell comes out the same: the test runs itself again and
// compares what that run prints.
TEST_F(TerrainFoliagePlant, ACellsPlantsHashTheSameInAnotherProcess) {
    const Cell cell = Place(cellKey(300, 700, -2, 3));
    ASSERT_GT(cell.vertexCount, 0);
    char line[64];
    std::snprintf(line, sizeof line, "foliage cell hash %016llx", static_cast<unsigned long long>(cellHash(cell)));
    if (std::getenv("KESTREL_FOLIAGE_HASH_RUN") != nullptr) {
        std::printf("%s\n", line);
        return;
    }
    ProgramOptions options;
    options.folder = folder->folder.string();
    options.env = {"KESTREL_FOLIAGE_HASH_RUN=1"};
    const ProgramResult r = program_Run(
        "/proc/self/exe", {"--gtest_filter=TerrainFoliagePlant.ACellsPlantsHashTheSameInAnotherProcess"}, options);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

}  // namespace
