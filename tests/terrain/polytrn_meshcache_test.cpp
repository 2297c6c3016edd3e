// The level-of-detail mesh cache on the layer's null executor: slot counts,
// buffer usage, the decode budget and the least-recently-used choice, and
// what a cached cell's variants hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ghw_fixture.h"
#include "mkterrain/polydata_write.h"
#include "runtime/errlog.h"
#include "terrain/polytrn_device.h"
#include "terrain/polytrn_lod.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_life.h"
#include "terrain/terrain.h"
#include "terrain_device_fixture.h"
#include "terrain_fixture.h"
#include "tool_support.h"

using namespace terraintest;

namespace {

// The packed key of a level's cell by its column and line in cells.
uint32_t cellKey(int32_t level, int32_t column, int32_t line) {
    const int32_t size = 1024 >> level;
    return polytrn_PackCell(column * size, line * size);
}

// Holds the order the tests depend on: heights first, then the device and the poly data from Load
// or LoadOwn, then the caches, which a test creates itself. A test that loops over files or cards
// calls Close between them so that the next load starts afresh.
class TerrainMeshCache : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        loadHeights("polydata");
    }
    void TearDown() override {
        polytrn_ReleaseLevelMeshes();
        polytrn_FreeMaps();
        TerrainDeviceTest::TearDown();
    }
    // One of the "polydata" set's files on a device of the profile.
    void Load(const char* file, const gfx8::Profile& profile = gfx8::gfx8_DefaultProfile()) {
        gfx8::gfx8_SetProfileRecord(profile);
        Open();
        InVariant in("polydata");
        // Cells from 1024 down to 64 by halving make the five levels asserted below.
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, file);
        ASSERT_EQ(polytrn_Lod.levelCount, 5) << file;
    }
    // A poly-data file of the test's own, written where the device log is.
    void LoadOwn(const PolyData& data) {
        Open();
        ASSERT_TRUE(tool_WriteFile("own.pd", terrain_WritePolyData(data)));
        polytrn_InitLevels(1024, 64, polytrn_Maps.heights, "own.pd");
        ASSERT_EQ(polytrn_Lod.levelCount, 5);
    }
    // The caches, the poly data and the device gone, for the next case.
    void Close() {
        // Undone from the caches down to the device: buffers made on it have to go before it does.
        // The heights are loaded again because polytrn_FreeMaps drops them and the next load
        // passes them on.
        polytrn_ReleaseLevelMeshes();
        polytrn_FreeMaps();
        ghw_ReleaseDynamicBuffers();
        Ghw::DestroyDevice();
        Ghw::ReleaseD3D();
        loadHeights("polydata");
    }
    static std::vector<uint16_t> Indexes(const LodCellMesh& m) {
        uint8_t* data = nullptr;
        // Offset and size 0 lock the whole buffer. startIndex counts 16-bit indexes from its
        // start, so the cut is made after the cast.
        EXPECT_EQ(m.indexBuffer->Lock(0, 0, &data, gfx8::LOCK_READONLY), 0);
        const uint16_t* all = reinterpret_cast<const uint16_t*>(data);
        std::vector<uint16_t> out(all + m.startIndex, all + m.startIndex + m.indexCount);
        m.indexBuffer->Unlock();
        return out;
    }
    static std::vector<uint16_t> Want(const PolyStrip& strip) {
        return std::vector<uint16_t>(strip.indices.begin(), strip.indices.end());
    }
};

// From level 2 on the slots are 12 + 32 x the detail clamped to 0..1: 0.5 gives 28. A level is
// then cut so that slots x vertices stays below 65535: 20000 vertices leave 3 slots, 32767 leave 2
// and 65535 none. The last three records have no level and get nothing.
TEST_F(TerrainMeshCache, SlotsByLevelDetailAndCellSize) {
    struct Case {
        float detail;
        int32_t level2Vertices;  // 0: as the file gives (81)
        int32_t slots[kLodLevelRecords];
    } cases[] = {
        {1.0f, 0, {3, 12, 44, 44, 44, 0, 0, 0}},
        {2.0f, 0, {3, 12, 44, 44, 44, 0, 0, 0}},
        {0.5f, 0, {3, 12, 28, 28, 28, 0, 0, 0}},
        {0.0f, 0, {3, 12, 12, 12, 12, 0, 0, 0}},
        {-1.0f, 0, {3, 12, 12, 12, 12, 0, 0, 0}},
        {1.0f, 20000, {3, 12, 3, 44, 44, 0, 0, 0}},
        {1.0f, 32767, {3, 12, 2, 44, 44, 0, 0, 0}},
        {1.0f, 32768, {3, 12, 1, 44, 44, 0, 0, 0}},
        {1.0f, 65534, {3, 12, 1, 44, 44, 0, 0, 0}},
        {1.0f, 65535, {3, 12, 0, 44, 44, 0, 0, 0}},
    };
    Load("sample.pd");
    // Level 2's maximum is compared with the index buffers of the other levels too, which holds
    // because the sample file's levels share one maximum.
    const int32_t maxIndices = polytrn_GetLevelMaxIndices(2);
    for (const Case& c : cases) {
        polytrn_Lod.levels[2].maxVertices = c.level2Vertices ? c.level2Vertices : 81;
        polytrn_CreateLevelMeshes(c.detail);
        for (int32_t level = 0; level < kLodLevelRecords; ++level) {
            const LodMeshCache& cache = polytrn_Meshes.levels[level];
            const int32_t slots = c.slots[level];
            ASSERT_EQ(cache.slotCount, slots) << c.detail << " " << c.level2Vertices << " level " << level;
            EXPECT_EQ(cache.vertexBuffer != nullptr, slots > 0) << level;
            EXPECT_EQ(cache.indexBuffer != nullptr, slots > 0) << level;
            if (slots == 0) continue;
            gfx8::VertexBufferDesc vb{};
            gfx8::IndexBufferDesc ib{};
            ASSERT_EQ(cache.vertexBuffer->GetDesc(&vb), 0);
            ASSERT_EQ(cache.indexBuffer->GetDesc(&ib), 0);
            // A vertex takes 32 bytes, so 44 slots of 81 vertices make 114048 bytes.
            EXPECT_EQ(vb.Size, static_cast<uint32_t>(slots * cache.maxVertices * 32)) << level;
            EXPECT_LT(slots * cache.maxVertices, 65535) << level;
            EXPECT_EQ(vb.FVF, 0x242u);
            EXPECT_EQ(vb.Pool, gfx8::POOL_DEFAULT);
            EXPECT_EQ(ib.Size, static_cast<uint32_t>(slots * maxIndices * 2)) << level;
            EXPECT_EQ(ib.Format, static_cast<uint32_t>(gfx8::FMT_INDEX16));
        }
    }
    // Released, the device keeps no buffer of the caches: a reset goes through.
    ghw_ReleaseDynamicBuffers();
    // The dynamic buffers are already gone, so this refusal comes from the caches' buffers; once
    // they are released the same call succeeds.
    EXPECT_NE(Ghw::Reset(), kGhwOk);
    polytrn_ReleaseLevelMeshes();
    for (const LodMeshCache& cache : polytrn_Meshes.levels) {
        EXPECT_EQ(cache.vertexBuffer, nullptr);
        EXPECT_EQ(cache.slotCount, 0);
    }
    EXPECT_EQ(Ghw::Reset(), kGhwOk);
    ghw_CreateDynamicBuffers();
}

TEST_F(TerrainMeshCache, ALevelWithoutSlotsIsLoggedOnceAndAnswersNone) {
    Load("sample.pd");
    // 65535 vertices are too many for even one slot, so the level gets no buffers.
    polytrn_Lod.levels[3].maxVertices = 65535;
    // Made, released and made again: the level goes without slots both times, yet one line is
    // logged.
    const std::vector<std::string> lines = errlogLines([] {
        polytrn_CreateLevelMeshes(1.0f);
        polytrn_ReleaseLevelMeshes();
        polytrn_RecreateLevelMeshes();
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("level 3"), std::string::npos) << lines[0];
    const uint32_t key = cellKey(3, 2, 5);
    // The update must cope with a level whose buffers are null: it decodes nothing and returns 0,
    // and the lookup then answers -1.
    EXPECT_EQ(polytrn_UpdateLevelMeshes(3, &key, 1, 4), 0);
    LodCellMesh mesh{};
    EXPECT_EQ(polytrn_GetLevelCellMesh(3, key, 0, &mesh), -1);
    // The other levels draw.
    const uint32_t key4 = cellKey(4, 2, 5);
    EXPECT_EQ(polytrn_UpdateLevelMeshes(4, &key4, 1, 4), 1);
    EXPECT_EQ(polytrn_GetLevelCellMesh(4, key4, 0, &mesh), 0);
}

TEST_F(TerrainMeshCache, UsageAndLockFollowTheDriverWord) {
    struct Case {
        // The two device numbers lead to different usages. The lock flag follows the usage, since
        // no-overwrite locking belongs to dynamic buffers.
        uint32_t device;
        uint32_t usage, lockFlags;
    } cases[] = {
        {0x0028, gfx8::USAGE_WRITEONLY, 0},
        {0x0110, gfx8::USAGE_WRITEONLY | gfx8::USAGE_DYNAMIC, gfx8::LOCK_NOOVERWRITE},
    };
    for (const Case& c : cases) {
        Load("sample.pd", ghwtest::profile_Card(0x10DE, c.device, 700));
        polytrn_CreateLevelMeshes(1.0f);
        for (int32_t level = 0; level < kLodLevelsUsed; ++level) {
            const LodMeshCache& cache = polytrn_Meshes.levels[level];
            EXPECT_EQ(cache.usage, c.usage) << c.device;
            EXPECT_EQ(cache.lockFlags, c.lockFlags) << c.device;
            gfx8::VertexBufferDesc vb{};
            ASSERT_EQ(cache.vertexBuffer->GetDesc(&vb), 0);
            EXPECT_EQ(vb.Usage, c.usage);
        }
        const uint32_t key = cellKey(1, 1, 0);
        // Decoding one cell and finding it shows that the chosen lock flags work on buffers of
        // that usage.
        EXPECT_EQ(polytrn_UpdateLevelMeshes(1, &key, 1, 1), 1);
        LodCellMesh mesh{};
        EXPECT_EQ(polytrn_GetLevelCellMesh(1, key, 0, &mesh), 0) << c.device;
        Close();
    }
}

TEST_F(TerrainMeshCache, UpdatesDecodeAtMostMaxNewEachKeyOnce) {
    Load("sample.pd");
    polytrn_CreateLevelMeshes(1.0f);
    // Seven entries but five different keys: the second (1, 0) and the last (0, 0) are repeats and
    // cost no budget.
    const uint32_t keys[] = {cellKey(2, 0, 0), cellKey(2, 1, 0), cellKey(2, 1, 0), cellKey(2, 2, 0),
                             cellKey(2, 3, 0), cellKey(2, 0, 1), cellKey(2, 0, 0)};
    // Five missing keys, two a call, in list order.
    EXPECT_EQ(polytrn_UpdateLevelMeshes(2, keys, 7, 2), 2);
    LodCellMesh mesh{};
    EXPECT_EQ(polytrn_GetLevelCellMesh(2, keys[0], 0, &mesh), 0);
    EXPECT_EQ(polytrn_GetLevelCellMesh(2, keys[1], 0, &mesh), 0);
    EXPECT_EQ(polytrn_GetLevelCellMesh(2, keys[3], 0, &mesh), -1);
    EXPECT_EQ(polytrn_UpdateLevelMeshes(2, keys, 7, 2), 2);
    EXPECT_EQ(polytrn_UpdateLevelMeshes(2, keys, 7, 2), 1);
    EXPECT_EQ(polytrn_UpdateLevelMeshes(2, keys, 7, 2), 0);
    EXPECT_EQ(polytrn_Meshes.levels[2].decodedTotal, 5);
    for (const uint32_t key : keys) EXPECT_EQ(polytrn_GetLevelCellMesh(2, key, 0, &mesh), 0);
    // A key requested twice while missing is decoded once.
    const uint32_t twice[] = {cellKey(2, 3, 3), cellKey(2, 3, 3)};
    EXPECT_EQ(polytrn_UpdateLevelMeshes(2, twice, 2, 8), 1);
    // Outside 0..7, without buffers or with no keys: nothing.
    EXPECT_EQ(polytrn_UpdateLevelMeshes(-1, keys, 7, 2), 0);
    EXPECT_EQ(polytrn_UpdateLevelMeshes(8, keys, 7, 2), 0);
    // Level 5 is within the records but has no buffers, unlike -1 and 8, which are outside them.
    EXPECT_EQ(polytrn_UpdateLevelMeshes(5, keys, 7, 2), 0);
    EXPECT_EQ(polytrn_UpdateLevelMeshes(2, nullptr, 7, 2), 0);
    // An empty slot's key is never taken for a cell.
    const uint32_t empty = 0xFFFFFFFFu;
    // This is the value an unused slot holds. Level 3 has had no update yet, so a plain comparison
    // of keys would match its first slot.
    EXPECT_EQ(polytrn_UpdateLevelMeshes(3, &empty, 1, 2), 0);
    EXPECT_EQ(polytrn_GetLevelCellMesh(3, empty, 0, &mesh), -1);
}

TEST_F(TerrainMeshCache, TheSlotUsedLongestAgoIsTakenTheFirstOnATie) {
    Load("sample.pd");
    polytrn_CreateLevelMeshes(1.0f);
    ASSERT_EQ(polytrn_Meshes.levels[1].slotCount, 12);
    // Level 0 has three slots: a, b and c fill them in order.
    const uint32_t a = cellKey(0, 0, 0) | kLodFlatCell, b = cellKey(0, 0, 0), c = 0x80000000u | 0x0400;
    const uint32_t d = 0x0400, e = 0x80000000u | 0x04000000;
    // Slots 0, 1 and 2 get a, b and c, with vertex bases 0, 81 and 162. a and b name the same
    // cell, but the flat bit is part of the key, so they take two slots.
    const uint32_t first[] = {a, b, c};
    ASSERT_EQ(polytrn_UpdateLevelMeshes(0, first, 3, 3), 3);
    // Nothing to decode, but asking for a cached key counts as a use. After c and then b the order
    // from the oldest is a, c, b, so d takes slot 0 and e takes slot 2, at vertex 162.
    ASSERT_EQ(polytrn_UpdateLevelMeshes(0, &c, 1, 1), 0);
    ASSERT_EQ(polytrn_UpdateLevelMeshes(0, &b, 1, 1), 0);
    ASSERT_EQ(polytrn_UpdateLevelMeshes(0, &d, 1, 1), 1);  // a's slot, used longest ago
    ASSERT_EQ(polytrn_UpdateLevelMeshes(0, &e, 1, 1), 1);  // then c's
    struct Want {
        uint32_t key;
        int32_t vertexBase;  // -1: not cached
    } wants[] = {{a, -1}, {b, 81}, {c, -1}, {d, 0}, {e, 162}};
    for (const Want& w : wants) {
        LodCellMesh mesh{};
        const int32_t result = polytrn_GetLevelCellMesh(0, w.key, 0, &mesh);
        EXPECT_EQ(result, w.vertexBase < 0 ? -1 : 0) << std::hex << w.key;
        if (result == 0) {
            EXPECT_EQ(mesh.vertexBase, w.vertexBase) << std::hex << w.key;
        }
    }
    // All slots of a fresh cache are equally old: the first is taken.
    polytrn_RecreateLevelMeshes();
    // Recreating has emptied the slots, so e is decoded again although it was cached before.
    ASSERT_EQ(polytrn_UpdateLevelMeshes(0, &e, 1, 1), 1);
    LodCellMesh mesh{};
    ASSERT_EQ(polytrn_GetLevelCellMesh(0, e, 0, &mesh), 0);
    EXPECT_EQ(mesh.vertexBase, 0);
}

TEST_F(TerrainMeshCache, ACachedCellHoldsItsVerticesAndEightVariants) {
    Load("sample.pd");
    polytrn_SetDetailScale(128);
    polytrn_CreateLevelMeshes(1.0f);
    const int32_t level = 2, column = 3, line = 1;
    const uint32_t key = cellKey(level, column, line);
    const uint32_t keys[] = {cellKey(level, 0, 0), key};
    // The key is second in the list and lands in slot 1: vertices from 81, indexes from maxIndices
    // up to twice that. A cell in slot 0 would not show whether the offsets are added.
    ASSERT_EQ(polytrn_UpdateLevelMeshes(level, keys, 2, 2), 2);
    const PolyCell want = terrain_SampleCell(256, line * 4 + column);
    // The morph steps by variant: 0 and 1 give 0, 15 gives 7.
    const int32_t variantOf[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    const int32_t maxIndices = polytrn_GetLevelMaxIndices(level);
    for (int32_t step = 0; step < 16; ++step) {
        LodCellMesh mesh{};
        ASSERT_EQ(polytrn_GetLevelCellMesh(level, key, step, &mesh), 0);
        const PolyStrip& strip = want.strips[static_cast<size_t>(variantOf[step])];
        EXPECT_EQ(mesh.vertexBase, 81) << step;
        EXPECT_EQ(mesh.vertexCount, 81);
        EXPECT_EQ(mesh.primitive, strip.primitive) << step;
        EXPECT_GE(mesh.startIndex, maxIndices);
        EXPECT_LE(mesh.startIndex + mesh.indexCount, 2 * maxIndices);
        // The indexes are stored as the file has them, counted from the cell's first vertex;
        // vertexBase is what places them in the shared buffer.
        EXPECT_EQ(Indexes(mesh), Want(strip)) << step;
        EXPECT_EQ(mesh.vertexBuffer, polytrn_Meshes.levels[level].vertexBuffer);
    }
    // The slot's vertices are the decoder's.
    std::vector<LodVertex> direct(81);
    // Decoded a second time into plain memory to compare with slot 1, which starts 81 x 32 = 2592
    // bytes in.
    ASSERT_EQ(polytrn_DecodeCellVertices(polytrn_GetLevel(level), key, direct.data()), 1);
    uint8_t* data = nullptr;
    gfx8::VertexBuffer* vb = polytrn_Meshes.levels[level].vertexBuffer;
    ASSERT_EQ(vb->Lock(0, 0, &data, gfx8::LOCK_READONLY), 0);
    EXPECT_EQ(std::memcmp(data + 81 * 32, direct.data(), 81 * 32), 0);
    vb->Unlock();
    LodCellMesh mesh{};
    EXPECT_EQ(polytrn_GetLevelCellMesh(-1, key, 0, &mesh), -1);
    EXPECT_EQ(polytrn_GetLevelCellMesh(8, key, 0, &mesh), -1);
    // This cell exists in the level but was not asked for; the line below asks a level without
    // buffers.
    EXPECT_EQ(polytrn_GetLevelCellMesh(level, cellKey(level, 2, 2), 0, &mesh), -1);
    EXPECT_EQ(polytrn_GetLevelCellMesh(6, key, 0, &mesh), -1);
}

TEST_F(TerrainMeshCache, FewerThanEightStripsRepeatTheLastAndNoneGiveNoMesh) {
    struct Case {
        int32_t strips;  // of level 1's cell 1
        int32_t variantStrip[kLodMeshVariants];  // -1: no mesh
    } cases[] = {
        {4, {0, 1, 2, 3, 3, 3, 3, 3}},
        {1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {12, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        PolyData data = terrain_SamplePolyData(5);
        // A reference into data, so the strips set here are in the file that LoadOwn writes. The
        // new list is built apart because it copies from the old one.
        PolyCell& cell = data.levels[1][1];
        // Strips past the sample's eight repeat its first ones.
        std::vector<PolyStrip> strips;
        for (int32_t s = 0; s < c.strips; ++s) strips.push_back(cell.strips[static_cast<size_t>(s % 8)]);
        cell.strips = strips;
        LodCellMesh before{};
        LoadOwn(data);
        polytrn_CreateLevelMeshes(1.0f);
        // Cell 1 goes first into slot 0, with its neighbour behind it in slot 1; indexes written
        // past slot 0's share would damage the neighbour's.
        const uint32_t keys[] = {cellKey(1, 1, 0), cellKey(1, 0, 0)};
        ASSERT_EQ(polytrn_UpdateLevelMeshes(1, keys, 2, 2), 2) << c.strips;
        // The neighbour decoded after it keeps its own indexes.
        ASSERT_EQ(polytrn_GetLevelCellMesh(1, keys[1], 3, &before), 0);
        EXPECT_EQ(Indexes(before), Want(data.levels[1][0].strips[1])) << c.strips;
        const int32_t maxIndices = polytrn_GetLevelMaxIndices(1);
        for (int32_t j = 0; j < kLodMeshVariants; ++j) {
            LodCellMesh mesh{};
            const int32_t result = polytrn_GetLevelCellMesh(1, keys[0], 2 * j, &mesh);
            if (c.variantStrip[j] < 0) {
                EXPECT_EQ(result, -1) << c.strips << " " << j;
                continue;
            }
            ASSERT_EQ(result, 0) << c.strips << " " << j;
            EXPECT_LE(mesh.startIndex + mesh.indexCount, maxIndices) << c.strips << " " << j;
            EXPECT_EQ(Indexes(mesh), Want(cell.strips[static_cast<size_t>(c.variantStrip[j])])) << c.strips << " " << j;
        }
        // A cell without a mesh is not decoded again while it keeps its slot.
        EXPECT_EQ(polytrn_UpdateLevelMeshes(1, keys, 2, 2), 0) << c.strips;
        Close();
    }
}

TEST_F(TerrainMeshCache, ACellTheDecoderRejectsHasNoMesh) {
    for (const char* file : {"pd_index200.pd", "pd_span.pd"}) {
        Load(file);
        polytrn_CreateLevelMeshes(1.0f);
        const uint32_t bad = cellKey(1, 0, 1), good = cellKey(1, 1, 1);
        const uint32_t keys[] = {bad, good};
        // A rejected cell counts as decoded and keeps a slot, so it uses budget once and is not
        // tried again by the last update.
        ASSERT_EQ(polytrn_UpdateLevelMeshes(1, keys, 2, 4), 2) << file;
        LodCellMesh mesh{};
        EXPECT_EQ(polytrn_GetLevelCellMesh(1, bad, 0, &mesh), -1) << file;
        EXPECT_EQ(polytrn_GetLevelCellMesh(1, bad, 15, &mesh), -1) << file;
        EXPECT_EQ(polytrn_GetLevelCellMesh(1, good, 15, &mesh), 0) << file;
        EXPECT_EQ(polytrn_UpdateLevelMeshes(1, keys, 2, 4), 0) << file;
        Close();
    }
}

// The mission end's second release and the device pair round a reset.
TEST_F(TerrainMeshCache, TheMissionEndAndTheDevicePairReleaseAndMakeTheBuffers) {
    Load("sample.pd");
    // Detail 0.5 gives level 2 the 28 slots looked for after the reset; a detail lost on the way
    // would show as another count.
    polytrn_CreateLevelMeshes(0.5f);
    const uint32_t key = cellKey(2, 1, 1);
    ASSERT_EQ(polytrn_UpdateLevelMeshes(2, &key, 1, 1), 1);
    polytrn_OnDeviceLost();
    for (const LodMeshCache& c : polytrn_Meshes.levels) EXPECT_EQ(c.vertexBuffer, nullptr);
    // The dynamic buffers have to go as well as the caches before the device can be reset.
    ghw_ReleaseDynamicBuffers();
    ASSERT_EQ(Ghw::Reset(), kGhwOk);
    ghw_CreateDynamicBuffers();
    polytrn_OnDeviceRestored();
    EXPECT_EQ(polytrn_Meshes.levels[2].slotCount, 28);  // the detail kept
    ASSERT_NE(polytrn_Meshes.levels[2].vertexBuffer, nullptr);
    LodCellMesh mesh{};
    EXPECT_EQ(polytrn_GetLevelCellMesh(2, key, 0, &mesh), -1);  // decoded again when asked
    EXPECT_EQ(polytrn_UpdateLevelMeshes(2, &key, 1, 1), 1);
    polytrn_ReleaseDeviceBuffers();
    for (const LodMeshCache& c : polytrn_Meshes.levels) {
        EXPECT_EQ(c.vertexBuffer, nullptr);
        EXPECT_EQ(c.indexBuffer, nullptr);
    }
}

}  // namespace
