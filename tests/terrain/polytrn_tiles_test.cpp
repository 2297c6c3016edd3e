// The tile drawing of a prepared view on the null device behind the
// recorder: a draw per tile with its list or strip count, the light passes
// only for a lit tile of a normal view, what an untextured, wireframe or
// clip view changes, the foliage light, and the lit entries' views.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "runtime/math_render.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_view.h"
#include "terrain_view_fixture.h"
#include "world/view.h"

using namespace terraintest;
using gfx8::Method;
using gfx8::rec::Entry;
using gfx8::rec::Op;
using gfx8::rec::RS;

namespace {

// The values are exact in binary, so they survive copying and doubling and can be compared with
// ==. The tint also differs from white in red, green and blue, which tells the two materials
// apart.
constexpr gfx8::ColorValue kTint{0.25f, 0.5f, 0.75f, 1.0f};

// Exact on purpose: the colours compared are literals or doubled tints, with no rounding to allow
// for.
bool sameColour(const gfx8::ColorValue& a, const gfx8::ColorValue& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// An entry whose data has another size gives an all-zero material, which matches neither white nor
// the tint.
gfx8::Material materialOf(const Entry& e) {
    gfx8::Material m{};
    if (e.data.size() == sizeof m) std::memcpy(&m, e.data.data(), sizeof m);
    return m;
}

// The log cut at each tile's world transform: the calls of each tile.
std::vector<std::vector<Entry>> tileCalls(const std::vector<Entry>& log) {
    // Calls before the first world transform are dropped, and those after the last tile stay in
    // the last group. The transform opens its own group, so calls[0] holds the tile's matrix.
    std::vector<std::vector<Entry>> out;
    for (const Entry& e : log) {
        if (e.method == Method::SetTransform && e.args[0] == gfx8::TS_WORLD) out.emplace_back();
        if (!out.empty()) out.back().push_back(e);
    }
    return out;
}

// The comparison adds 1 for a match and 0 otherwise.
int32_t countOf(const std::vector<Entry>& calls, Method m) {
    int32_t n = 0;
    for (const Entry& e : calls) n += e.method == m;
    return n;
}

// Holds one prepared view that the tests draw as it is or through a changed copy, and the number
// of listed tiles that have a mesh, which is the number of tile groups a draw must log.
class TerrainTiles : public TerrainViewTest {
protected:
    void SetUp() override {
        TerrainViewTest::SetUp();
        Load();
        OpenMeshes();
        polytrn_ReadDeviceFlags();
        gsys_SetCapsMask(0);  // lights can be made
        ASSERT_EQ(polytrn_Maps.streams, 1);
        for (gfx8::ColorValue& c : polytrn_TileColours.tint) c = kTint;
        const float ground = groundAt(2048.0f, 2048.0f);
        // The eye is 20 units above the ground under it, so the view stays over the terrain
        // whatever the height there.
        view = cameraView(2048.0f, ground + 20.0f, 2048.0f, 0.0f, 15.0f, 800.0f);
        polytrn_PrepareView(&view);
        polytrn_PrepareView(&view);
        for (int32_t i = 0; i < polytrn_Tree.lists.drawCount; ++i) {
            // A listed tile may have no mesh. Such entries give no draw, so they are left out of
            // the count here and skipped in the same way by the tests that walk the list.
            const TerrainTileEntry& e = polytrn_Tree.lists.drawList[i];
            LodCellMesh mesh;
            if (polytrn_GetLevelCellMesh(e.depth, e.key, e.morph, &mesh) == 0) ++withMesh;
        }
        // With several tiles drawn, a single lit one can be told from the rest.
        ASSERT_GT(withMesh, 4);
    }
    // A light at the middle of the first listed tile with a mesh, well inside it.
    LightHandle LightOnFirstTile(const DCB* owner) {
        // Returns 0 if no listed tile has a mesh, which the callers check for. With a null owner
        // the light stays unowned, and the draw then counts it as the context's.
        for (int32_t i = 0; i < polytrn_Tree.lists.drawCount; ++i) {
            const TerrainTileEntry& e = polytrn_Tree.lists.drawList[i];
            LodCellMesh mesh;
            if (polytrn_GetLevelCellMesh(e.depth, e.key, e.morph, &mesh) != 0) continue;
            // The node's centre is relative to its sector, so ox and oz are added to x and z; the
            // height is used as it stands.
            const RenderVec centre{static_cast<float>(e.ox) + e.node->cx, e.node->cy,
                                   static_cast<float>(e.oz) + e.node->cz};
            FixVec at;
            math_RenderVecToFix(&at, &centre);
            // The radius is 8 units in 16.16 fixed point, small enough to keep the light on this
            // one tile.
            const LightHandle h = light_Create(&at, 8 << 16, 0xFFFFFF, 0, 0);
            if (owner != nullptr) light_SetOwner(h, owner, 0);
            return h;
        }
        return 0;
    }
    // Clears the log first, so the groups returned belong to this draw alone.
    std::vector<std::vector<Entry>> Draw(const TerrainView& v) {
        rec.ClearLog();
        polytrn_DrawTiles(&v);
        return tileCalls(Calls());
    }
    TerrainView view;
    int32_t withMesh = 0;
};

// Walks the draw list beside the logged groups. The group index moves on just for entries with a
// mesh, so both stay in step and the draws must come in list order.
TEST_F(TerrainTiles, EachTileIsOneIndexedDrawOfItsListOrStrip) {
    const std::vector<std::vector<Entry>> tiles = Draw(view);
    ASSERT_EQ(static_cast<int32_t>(tiles.size()), withMesh);
    int32_t tile = 0;
    int32_t lists = 0, strips = 0;
    for (int32_t i = 0; i < polytrn_Tree.lists.drawCount; ++i) {
        const TerrainTileEntry& e = polytrn_Tree.lists.drawList[i];
        LodCellMesh mesh;
        if (polytrn_GetLevelCellMesh(e.depth, e.key, e.morph, &mesh) != 0) continue;
        const std::vector<Entry>& calls = tiles[static_cast<size_t>(tile++)];
        const bool strip = mesh.primitive == 1;
        (strip ? strips : lists)++;
        // A strip of n indices makes n - 2 triangles and a list n / 3: 24 indices are 22 triangles
        // as a strip and 8 as a list.
        const uint32_t primitives = static_cast<uint32_t>(strip ? mesh.indexCount - 2 : mesh.indexCount / 3);
        // The mesh's vertex base goes in with SetIndices, so the draw's own lowest index is 0 and
        // its indices count from that base.
        EXPECT_CALLS_IN_ORDER(calls, {Op(Method::SetStreamSource, {0, gfx8::rec::kAny, 32}),
                                      Op(Method::SetIndices, {gfx8::rec::kAny, static_cast<uint32_t>(mesh.vertexBase)}),
                                      Op(Method::DrawIndexedPrimitive,
                                         {strip ? gfx8::PT_TRIANGLESTRIP : gfx8::PT_TRIANGLELIST, 0,
                                          static_cast<uint32_t>(mesh.vertexCount),
                                          static_cast<uint32_t>(mesh.startIndex), primitives})});
        EXPECT_EQ(countOf(calls, Method::DrawIndexedPrimitive), 1);
        // The world transform puts the quadrant at its sector.
        gfx8::Matrix world{};
        std::memcpy(&world, calls[0].data.data(), sizeof world);
        // Direct3D keeps the translation in the fourth row. Only x and z move a tile; its height
        // offset is 0.
        EXPECT_EQ(world.m[3][0], static_cast<float>(e.ox));
        EXPECT_EQ(world.m[3][2], static_cast<float>(e.oz));
        EXPECT_EQ(world.m[3][1], 0.0f);
    }
    EXPECT_GT(lists + strips, 0);
}

// Step by step of a view: lighting on round the tiles, the winding clockwise
// while they draw and back to 0, the foliage light on and off.
TEST_F(TerrainTiles, TheLitDrawSetsItsStatesRoundTheTilesAndPutsTheWindingBack) {
    // A known start: the CULL_CW in the log then shows the change, and the 0 checked afterwards
    // shows that it was undone.
    Ghw::SetCullWinding(0);
    rec.ClearLog();
    polytrn_DrawViewLit(&view);
    // With the colour sources set to the material and white ambient light, a tile takes its colour
    // from the material's ambient, the field the other tests look at. Light 4 comes on after the
    // tiles are drawn and goes off before lighting ends.
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL),
                                    RS(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_MATERIAL),
                                    RS(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL),
                                    RS(gfx8::RS_AMBIENT, 0xFFFFFF), RS(gfx8::RS_LIGHTING, 1),
                                    Op(Method::SetVertexShader, {0x242}), RS(gfx8::RS_CULLMODE, gfx8::CULL_CW),
                                    Op(Method::DrawIndexedPrimitive), Op(Method::SetLight, {4}),
                                    Op(Method::LightEnable, {4, 1}), Op(Method::LightEnable, {4, 0}),
                                    RS(gfx8::RS_LIGHTING, 0)});
    EXPECT_EQ(ghw_Object.m_bCullClockwise, 0u);
    // Light 4: from the side, twice the tint as its ambient.
    for (const Entry& e : Calls()) {
        if (e.method != Method::SetLight || e.args[0] != 4) continue;
        gfx8::Light light{};
        ASSERT_EQ(e.data.size(), sizeof light);
        std::memcpy(&light, e.data.data(), sizeof light);
        EXPECT_EQ(light.Type, static_cast<uint32_t>(gfx8::LIGHT_DIRECTIONAL));
        EXPECT_EQ(light.Direction.x, 1.0f);
        // The tint doubled: 0.25, 0.5 and 0.75 become 0.5, 1.0 and 1.5. Alpha isn't doubled but 0.
        EXPECT_TRUE(sameColour(light.Ambient, gfx8::ColorValue{0.5f, 1.0f, 1.5f, 0.0f}));
        EXPECT_TRUE(sameColour(light.Diffuse, gfx8::ColorValue{}));
        EXPECT_EQ(light.Range, 100000.0f);
        EXPECT_EQ(light.Attenuation0, 1.0f);
    }
}

// Draws per tile: one, or with a light of the context one per light and two
// more; a light of another owner, or any light in a clip view, adds none.
TEST_F(TerrainTiles, OnlyALitTileOfANormalViewGetsLightPasses) {
    // Only compared with the context's owner.
    static const int32_t ownerWord = 0;
    const DCB* someone = reinterpret_cast<const DCB*>(&ownerWord);
    struct Case {
        const char* name;
        bool light;
        const DCB* owner;
        uint32_t clipMode;
        // Three draws are the tile's own count with one light: one for the light and two more.
        int32_t litTiles;  // tiles drawn 3 times
    } cases[] = {
        {"no light", false, nullptr, 0, 0},
        {"unowned light", true, nullptr, 0, 1},
        {"another owner's light", true, someone, 0, 0},
        {"clip view", true, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        // Lights outlive a case, so without this the next one would count the light of the one
        // before.
        light_ResetAll();
        if (c.light) {
            ASSERT_NE(LightOnFirstTile(c.owner), 0u) << c.name;
        }
        TerrainView v = view;
        v.clipMode = c.clipMode;
        const std::vector<std::vector<Entry>> tiles = Draw(v);
        ASSERT_EQ(static_cast<int32_t>(tiles.size()), withMesh) << c.name;
        int32_t lit = 0;
        for (const std::vector<Entry>& calls : tiles) {
            const int32_t draws = countOf(calls, Method::DrawIndexedPrimitive);
            ASSERT_TRUE(draws == 1 || draws == 3) << c.name << " " << draws;
            if (draws == 1) continue;
            ++lit;
            // The detail alone in white, then added in the tint.
            std::vector<gfx8::Material> set;
            // Collects the materials in the order they were set. Others may come earlier in the
            // tile, so the checks look at the last two: white for the detail, then the tint for
            // the pass added on top.
            for (const Entry& e : calls)
                if (e.method == Method::SetMaterial) set.push_back(materialOf(e));
            ASSERT_GE(set.size(), 2u);
            EXPECT_TRUE(sameColour(set[set.size() - 2].Ambient, gfx8::ColorValue{1, 1, 1, 1})) << c.name;
            EXPECT_TRUE(sameColour(set.back().Ambient, kTint)) << c.name;
        }
        EXPECT_EQ(lit, c.litTiles) << c.name;
    }
}

TEST_F(TerrainTiles, AnUntexturedViewBindsNothingAndTintsOnlyLitTiles) {
    struct Case {
        uint32_t untextured;
        bool light;
        // -1 stands for all the tiles with a mesh, a number known only when the test runs.
        int32_t tintedTiles;  // tiles given the tint
    } cases[] = {{0, false, -1}, {1, false, 0}, {1, true, 1}};
    for (const Case& c : cases) {
        light_ResetAll();
        if (c.light) {
            ASSERT_NE(LightOnFirstTile(nullptr), 0u);
        }
        TerrainView v = view;
        v.untextured = c.untextured;
        const std::vector<std::vector<Entry>> tiles = Draw(v);
        int32_t tinted = 0;
        for (const std::vector<Entry>& calls : tiles) {
            bool tint = false;
            // One material with the tint is enough to count the tile, however many others are set
            // in it.
            for (const Entry& e : calls) tint = tint || (e.method == Method::SetMaterial && sameColour(materialOf(e).Ambient, kTint));
            tinted += tint;
            // Limited to the case without a light, so textures bound for a lit tile's passes are
            // left open.
            if (c.untextured && !c.light) {
                EXPECT_EQ(countOf(calls, Method::SetTexture), 0);
            }
        }
        EXPECT_EQ(tinted, c.tintedTiles < 0 ? withMesh : c.tintedTiles) << c.untextured << " " << c.light;
    }
}

// The fill mode must change and go back within each tile's own group, so a tile never relies on
// the state its neighbour left.
TEST_F(TerrainTiles, AWireframeViewDrawsEachTileInWireAndPutsSolidBack) {
    TerrainView v = view;
    v.wireframe = 1;
    const std::vector<std::vector<Entry>> tiles = Draw(v);
    ASSERT_EQ(static_cast<int32_t>(tiles.size()), withMesh);
    for (const std::vector<Entry>& calls : tiles) {
        EXPECT_CALLS_IN_ORDER(calls, {RS(gfx8::RS_FILLMODE, gfx8::FILL_WIREFRAME), Op(Method::DrawIndexedPrimitive),
                                      RS(gfx8::RS_FILLMODE, gfx8::FILL_SOLID)});
    }
    // A solid view sends no fill mode at all, which works because the wireframe draw before it has
    // put solid back.
    const std::vector<std::vector<Entry>> solid = Draw(view);
    for (const std::vector<Entry>& calls : solid) {
        EXPECT_CALLS_NONE_OF(calls, {RS(gfx8::RS_FILLMODE, gfx8::rec::kAny)});
    }
}

// Stage 1's u is the height above the clip height plus 0.45, from the
// camera-space position through the camera matrix; alpha passes above 0x80.
TEST_F(TerrainTiles, AClipViewCutsBelowTheClipHeightThroughStage1) {
    // An identity turned into a pure move by 1, 2, 3. The three differ, so a matrix built from the
    // wrong axis would show; only the 2, the height, may reach the result.
    RenderMatrix camera{};
    for (int32_t i = 0; i < 4; ++i) camera.m[i][i] = 1.0f;
    camera.m[3][0] = 1.0f;
    camera.m[3][1] = 2.0f;
    camera.m[3][2] = 3.0f;
    gsys_Camera.camera = camera;
    TerrainView v = view;
    v.clipMode = 1;
    v.clipHeight = 10.0f;
    rec.ClearLog();
    polytrn_DrawTiles(&v);
    // The whole stage set-up has to be sent before the first draw, or that tile would be drawn
    // uncut.
    EXPECT_CALLS_IN_ORDER(Calls(), {gfx8::rec::TSS(1, gfx8::TSS_TEXTURETRANSFORMFLAGS, gfx8::TTFF_COUNT2),
                                    gfx8::rec::TSS(1, gfx8::TSS_TEXCOORDINDEX, gfx8::TSS_TCI_CAMERASPACEPOSITION),
                                    Op(Method::SetTransform, {gfx8::TS_TEXTURE0 + 1}), RS(gfx8::RS_ALPHAREF, 0x80),
                                    Op(Method::DrawIndexedPrimitive)});
    for (const Entry& e : Calls()) {
        if (e.method != Method::SetTransform || e.args[0] != gfx8::TS_TEXTURE0 + 1) continue;
        gfx8::Matrix m{};
        std::memcpy(&m, e.data.data(), sizeof m);
        // A camera-space point p gives u = p.y + 2 - 10 + 0.45: its height less the clip height, plus 0.45.
        const float want[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {2.0f + 0.45f - 10.0f, 0, 0, 1}};
        // Rows are the inputs x, y, z and 1, and column 0 is u. The constant is 2 + 0.45 - 10 =
        // -7.55, so a point at camera height 8, which is 10 in the world, gets u = 0.45: exactly
        // at the clip height.
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(m.m[r][col], want[r][col]) << r << " " << col;
    }
}

// The pass picks the material (a clip view always the clipped colour's);
// each material here is told apart by the one state its flag sends. An
// untextured view binds nothing at all.
TEST_F(TerrainTiles, ATileIsBoundWithItsPassMaterialAndNothingInAnUntexturedView) {
    using gfx8::rec::Pattern;
    TerrainTextures& t = polytrn_Textures;
    t.detailBlend = GMaterial::Create(nullptr, GMAT_NOZWRITE);
    t.detailSingle = GMaterial::Create(nullptr, GMAT_ALPHATEST);
    t.detailSecondPass = GMaterial::Create(nullptr, GMAT_NOZTEST);
    t.clipped = GMaterial::Create(nullptr, GMAT_TWOSIDED);
    // In the order of the materials above, and Case::mark is an index into it: no write to depth
    // for the blend, alpha test for the single detail, no depth test for the second pass, no
    // culling for the clipped colour.
    const Pattern marks[4] = {RS(gfx8::RS_ZWRITEENABLE, 0), RS(gfx8::RS_ALPHATESTENABLE, 1), RS(gfx8::RS_ZFUNC, gfx8::CMP_ALWAYS),
                              RS(gfx8::RS_CULLMODE, gfx8::CULL_NONE)};
    struct Case {
        int32_t pass;
        uint32_t clipMode, untextured;
        // The rows also fix the precedence: clipMode overrides the pass, and untextured overrides
        // clipMode.
        int32_t mark;  // -1: no call at all
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 2}, {0, 1, 0, 3}, {2, 1, 0, 3}, {1, 0, 1, -1}, {0, 1, 1, -1}};
    for (const Case& c : cases) {
        TerrainView v = view;
        v.clipMode = c.clipMode;
        v.untextured = c.untextured;
        // polytrn_BindTileTexture has no view argument, so the view must be taken first for its
        // modes to count.
        polytrn_TakeView(&v);
        rec.ClearLog();
        polytrn_BindTileTexture(3, 0x01000080u, 512, 0, c.pass);
        if (c.mark < 0) {
            EXPECT_TRUE(Calls().empty()) << c.pass;
            continue;
        }
        // Looks for the expected mark and also for the absence of the other three, so binding a
        // second material fails the case.
        for (int32_t k = 0; k < 4; ++k) {
            if (k == c.mark) {
                EXPECT_CALLS_IN_ORDER(Calls(), {marks[k]});
            } else {
                EXPECT_CALLS_NONE_OF(Calls(), {marks[k]});
            }
        }
    }
    // Leaves none of the test's own materials in the global set.
    t.detailBlend = t.detailSingle = t.detailSecondPass = t.clipped = nullptr;
}

TEST(TerrainFoliageAlpha, FadesFrom28UnitsTo0At68) {
    struct Case {
        float distance, alpha;
    } cases[] = {{0.0f, 1.0f}, {28.0f, 1.0f}, {38.0f, 0.75f}, {48.0f, 0.5f}, {68.0f, 0.0f}, {96.0f, 0.0f}};
    // The fade is 1 - (distance - 28) / 40 held between 0 and 1: at 38 units 1 - 10 / 40 = 0.75.
    // The rows at 0 and 96 check that it stays within both ends.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(polytrn_FoliageAlpha(c.distance), c.alpha) << c.distance;
}

TEST_F(TerrainTiles, TheLitEntriesViewTheCurrentRecordAsTheirRowsSay) {
    ViewRecord& r = view_Current;
    r = ViewRecord{};
    // The record is in 16.16 fixed point with its axes arranged differently: its y is the view's z
    // negated, and its z is the height.
    r.x = 2048 << 16;
    r.y = -(2048 << 16);
    r.z = static_cast<int32_t>(view.eye[1] * 65536.0f);
    r.fov = 90 << 16;
    // The edges are inclusive, so the viewport is 329 - 10 + 1 = 320 wide and 259 - 20 + 1 = 240
    // high.
    r.left = 10;
    r.top = 20;
    r.right = 329;
    r.bottom = 259;
    std::memcpy(r.viewMatrix, view.viewMatrix, sizeof r.viewMatrix);
    struct Case {
        const char* name;
        // Lambdas without captures convert to this pointer, so entries with different parameters
        // fit one table.
        void (*run)();
        float lodScale;
        uint32_t nearDetail, coarseNear;
    } cases[] = {
        {"DrawCameraView(0)", [] { polytrn_DrawCameraView(0); }, 1.0f, 1, 0},
        {"DrawCameraView(1)", [] { polytrn_DrawCameraView(1); }, 1.33f, 1, 0},
        {"DrawCineView", [] { polytrn_DrawCineView(); }, 1.0f, 1, 1},
        {"DrawCineViewEx", [] { polytrn_DrawCineViewEx(0.5f, 2.0f); }, 1.0f, 1, 1},
        {"DrawCubeFace", [] { polytrn_DrawCubeFace(); }, 0.1f, 0, 0},
    };
    for (const Case& c : cases) {
        // Set again for each case, so a value written by one entry can't hide behind another's.
        polytrn_Tree.walk.farDistance = 777.0f;
        rec.ClearLog();
        c.run();
        const TerrainWalkParams& w = polytrn_Tree.walk;
        EXPECT_FLOAT_EQ(w.lodScale, c.lodScale) << c.name;
        EXPECT_EQ(w.nearDetail, c.nearDetail) << c.name;
        EXPECT_EQ(w.coarseNear, c.coarseNear) << c.name;
        EXPECT_FLOAT_EQ(w.farDistance, 777.0f) << c.name;  // the drawing takes no far distance
        const gfx8::Viewport& vp = gsys_Camera.viewport;
        EXPECT_EQ(vp.X, 10u) << c.name;
        EXPECT_EQ(vp.Y, 20u) << c.name;
        EXPECT_EQ(vp.Width, 320u) << c.name;
        EXPECT_EQ(vp.Height, 240u) << c.name;
        EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_LIGHTING, 1), Op(Method::DrawIndexedPrimitive),
                                        RS(gfx8::RS_LIGHTING, 0)});
    }
    // The sky's entry sets the same viewport and camera and draws no terrain.
    gsys_Camera.viewport = gfx8::Viewport{};
    // The viewport was just zeroed and the log is emptied here, so what follows can only come from
    // the sky's entry and not from the loop above.
    rec.ClearLog();
    polytrn_SetViewAndDrawSky();
    EXPECT_EQ(gsys_Camera.viewport.Width, 320u);
    EXPECT_CALLS_NONE_OF(Calls(), {Op(Method::DrawIndexedPrimitive)});
    // The matrix must arrive unchanged: all 16 floats equal the ones copied into the record.
    EXPECT_TRUE(std::equal(&gsys_Camera.view.m[0][0], &gsys_Camera.view.m[0][0] + 16, view.viewMatrix));
}

}  // namespace
