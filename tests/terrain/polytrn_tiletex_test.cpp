// The tile-texture cache on the null device behind the recorder: which
// records a compose takes and keeps, the 2D draws of a compose (colour map,
// noise, tile-strip squares, scorch stamps), the flat tile's shared record,
// restore, the stamp quad's corners for every orientation, the light
// colours, the atlas and the shadow bake's choice of decorations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/model_buffers.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "mk3di/model_write.h"
#include "terrain/polytrn_device.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "terrain/terrain.h"
#include "terrain_device_fixture.h"
#include "terrain_view_fixture.h"
#include "testkit/scratch.h"
#include "world/dcb.h"

using namespace terraintest;
using gfx8::Method;

namespace {

constexpr int32_t kUnit = 1 << 16;

int32_t drawsIn(const std::vector<gfx8::rec::Entry>& log) {
    int32_t n = 0;
    for (const auto& e : log) n += e.method == Method::DrawPrimitive || e.method == Method::DrawPrimitiveUP;
    return n;
}

// A decoration in use at world (x, y) units.
DCB decoration(uint32_t flags, ItemDef* def, ModelRecord* m, ModelRecord* h, int32_t x, int32_t y) {
    DCB d{};
    d.defIndex = 5;
    d.flags = flags;
    d.def = def;
    d.model = m;
    d.huskModel = h;
    d.pos = FixVec{x * kUnit, y * kUnit, 0};
    return d;
}

class TerrainTileTex : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        terrain_Reset();
        Open();
        polytrn_Maps.tileSize = 128;
        polytrn_Maps.tileSizeLarge = 256;
        polytrn_CreateTileTargets();
        polytrn_View.frame = 2;
        rec.ClearLog();
    }
    void TearDown() override {
        polytrn_ReleaseTileTargets();
        for (GMaterial*& m : polytrn_Textures.scorchMaterial) m = nullptr;
        terrain_Reset();
        TerrainDeviceTest::TearDown();
    }
    // The 2D draws one compose made.
    int32_t Compose(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
        rec.ClearLog();
        polytrn_ComposeTileTexture(depth, key, ox, oz);
        return drawsIn(Calls());
    }
    static int32_t IndexOf(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
        const TerrainTile* t = polytrn_FindTile(depth, key, ox, oz);
        return t == nullptr ? -1 : static_cast<int32_t>(t - polytrn_TileCache.tiles);
    }
    static void ScorchMaterials() {
        for (int32_t k : {0, 1, 2, 4}) polytrn_Textures.scorchMaterial[k] = GMaterial::Create(nullptr, 0x300628);
    }
};

TEST_F(TerrainTileTex, CreatedTargetsAreEmptyRecordsOfTheTileSize) {
    for (const TerrainTile& t : polytrn_TileCache.tiles) {
        ASSERT_NE(t.target, nullptr);
        EXPECT_EQ(t.target->width, 128);
        EXPECT_EQ(t.level, -1);
        EXPECT_EQ(t.key, kTerrainTileInvalid);
        EXPECT_EQ(t.lineOffset, kTerrainTileNoOffset);
        EXPECT_EQ(t.lastUsedFrame, 0u);
    }
    ASSERT_NE(polytrn_TileCache.shadowTarget, nullptr);
    EXPECT_EQ(polytrn_TileCache.shadowTarget->width, 256);
    polytrn_ReleaseTileTargets();
    for (const TerrainTile& t : polytrn_TileCache.tiles) EXPECT_EQ(t.target, nullptr);
    EXPECT_EQ(polytrn_TileCache.shadowTarget, nullptr);
    // Without targets nothing is drawn (least of all onto the screen) and
    // the tile stays untextured.
    EXPECT_EQ(Compose(4, 7u << 16, 0, 0), 0);
    EXPECT_EQ(polytrn_FindTile(4, 7u << 16, 0, 0), nullptr);
    EXPECT_EQ(polytrn_SetTileTextureOnStage(4, 7u << 16, 0, 0), 0);
}

// Colour map, noise while its flag is on; a matching record is only marked.
TEST_F(TerrainTileTex, ATileInViewIsComposedOnceUntilAStampOverlapsIt) {
    const uint32_t a = 40u << 16 | 30, b = 300u << 16 | 30;
    EXPECT_EQ(Compose(3, a, 512, 0), 2);
    EXPECT_EQ(Compose(3, b, 512, 0), 2);
    for (uint32_t frame = 3; frame < 10; ++frame) {
        polytrn_View.frame = frame;
        EXPECT_EQ(Compose(3, a, 512, 0), 0) << frame;
        EXPECT_EQ(Compose(3, b, 512, 0), 0) << frame;
        EXPECT_EQ(polytrn_FindTile(3, a, 512, 0)->lastUsedFrame, frame);
    }
    // A stamp in the middle of a (128 samples from column 40, line 30 + 512).
    polytrn_AddScorch(0, 100 * kUnit, -(512 + 90) * kUnit, kUnit, kUnit);
    EXPECT_EQ(polytrn_FindTile(3, a, 512, 0), nullptr);
    ASSERT_NE(polytrn_FindTile(3, b, 512, 0), nullptr);
    polytrn_View.frame = 10;
    EXPECT_GT(Compose(3, a, 512, 0), 0);
    EXPECT_EQ(Compose(3, b, 512, 0), 0);
}

TEST_F(TerrainTileTex, EvictionTakesTheOldestAboveAgeOneAndTheEarlierOfEquals) {
    for (uint32_t i = 0; i < kTerrainTileRecords; ++i) {
        Compose(4, i << 16, 0, 0);
        ASSERT_EQ(IndexOf(4, i << 16, 0, 0), static_cast<int32_t>(i));
    }
    // All 72 used in this frame or the one before: the 73rd stays untextured.
    polytrn_View.frame = 3;
    EXPECT_EQ(Compose(4, 500u << 16, 0, 0), 0);
    EXPECT_EQ(IndexOf(4, 500u << 16, 0, 0), -1);
    EXPECT_EQ(polytrn_SetTileTextureOnStage(4, 500u << 16, 0, 0), 0);
    // Record 9 kept in use: at frame 4 the others are two frames old, and
    // the first of them goes.
    EXPECT_EQ(polytrn_SetTileTextureOnStage(4, 9u << 16, 0, 0), 1);
    polytrn_View.frame = 4;
    EXPECT_GT(Compose(4, 500u << 16, 0, 0), 0);
    EXPECT_EQ(IndexOf(4, 500u << 16, 0, 0), 0);
    // The oldest wins over the earlier.
    polytrn_TileCache.tiles[30].lastUsedFrame = 1;
    Compose(4, 501u << 16, 0, 0);
    EXPECT_EQ(IndexOf(4, 501u << 16, 0, 0), 30);
    // Sector offsets are part of the match.
    Compose(4, 9u << 16, 512, 0);
    EXPECT_NE(IndexOf(4, 9u << 16, 512, 0), 9);
}

TEST_F(TerrainTileTex, EveryFlatTileSharesOneRecordAtLevelZero) {
    Compose(5, kTerrainFlatKey | 0x1230045, 1024, -512);
    const TerrainTile* t = polytrn_FindTile(2, kTerrainFlatKey | 7, 512, 512);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->level, 0);
    EXPECT_EQ(t->key, kTerrainFlatKey);
    EXPECT_EQ(t->lineOffset, 0);
    EXPECT_EQ(t->columnOffset, 0);
    EXPECT_EQ(Compose(1, kTerrainFlatKey, 3, 3), 0);
    const TerrainTileSquare s = polytrn_TileSquare(3, kTerrainFlatKey | 99, 5, 5);
    EXPECT_EQ(s.x0, 0);
    EXPECT_EQ(s.x1, int64_t{1024} << 16);
    EXPECT_EQ(s.y1, 0);
    EXPECT_EQ(s.y0, -(int64_t{1024} << 16));
}

// The stamps a compose draws: those touching the tile on closed intervals
// whose kind has a texture; the noise overlay by its flag.
TEST_F(TerrainTileTex, AComposeDrawsTheTouchingStampsWithTexturesAndTheNoiseByItsFlag) {
    ScorchMaterials();
    // Tile: depth 4 (64 units) at column 64 and line 64: x 64..128 units, y -128..-64.
    const uint32_t key = 64u << 16 | 64;
    polytrn_AddScorch(0, 60 * kUnit, -100 * kUnit, 4 * kUnit, 4 * kUnit);    // touches x0
    polytrn_AddScorch(4, 96 * kUnit, -60 * kUnit, 2 * kUnit, 4 * kUnit);     // touches the top
    polytrn_AddScorch(3, 96 * kUnit, -96 * kUnit, 4 * kUnit, 4 * kUnit);     // kind 3: no texture
    polytrn_AddScorch(1, 140 * kUnit, -96 * kUnit, 4 * kUnit, 4 * kUnit);    // outside
    polytrn_AddScorch(2, 96 * kUnit, -200 * kUnit, 4 * kUnit, 4 * kUnit);    // outside
    EXPECT_EQ(Compose(4, key, 0, 0), 1 + 1 + 2);
    polytrn_ClearScorches();  // noise off, no stamps
    polytrn_View.frame = 5;
    EXPECT_EQ(Compose(4, key, 0, 0), 1);
    polytrn_ClearScorches();
    polytrn_View.frame = 8;
    EXPECT_EQ(Compose(4, key, 0, 0), 2);
}

TEST_F(TerrainTileTex, RestoringTheDeviceResetsEveryTile) {
    Compose(4, 3u << 16, 0, 0);
    Compose(4, 4u << 16, 512, 0);
    polytrn_OnDeviceLost();
    polytrn_OnDeviceRestored();
    for (const TerrainTile& t : polytrn_TileCache.tiles) {
        EXPECT_EQ(t.level, -1);
        EXPECT_EQ(t.key, kTerrainTileInvalid);
        EXPECT_EQ(t.lastUsedFrame, 0u);
        EXPECT_NE(t.target, nullptr);
    }
    EXPECT_GT(Compose(4, 3u << 16, 0, 0), 0);
}

// Corners in strip order TL, TR, BL, BR of the cell (0.25, 0.5)-(0.5, 0.75)
// on an atlas of 256 x 128 texels.
TEST_F(TerrainTileTex, TheStampQuadsCornersForEveryOrientation) {
    TerrainTileAtlas& a = polytrn_TileCache.atlas;
    a.texelU = 1.0f / 256.0f;
    a.texelV = 1.0f / 128.0f;
    const float uv[4] = {0.25f, 0.5f, 0.5f, 0.75f}, rect[4] = {10, 20, 30, 40};
    const float L = 0.25f, R = 0.5f, T = 0.5f, B = 0.75f;
    struct Case {
        uint8_t o;
        float u[4], v[4];
        float du, dv;  // signs of the half-texel shift
    } cases[] = {
        {0, {L, R, L, R}, {T, T, B, B}, +1, +1},
        {1, {R, L, R, L}, {T, T, B, B}, -1, +1},
        {2, {L, R, L, R}, {B, B, T, T}, +1, -1},
        {3, {R, L, R, L}, {B, B, T, T}, -1, -1},
        // The quarter turn: TL from TR, TR from BR, BR from BL, BL from TL.
        {4, {R, R, L, L}, {T, B, T, B}, -1, +1},
        {5, {L, L, R, R}, {T, B, T, B}, +1, +1},
        {6, {R, R, L, L}, {B, T, B, T}, -1, -1},
        {7, {L, L, R, R}, {B, T, B, T}, +1, -1},
    };
    for (const Case& c : cases) {
        TLVertex q[4];
        polytrn_StampQuadVertices(uv, rect, 0xFF112233u, c.o, q);
        const float xs[4] = {10, 30, 10, 30}, ys[4] = {20, 20, 40, 40};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(q[i].tu0, c.u[i] + c.du * 0.5f / 256.0f) << int(c.o) << " corner " << i;
            EXPECT_FLOAT_EQ(q[i].tv0, c.v[i] + c.dv * 0.5f / 128.0f) << int(c.o) << " corner " << i;
            EXPECT_EQ(q[i].x, xs[i]);
            EXPECT_EQ(q[i].y, ys[i]);
            EXPECT_EQ(q[i].z, 0.5f);
            EXPECT_EQ(q[i].rhw, 1.0f);
            EXPECT_EQ(q[i].diffuse, 0xFF112233u);
            EXPECT_EQ(q[i].specular, 0xFF000000u);
        }
    }
}

TEST_F(TerrainTileTex, LightColoursGiveTintsAndTheShadowColour) {
    struct Case {
        uint32_t sun, ambient, shadow;
    } cases[] = {
        {0xFFFFFF, 0x000000, 0xFF000000u},
        {0x000000, 0x808080, 0xFFFFFFFFu},
        {0x000000, 0x000000, 0xFFFFFFFFu},  // black in both: no division
        {0xFF0000, 0x00FF00, 0xFF00FFFFu},  // red: no ambient; blue black in both
        {0xFFFFFF, 0xFFFFFF, 0xFF959595u},  // 255 / 1.707
    };
    for (const Case& c : cases) {
        polytrn_SetLightColours(c.sun, c.ambient);
        EXPECT_EQ(polytrn_TileCache.shadowColour, c.shadow) << std::hex << c.sun << " " << c.ambient;
        const float r = 0.707f * static_cast<float>(c.sun >> 16) / 255.0f + static_cast<float>(c.ambient >> 16) / 255.0f;
        for (int32_t d = 0; d < 7; ++d) {
            EXPECT_NEAR(polytrn_TileColours.tint[d].r, r, 1e-5f);
            EXPECT_EQ(polytrn_TileColours.tint[d].a, 1.0f);
            EXPECT_EQ(polytrn_TileColours.white[d].g, 1.0f);
        }
    }
}

void writeTga(const std::string& path, int32_t width, int32_t height) {
    std::vector<uint8_t> file(18 + static_cast<size_t>(width) * height * 4, 0x80);
    std::memset(file.data(), 0, 18);
    file[2] = 2;
    file[12] = static_cast<uint8_t>(width);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = 32;
    file[17] = 0x28;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

TEST_F(TerrainTileTex, TheAtlasHasAtLeastOneColumnAndOneRow) {
    struct Case {
        int32_t width, height, columns, rows;
    } cases[] = {{256, 128, 4, 2}, {128, 32, 2, 1}, {32, 32, 1, 1}, {64, 200, 1, 3}};
    for (const Case& c : cases) {
        writeTga("strip.tga", c.width, c.height);
        polytrn_LoadTileStrip("strip.tga");
        const TerrainTileAtlas& a = polytrn_TileCache.atlas;
        EXPECT_NE(a.texture, nullptr) << c.width << "x" << c.height;
        EXPECT_NE(a.material, nullptr);
        EXPECT_EQ(a.columns, c.columns);
        EXPECT_EQ(a.rows, c.rows) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(a.cellV, 1.0f / static_cast<float>(c.rows));
        EXPECT_FLOAT_EQ(a.texelU, 1.0f / static_cast<float>(c.width));
    }
    polytrn_LoadTileStrip("missing.tga");
    EXPECT_EQ(polytrn_TileCache.atlas.texture, nullptr);
    EXPECT_EQ(polytrn_TileCache.atlas.columns, 1);
}

// Decorations of the test's own: which cast, and a bake only when one that
// casts touches the tile (x 64..128 units, y -128..-64).
TEST_F(TerrainTileTex, TheBakeTakesOnlyCastingDecorationsThatTouchTheTile) {
    static ModelRecord model{}, husk{};
    static ItemDef plain{}, noShadow{}, broken{};
    noShadow.attributes = ITEMDEF_NO_SHADOW;
    broken.huskSubParts = 3;
    struct Case {
        const char* what;
        DCB d;
        bool casts;
        const ModelRecord* model;
    } cases[] = {
        {"plain", decoration(0, &plain, &model, &husk, 90, -90), true, &model},
        {"no definition", decoration(0, nullptr, &model, nullptr, 90, -90), true, &model},
        {"husk look", decoration(DCB_HUSK, &plain, &model, &husk, 90, -90), true, &husk},
        {"husk look without husk", decoration(DCB_HUSK, &plain, &model, nullptr, 90, -90), true, &model},
        {"free slot", [&] { DCB d = decoration(0, &plain, &model, nullptr, 90, -90); d.defIndex = 0; return d; }(), false, nullptr},
        {"carried", decoration(DCB_CARRIED, &plain, &model, nullptr, 90, -90), false, nullptr},
        {"NoShadow", decoration(0, &noShadow, &model, nullptr, 90, -90), false, nullptr},
        {"husk sub-parts", decoration(0, &broken, &model, nullptr, 90, -90), false, nullptr},
        {"no model", decoration(0, &plain, nullptr, &husk, 90, -90), false, nullptr},
    };
    const uint32_t key = 64u << 16 | 64;
    for (const Case& c : cases) {
        const ModelRecord* m = nullptr;
        EXPECT_EQ(polytrn_DecorationCasts(&c.d, &m), c.casts ? 1 : 0) << c.what;
        if (c.casts) {
            EXPECT_EQ(m, c.model) << c.what;
        }
        EXPECT_EQ(polytrn_BakeTileShadowsOver(&c.d, 1, 4, key, 0, 0), c.casts ? 1 : 0) << c.what;
    }
    // Touching on closed intervals (a model of radius 0 here).
    struct Place {
        int32_t x, y;
        bool touches;
    } places[] = {{64, -64, true}, {128, -128, true}, {63, -90, false}, {90, -129, false}, {90, -63, false}};
    for (const Place& p : places) {
        const DCB d = decoration(0, &plain, &model, nullptr, p.x, p.y);
        EXPECT_EQ(polytrn_BakeTileShadowsOver(&d, 1, 4, key, 0, 0), p.touches ? 1 : 0) << p.x << "," << p.y;
    }
    // One casting decoration after ones that do not: the bake draws its quad.
    const DCB span[3] = {decoration(DCB_CARRIED, &plain, &model, nullptr, 90, -90), decoration(0, &plain, &model, nullptr, 300, 0),
                         decoration(0, &plain, &model, nullptr, 100, -100)};
    rec.ClearLog();
    EXPECT_EQ(polytrn_BakeTileShadowsOver(span, 3, 4, key, 0, 0), 1);
    EXPECT_EQ(drawsIn(Calls()), 1);
    rec.ClearLog();
    EXPECT_EQ(polytrn_BakeTileShadowsOver(span, 2, 4, key, 0, 0), 0);
    EXPECT_EQ(drawsIn(Calls()), 0);
}

// Decorations with render models the model writer makes: a box of six
// faces and a slab of its lid alone, told apart by the triangles they draw.
// Only the casting decorations that touch the tile are drawn, in their
// order, before the shadow colour's quad.
TEST_F(TerrainTileTex, TheBakeDrawsTheModelsOfCastingDecorationsThatTouchTheTile) {
    ScratchFolder folder("bake");
    const char* const descriptions[2] = {
        "kind M\nbox min=-1,0,-1 max=1,2,1\nrmodel\nmaterial\nsegment\ngroup material=0 count=36 quads\n",
        "kind M\nbox min=-1,0,-1 max=1,2,1\nrmodel\nmaterial\nsegment\n"
        "group material=0 count=6 first=20 span=3 quads\n"};
    ModelRecord* records[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(modelwrite_Build(descriptions[i], &bytes), "");
        const char* name = i == 0 ? "BOX" : "SLAB";
        std::ofstream(std::string(name) + ".3DI", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const ModelHandle h = gpm_LoadModel(name, nullptr);
        ASSERT_NE(h, nullptr) << gpm_File.diag;
        records[i] = gpm_RecordOf(h);
    }
    gpm_ReloadTextures();
    ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
    ModelRecord* const box = records[0];
    ModelRecord* const slab = records[1];
    static ItemDef plain{}, noShadow{};
    noShadow.attributes = ITEMDEF_NO_SHADOW;
    // The tile: x 64..128 units, y -128..-64.
    const DCB span[] = {
        decoration(DCB_CARRIED, &plain, box, nullptr, 90, -90),  // carried: no shadow
        decoration(0, &noShadow, box, nullptr, 90, -90),         // its definition casts none
        decoration(0, &plain, box, nullptr, 300, 0),             // off the tile
        decoration(0, &plain, box, nullptr, 100, -100),          // drawn: 12 triangles
        decoration(0, &plain, slab, nullptr, 64, -64),           // on the tile's corner: 2
        decoration(DCB_HUSK, &plain, box, slab, 128, -100),     // its husk look: 2
        decoration(0, &plain, box, nullptr, 129, -100),          // just past the edge
    };
    const uint32_t key = 64u << 16 | 64;
    rec.ClearLog();
    ASSERT_EQ(polytrn_BakeTileShadowsOver(span, static_cast<int32_t>(std::size(span)), 4, key, 0, 0), 1);
    std::vector<uint32_t> modelTriangles;
    int32_t quads = 0;
    for (const auto& e : Calls()) {
        if (e.method == Method::DrawIndexedPrimitive) modelTriangles.push_back(e.args[4]);
        quads += e.method == Method::DrawPrimitive || e.method == Method::DrawPrimitiveUP;
    }
    EXPECT_EQ(modelTriangles, (std::vector<uint32_t>{12, 2, 2}));
    EXPECT_EQ(quads, 1);
    // None of them casting and touching: nothing drawn at all.
    rec.ClearLog();
    EXPECT_EQ(polytrn_BakeTileShadowsOver(span, 3, 4, key, 0, 0), 0);
    EXPECT_TRUE(Calls().empty());
    gpm_UnloadAll();
}

}  // namespace

namespace {

// The prepare pass over the sample terrain with the tile targets made: a
// stamp makes the next pass recompose exactly the listed tiles it touches.
class TerrainTileTexView : public TerrainViewTest {
protected:
    void SetUp() override {
        TerrainViewTest::SetUp();
        Load();
        OpenMeshes();
        ASSERT_EQ(polytrn_Maps.tileSize, 128);
        polytrn_CreateTileTargets();
        const float ground = groundAt(2048.0f, 2048.0f);
        view = cameraView(2048.0f, ground + 20.0f, 2048.0f, 0.0f, 15.0f, 800.0f);
    }
    void TearDown() override {
        polytrn_ReleaseTileTargets();
        TerrainViewTest::TearDown();
    }
    // Tiles the pass composed: two draws each (colour map and noise; no
    // tile information, no stamp textures here).
    int32_t Prepare() {
        rec.ClearLog();
        polytrn_PrepareView(&view);
        return drawsIn(Calls()) / 2;
    }
    TerrainView view;
};

TEST_F(TerrainTileTexView, AfterAStampTheNextPassRecomposesOnlyTheTilesItOverlaps) {
    Prepare();  // frame 1: every record is one frame old, none composed
    const int32_t first = Prepare();
    const TerrainWalkLists& l = polytrn_Tree.lists;
    ASSERT_GT(l.drawCount, 4);
    EXPECT_GT(first, 4);
    EXPECT_EQ(Prepare(), 0);
    // A stamp round the first listed tile's corner.
    const TerrainTileEntry& e = l.drawList[0];
    const TerrainTileSquare s0 = polytrn_TileSquare(e.depth, e.key, e.ox, e.oz);
    const int32_t x = static_cast<int32_t>(s0.x0), y = static_cast<int32_t>(s0.y1), half = 2 * kUnit;
    int32_t expected = 0;
    std::vector<const TerrainTile*> seen;
    for (int32_t i = 0; i < l.drawCount; ++i) {
        const TerrainTileEntry& t = l.drawList[i];
        const TerrainTile* record = polytrn_FindTile(t.depth, t.key, t.ox, t.oz);
        if (record == nullptr || std::find(seen.begin(), seen.end(), record) != seen.end()) continue;
        seen.push_back(record);
        const TerrainTileSquare s = polytrn_TileSquare(t.depth, t.key, t.ox, t.oz);
        expected += x - half <= s.x1 && x + half >= s.x0 && y - half <= s.y1 && y + half >= s.y0;
    }
    ASSERT_GE(expected, 1);
    polytrn_AddScorch(0, x, y, half, half);
    EXPECT_EQ(Prepare(), expected);
    EXPECT_EQ(Prepare(), 0);
}

}  // namespace
