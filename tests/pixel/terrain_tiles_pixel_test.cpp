// Composed tile textures on GL by the software rasteriser, each shown on
// screen as a 2D quad of its target: the sample colour map's quadrant
// colours, a scorch stamp darkening its own rectangle only, and a
// tile-strip square's marked corner where each of the eight orientations
// puts it, over the square the surface queries place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/gsys.h"
#include "mission/mission.h"
#include "platform/gfx8/gl/gl_host.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_surface.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "terrain_device_fixture.h"
#include "testkit/gfx8test.h"

using namespace terraintest;

namespace {

constexpr uint32_t kSide = 256;
constexpr int32_t kTile = 128;  // the sample set's tile texture size

struct Mean {
    int r, g, b;
};

class TerrainTilePixel : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);
        gsys_ResetProcess();
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        ASSERT_EQ(readVariant("default"), "");
        InVariant in("default");
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_ReadDeviceFlags();
        polytrn_CreateTextures();
        ASSERT_NE(polytrn_Textures.color[0], nullptr);
        ASSERT_EQ(polytrn_Maps.tileSize, kTile);
        polytrn_SetTerrainColor(0xFFFFFF);
        polytrn_CreateTileTargets();
        polytrn_NoiseOverlay = 0;
        polytrn_View.frame = 10;
    }
    void TearDown() override {
        polytrn_ReleaseTileTargets();
        polytrn_Maps.tileInfo = nullptr;
        polytrn_Maps.tileInfoCount = 0;
        polytrn_FreeMaps();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        gsys_ResetProcess();
        TerrainDeviceTest::TearDown();
    }
    // The tile composed anew and its target drawn at the screen's top-left.
    gfx8test::Image Show(int32_t depth, uint32_t key) {
        polytrn_ResetTileRecords();
        polytrn_View.frame += 2;
        Ghw::SaveRenderTarget();
        polytrn_ComposeTileTexture(depth, key, 0, 0);
        Ghw::RestoreRenderTarget();
        const TerrainTile* t = polytrn_FindTile(depth, key, 0, 0);
        EXPECT_NE(t, nullptr);
        Ghw::SetClearColor(0xFF000000u);
        Ghw::Clear(nullptr, 3);
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_SetViewport(0, 0, kSide, kSide);
        // Opaque, the texture's colour alone.
        if (shown == nullptr) shown = GMaterial::Create(nullptr, 0x400);
        GMaterial::Apply(shown, 0x700000);
        if (t != nullptr) GTarget::SetOnStage(t->target, 0);
        Ghw::SetDrawColor(0xFFFFFFFFu);
        Ghw::SetDrawDepth(0.5f);
        // Texel centres on pixel centres, each texel alone.
        gfx8::Device* d = Ghw::GetDevice();
        d->SetTextureStageState(0, gfx8::TSS_MINFILTER, gfx8::TEXF_POINT);
        d->SetTextureStageState(0, gfx8::TSS_MAGFILTER, gfx8::TEXF_POINT);
        const GhwRectF uv{0, 0, 1, 1}, rect{-0.5f, -0.5f, kTile - 0.5f, kTile - 0.5f};
        Ghw::DrawQuad(&uv, &rect);
        Ghw::EndScene();
        gfx8test::Image img;
        img.width = img.height = kSide;
        img.argb.assign(kSide * kSide, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), kSide * kSide, 1), kGhwOk);
        return img;
    }
    // The atlas made from pixels of width x height in cells of 64 x 64.
    static void SetAtlas(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
        TerrainTileAtlas& a = polytrn_TileCache.atlas;
        a.texture = GTexture::CreateFromPixels("atlastest", pixels.data(), width, height, 0, 0x100003);
        a.material = GMaterial::Create(a.texture, 0x600);
        a.width = width;
        a.height = height;
        a.columns = width / 64;
        a.rows = height / 64;
        a.cellU = 1.0f / static_cast<float>(a.columns);
        a.cellV = 1.0f / static_cast<float>(a.rows);
        a.texelU = 1.0f / static_cast<float>(width);
        a.texelV = 1.0f / static_cast<float>(height);
    }
    // Eight squares in the tile of depth 3 at the origin: square o at x
    // 8 + 32 (o % 4), world y from -(24 + 48 (o / 4)) to 16 units above, of
    // orientation o and the given entry.
    void SetEightSquares(uint8_t (*entry)(int32_t)) {
        file.assign(kTileInfoHeaderBytes + 8 * kTileInfoRecordBytes, 0);
        for (int32_t o = 0; o < 8; ++o) {
            uint8_t* r = file.data() + kTileInfoHeaderBytes + o * kTileInfoRecordBytes;
            const int32_t x = (8 + 32 * (o % 4)) << 16, s = (24 + 48 * (o / 4)) << 16;
            std::memcpy(r, &x, 4);
            std::memcpy(r + 4, &s, 4);
            r[8] = entry(o);
            r[9] = static_cast<uint8_t>(o);
        }
        polytrn_Maps.tileInfo = file.data();
        polytrn_Maps.tileInfoCount = 8;
    }
    std::vector<uint8_t> file;
    GMaterial* shown = nullptr;
    static Mean MeanOf(const gfx8test::Image& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int64_t r = 0, g = 0, b = 0, n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                r += (p >> 16) & 0xFF;
                g += (p >> 8) & 0xFF;
                b += p & 0xFF;
                ++n;
            }
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }
};

// Quadrants by slot: red top-left, green bottom-left, blue top-right,
// yellow bottom-right; a tile of depth 1 covers one.
TEST_F(TerrainTilePixel, EachQuadrantsTileShowsItsColour) {
    struct Case {
        uint32_t key;
        bool r, g, b;
    } cases[] = {{0, true, false, false},
                 {512, false, true, false},
                 {512u << 16, false, false, true},
                 {512u << 16 | 512, true, true, false}};
    for (const Case& c : cases) {
        const gfx8test::Image img = Show(1, c.key);
        const Mean m = MeanOf(img, 48, 48, 80, 80);
        for (const auto& [on, value, name] : {std::tuple{c.r, m.r, "red"}, std::tuple{c.g, m.g, "green"},
                                              std::tuple{c.b, m.b, "blue"}}) {
            if (on)
                EXPECT_GT(value, 80) << name << " of key " << std::hex << c.key;
            else
                EXPECT_LT(value, 24) << name << " of key " << std::hex << c.key;
        }
    }
}

// The flat tile takes the first texel of quadrant 0's colour map all over:
// there the sample set's opaque white marker.
TEST_F(TerrainTilePixel, TheFlatTileIsTheFirstTexelOfQuadrantZero) {
    const gfx8test::Image img = Show(2, kTerrainFlatKey | 0x00450123u);
    const Mean m = MeanOf(img, 8, 8, 120, 120);
    EXPECT_GT(m.r, 180);
    EXPECT_GT(m.g, 180);
    EXPECT_GT(m.b, 180);
    ASSERT_NE(polytrn_FindTile(0, kTerrainFlatKey, 0, 0), nullptr);
}

// A stamp of a black texture over world x 16..48 and y -40..-24 in the
// tile of depth 3 at the origin (128 units: a unit a pixel).
TEST_F(TerrainTilePixel, AScorchDarkensItsOwnRectangleOnly) {
    uint32_t black[16];
    for (uint32_t& p : black) p = 0xFF000000u;
    GTexture* t = GTexture::CreateFromPixels("scorchtest", black, 4, 4, 0, 0);
    polytrn_Textures.scorchMaterial[0] = GMaterial::Create(t, 0x300628);
    const gfx8test::Image before = Show(3, 0);
    polytrn_AddScorch(0, 32 << 16, -(32 << 16), 16 << 16, 8 << 16);
    const gfx8test::Image after = Show(3, 0);
    // Screen: x 16..48, rows 24..40 (v down the lines).
    int32_t darker = 0, inside = 0;
    for (int32_t y = 0; y < kTile; ++y)
        for (int32_t x = 0; x < kTile; ++x) {
            const uint32_t a = before.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const uint32_t b = after.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const bool in = x >= 18 && x < 46 && y >= 26 && y < 38;
            const bool out = x < 14 || x >= 50 || y < 22 || y >= 42;
            if (in) {
                ++inside;
                darker += gfx8test::ChannelDiff(a, b, false) > 40 && ((b >> 16) & 0xFF) < ((a >> 16) & 0xFF);
            }
            if (out) {
                ASSERT_LE(gfx8test::ChannelDiff(a, b, false), 2) << x << "," << y ;
            }
        }
    EXPECT_EQ(darker, inside);
}

// An atlas of one 64 x 64 cell, red in its top-left quarter, grey
// elsewhere; one square per orientation.
TEST_F(TerrainTilePixel, ATileStripSquaresMarkedCornerLandsWhereItsOrientationSays) {
    std::vector<uint32_t> cell(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) cell[static_cast<size_t>(y * 64 + x)] = x < 32 && y < 32 ? 0xFFFF0000u : 0xFF808080u;
    SetAtlas(cell, 64, 64);
    SetEightSquares([](int32_t) -> uint8_t { return 0; });
    const gfx8test::Image img = Show(3, 0);
    // The corner the cell's top-left lands on: 0 TL, 1 TR, 2 BL, 3 BR.
    const int32_t corner[8] = {0, 1, 2, 3, 2, 0, 3, 1};
    for (int32_t o = 0; o < 8; ++o) {
        const TerrainSquare sq = polytrn_TileInfoSquare(polytrn_GetTileInfo(static_cast<uint32_t>(o)));
        // Screen: x from the square's x, rows from its render x (-y1) down.
        const int32_t x0 = static_cast<int32_t>(sq.x0 >> 16), y0 = static_cast<int32_t>(-sq.y1 >> 16);
        for (int32_t q = 0; q < 4; ++q) {
            const int32_t qx = x0 + (q & 1) * 8, qy = y0 + (q >> 1) * 8;
            const Mean m = MeanOf(img, qx + 2, qy + 2, qx + 6, qy + 6);
            const bool red = m.r > 2 * m.g + 20;
            EXPECT_EQ(red, q == corner[o]) << "orientation " << o << " quarter " << q << " (" << m.r << "," << m.g << ")";
            // The whole square is the atlas's, not the colour map's red.
            if (q != corner[o]) {
                EXPECT_GT(m.g, 20) << "orientation " << o << " quarter " << q;
            }
        }
        // Just outside the square: the colour map.
        const Mean left = MeanOf(img, x0 - 3, y0 + 4, x0 - 1, y0 + 12);
        EXPECT_LT(left.g, 24) << "left of square " << o;
    }
}

// An atlas of eight plain cells in a row, cell o grey of level 0x40 +
// 0x18 o, and square o showing entry o: every pixel of the tile whose
// centre the surface query places on record o shows cell o's grey, and
// every other pixel as the tile shows without the squares.
TEST_F(TerrainTilePixel, ATileStripSquareCoversThePixelsTheSurfaceQueryGivesItsRecord) {
    std::vector<uint32_t> atlas(512 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 512; ++x) {
            const uint32_t level = 0x40u + 0x18u * static_cast<uint32_t>(x / 64);
            atlas[static_cast<size_t>(y * 512 + x)] = 0xFF000000u | level << 16 | level << 8 | level;
        }
    SetAtlas(atlas, 512, 64);
    const gfx8test::Image plain = Show(3, 0);
    SetEightSquares([](int32_t o) { return static_cast<uint8_t>(o); });
    // The heights place the sectors for the query; a char map of code 3
    // all over, entry o's surface 10 + o.
    {
        InVariant in("default");
        polytrn_LoadHeightMap();
    }
    ASSERT_NE(polytrn_Maps.heights, nullptr);
    uint8_t cells[16];
    std::memset(cells, 3, sizeof cells);
    polytrn_Maps.charMap = TerrainIndexMap{cells, 4, 1};
    struct Unset {
        ~Unset() { polytrn_Maps.charMap = TerrainIndexMap{}; }
    } unset;
    for (int32_t o = 0; o < 8; ++o) polytrn_Surface.table[o] = static_cast<uint8_t>(10 + o);
    const gfx8test::Image img = Show(3, 0);
    int32_t covered = 0;
    for (int32_t y = 0; y < kTile; ++y)
        for (int32_t x = 0; x < kTile; ++x) {
            // Pixel (x, y) of the tile at the origin: world x + 0.5, y -(y + 0.5).
            const int32_t code = polytrn_GetSurfaceType((x << 16) + 0x8000, -((y << 16) + 0x8000));
            const uint32_t p = img.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
            if (code == 3) {
                ASSERT_LE(gfx8test::ChannelDiff(p, plain.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), false), 2)
                    << x << "," << y << " (" << r << "," << g << ")";
                continue;
            }
            ASSERT_GE(code, 10) << x << "," << y;
            ASSERT_LT(code, 18) << x << "," << y;
            const int32_t level = 0x40 + 0x18 * (code - 10);
            ASSERT_NEAR(g, level, 6) << x << "," << y << " of record " << code - 10;
            ASSERT_NEAR(r, level, 6) << x << "," << y << " of record " << code - 10;
            ++covered;
        }
    EXPECT_EQ(covered, 8 * 16 * 16);
}

}  // namespace
