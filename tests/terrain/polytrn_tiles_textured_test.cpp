// The tile drawing of a prepared view with the tile textures and foliage
// made, on the null device behind the recorder: every drawn tile binds its
// own composed texture, and every near cell with plants draws its foliage
// mesh once with the alpha its distance gives; with the model writer's
// crossed-quad plant each draw is of the plant's own indexes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "terrain_plant.h"
#include "terrain_view_fixture.h"
#include "testkit/scratch.h"

using namespace terraintest;
using gfx8::Method;
using gfx8::rec::Entry;

namespace {

struct FoliageDraw {
    float alpha;
    uint32_t vertexCount, startIndex, primitives;
};

class TerrainTilesTextured : public TerrainViewTest {
protected:
    void SetUp() override {
        TerrainViewTest::SetUp();
        Load();
        polytrn_SetDetailLevel(1.0f, 0, 0, 2);  // foliage on, near cells at their distance
        OpenMeshes();
        polytrn_ReadDeviceFlags();
        polytrn_CreateTileTargets();
        // Kind 0 allowed everywhere.
        foliage.assign(static_cast<size_t>(kTerrainMapSamples), 0x01);
        polytrn_Maps.foliageMap = TerrainIndexMap{foliage.data(), 1024, 10};
        SetPlant();
        ASSERT_GT(polytrn_Foliage.sets[0].slotCount, 0);
        const float ground = groundAt(2048.0f, 2048.0f);
        view = cameraView(2048.0f, ground + 6.0f, 2048.0f, 0.0f, 20.0f, 800.0f);
        polytrn_PrepareView(&view);
        polytrn_PrepareView(&view);
    }
    // One triangle a plant.
    virtual void SetPlant() {
        plant[0] = FoliageVertex{-0.5f, 0.0f, 0.0f, 0, 1, 0, 0, 0, 0, 0, 0};
        plant[1] = FoliageVertex{0.5f, 0.0f, 0.0f, 0, 1, 0, 0, 1, 0, 0, 0};
        plant[2] = FoliageVertex{0.0f, 1.0f, 0.0f, 0, 1, 0, 0, 0, 1, 0, 0};
        FoliageModel& m = polytrn_Foliage.models[0];
        m.handle = reinterpret_cast<ModelHeader*>(&polytrn_Foliage);  // any non-null handle
        m.vertices = plant;
        m.vertexCount = 3;
        m.indexes = plantIndexes;
        m.indexCount = 3;
        polytrn_CreateAllFoliageBuffers();
    }
    void TearDown() override {
        polytrn_ReleaseFoliage();
        polytrn_ReleaseTileTargets();
        polytrn_Maps.foliageMap = TerrainIndexMap{};
        TerrainViewTest::TearDown();
    }
    std::vector<uint8_t> foliage;
    FoliageVertex plant[3];
    const uint16_t plantIndexes[3] = {0, 1, 2};
    TerrainView view;
};

TEST_F(TerrainTilesTextured, EveryDrawnTileBindsItsOwnComposedTexture) {
    const TerrainWalkLists& l = polytrn_Tree.lists;
    ASSERT_GT(l.drawCount, 4);
    ++polytrn_View.frame;  // a draw of the next frame marks what it binds
    polytrn_DrawTiles(&view);
    int32_t bound = 0;
    for (int32_t i = 0; i < l.drawCount; ++i) {
        const TerrainTileEntry& e = l.drawList[i];
        LodCellMesh mesh;
        if (polytrn_GetLevelCellMesh(e.depth, e.key, e.morph, &mesh) != 0) continue;
        const TerrainTile* t = polytrn_FindTile(e.depth, e.key, e.ox, e.oz);
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->lastUsedFrame, polytrn_View.frame) << i;
        ++bound;
    }
    EXPECT_GT(bound, 4);
}

TEST_F(TerrainTilesTextured, EachNearCellWithPlantsDrawsItsMeshOnceWithItsAlpha) {
    const TerrainWalkLists& l = polytrn_Tree.lists;
    ASSERT_GT(l.nearCount, 0);
    std::vector<FoliageDraw> expected;
    for (int32_t i = 0; i < l.nearCount; ++i) {
        LodCellMesh mesh;
        if (polytrn_GetFoliageCellMesh(0, l.nearList[i].key, &mesh) != 0 || mesh.indexCount == 0) continue;
        expected.push_back({polytrn_FoliageAlpha(l.nearList[i].distance), static_cast<uint32_t>(mesh.vertexCount),
                            static_cast<uint32_t>(mesh.startIndex), static_cast<uint32_t>(mesh.indexCount / 3)});
    }
    ASSERT_FALSE(expected.empty());
    rec.ClearLog();
    polytrn_DrawTiles(&view);
    std::vector<FoliageDraw> drawn;
    float alpha = -1.0f;
    bool foliageStream = false;
    for (const Entry& e : Calls()) {
        if (e.method == Method::SetMaterial && e.data.size() == sizeof(gfx8::Material)) {
            gfx8::Material m;
            std::memcpy(&m, e.data.data(), sizeof m);
            alpha = m.Diffuse.a;
        }
        if (e.method == Method::SetStreamSource) foliageStream = e.args.size() > 2 && e.args[2] == kFoliageStride;
        if (e.method == Method::DrawIndexedPrimitive && foliageStream) {
            EXPECT_EQ(e.args[0], gfx8::PT_TRIANGLELIST);
            drawn.push_back({alpha, e.args[2], e.args[3], e.args[4]});
        }
    }
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(drawn[i].alpha, expected[i].alpha) << i;
        EXPECT_EQ(drawn[i].vertexCount, expected[i].vertexCount) << i;
        EXPECT_EQ(drawn[i].startIndex, expected[i].startIndex) << i;
        EXPECT_EQ(drawn[i].primitives, expected[i].primitives) << i;
    }
}

// Kind 0 the crossed-quad plant, loaded from the file the model writer makes.
class TerrainTilesPlanted : public TerrainTilesTextured {
protected:
    void SetPlant() override {
        folder = std::make_unique<ScratchFolder>("plant");
        loadPlantAsKind0();
    }
    void TearDown() override {
        TerrainTilesTextured::TearDown();
        folder.reset();
    }
    std::unique_ptr<ScratchFolder> folder;
};

// Each foliage draw is of whole plants (eight vertices, four triangles
// each), and the indexes it reads are the plant's quads moved past the
// plants before.
TEST_F(TerrainTilesPlanted, FoliageDrawsThePlantsIndexes) {
    ASSERT_GT(polytrn_Tree.lists.nearCount, 0);
    rec.ClearLog();
    polytrn_DrawTiles(&view);
    struct Draw {
        uint32_t vertexCount, startIndex, primitives;
    };
    std::vector<Draw> drawn;
    bool foliageStream = false;
    for (const Entry& e : Calls()) {
        if (e.method == Method::SetStreamSource) foliageStream = e.args.size() > 2 && e.args[2] == kFoliageStride;
        if (e.method == Method::DrawIndexedPrimitive && foliageStream) drawn.push_back({e.args[2], e.args[3], e.args[4]});
    }
    ASSERT_FALSE(drawn.empty());
    const FoliageSet& set = polytrn_Foliage.sets[0];
    for (const Draw& d : drawn) {
        ASSERT_GT(d.vertexCount, 0u);
        ASSERT_EQ(d.vertexCount % kPlantVertices, 0u);
        const uint32_t plants = d.vertexCount / kPlantVertices;
        ASSERT_EQ(d.primitives, plants * 4);
        uint8_t* bytes = nullptr;
        ASSERT_TRUE(gfx8::Succeeded(set.indexBuffer->Lock(d.startIndex * 2, d.primitives * 6, &bytes, 0)));
        ASSERT_NE(bytes, nullptr);
        std::vector<uint16_t> indexes(d.primitives * 3);
        std::memcpy(indexes.data(), bytes, indexes.size() * 2);
        set.indexBuffer->Unlock();
        for (size_t i = 0; i < indexes.size(); ++i)
            ASSERT_EQ(indexes[i], kPlantIndexOrder[i % kPlantIndexes] + i / kPlantIndexes * kPlantVertices)
                << d.startIndex << " " << i;
    }
}

}  // namespace
