// The overhead map and the map icon drawn on GL by the software rasteriser,
// checked against what the picture must show: each sector square in its
// slot's colour where the conversion puts the sector, the corner where four
// squares meet within a pixel of where the conversion puts it, and the icon
// as white laid over the background with the file's blue as its alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "layer_shot.h"
#include "platform/gfx8/gl/gl_host.h"
#include "terrain/polytrn_map.h"
#include "terrain_device_fixture.h"
#include "testkit/gfx8test.h"

using namespace terraintest;

namespace {

constexpr uint32_t kWidth = 320, kHeight = 240;
constexpr int32_t kSector = 1 << 25;
constexpr uint32_t kClear = 0xFF000080;
// The slots' colours: texture colour times twice the draw colour's 0x80
// comes back as the texture's.
constexpr uint32_t kSlotColour[4] = {0xFFC00000, 0xFF00C000, 0xFF0000C0, 0xFFC0C000};
constexpr uint32_t kDrawColour = 0xFF808080;

int32_t Channel(uint32_t c, int32_t shift) { return static_cast<int32_t>(c >> shift & 0xFF); }
int32_t Distance(uint32_t a, uint32_t b) {
    int32_t d = 0;
    for (int32_t shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
    return d;
}

// The graphics layer on GL over heaps the size of a whole terrain.
class TerrainGl : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kWidth, kHeight, 1, 1, 32, 0), kGhwOk);
    }
    void TearDown() override {
        polytrn_FreeMaps();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        TerrainDeviceTest::TearDown();
    }
    static gfx8test::Image Frame(void (*draw)()) {
        Ghw::SetClearColor(kClear);
        Ghw::Clear(nullptr, 3);
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        draw();
        Ghw::EndScene();
        return pixel_ShootLayer(kWidth, kHeight);
    }
};

// The default set's sector grid, each slot's material a plain texture of
// its colour drawn as the map's materials are without pixel shaders.
class TerrainMapGl : public TerrainGl {
protected:
    void SetUp() override {
        TerrainGl::SetUp();
        loadHeights("default");
        for (int32_t slot = 0; slot < 4; ++slot) {
            uint32_t pixels[64];
            for (uint32_t& p : pixels) p = kSlotColour[slot];
            const std::string name = "overhead" + std::to_string(slot);
            GTexture* texture = GTexture::CreateFromPixels(name.c_str(), pixels, 8, 8, 0, 0);
            ASSERT_NE(texture, nullptr);
            polytrn_Textures.overhead[slot] = GMaterial::Create(texture, 0x20621);
            ASSERT_NE(polytrn_Textures.overhead[slot], nullptr);
        }
    }
    static int32_t SlotAt(int32_t column, int32_t line) {
        return static_cast<int32_t>(polytrn_Maps.config.sectorMap[line & 15][column & 15]) - 1;
    }
    // Where the last map puts a world point: the pixel under it.
    static void PixelOf(double x, double y, int32_t* px, int32_t* py) {
        float out[3];
        polytrn_WorldToMapPos(out, FixVec{static_cast<int32_t>(x), static_cast<int32_t>(y), 0});
        *px = static_cast<int32_t>(std::floor(out[0]));
        *py = static_cast<int32_t>(std::floor(out[1]));
    }
};

// The map's rectangle (even sides: its middle falls on a pixel corner), its
// centre 1.3 sectors east and 0.8 south, 80 pixels a sector.
constexpr float kRect[4] = {24, 16, 296, 224};
constexpr double kScale = 512.0 / 80.0;
constexpr double kPixel = kScale * 65536.0;  // world units a pixel
uint32_t map_Rotation;
void map_Draw() {
    polytrn_DrawOverheadMap(FixVec{kSector * 13 / 10, -kSector * 8 / 10, 0}, kRect, static_cast<float>(kScale),
                            map_Rotation, 0, kDrawColour);
}

TEST_F(TerrainMapGl, SquaresAndTheirCornerLieWhereTheConversionPutsThem) {
    // The four sectors about the corner (1, line 1) hold four slots.
    ASSERT_EQ((std::set<int32_t>{SlotAt(0, 0), SlotAt(1, 0), SlotAt(0, 1), SlotAt(1, 1)}).size(), 4u);
    for (int32_t s : {SlotAt(0, 0), SlotAt(1, 0), SlotAt(0, 1), SlotAt(1, 1)}) ASSERT_GE(s, 0);
    struct Case {
        uint32_t rotation;
        const char* what;
    } cases[] = {{0x40000000u, "north up"}, {0x00000000u, "rotation 0, a quarter turn"},
                 {0x80000000u, "a quarter turn the other way"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map_Rotation = c.rotation;
        const gfx8test::Image img = Frame(map_Draw);
        // Every sector of the grid whose middle the map shows has its slot's
        // colour there.
        int32_t shown = 0;
        for (int32_t line = 0; line < 4; ++line)
            for (int32_t column = 0; column < 5; ++column) {
                int32_t px, py;
                PixelOf((column + 0.5) * kSector, -(line + 0.5) * kSector, &px, &py);
                if (px < kRect[0] + 2 || px >= kRect[2] - 2 || py < kRect[1] + 2 || py >= kRect[3] - 2) continue;
                ++shown;
                const int32_t slot = SlotAt(column, line);
                ASSERT_GE(slot, 0);
                EXPECT_LE(Distance(img.At(px, py), kSlotColour[slot]), 3)
                    << "sector " << column << ", line " << line << " at " << px << ", " << py;
            }
        EXPECT_GE(shown, 4);
        // A pixel and a half from the corner into each square, the square's
        // colour: the drawn corner is within a pixel of the reported one.
        for (int32_t east : {0, 1})
            for (int32_t south : {0, 1}) {
                int32_t px, py;
                PixelOf(kSector + (east ? 1.5 : -1.5) * kPixel, -kSector - (south ? 1.5 : -1.5) * kPixel, &px, &py);
                EXPECT_LE(Distance(img.At(px, py), kSlotColour[SlotAt(east, south)]), 3)
                    << "east " << east << ", south " << south << " at " << px << ", " << py;
            }
        // Nothing outside the rectangle.
        for (const auto& [x, y] : {std::pair{23, 120}, std::pair{296, 120}, std::pair{160, 15}, std::pair{160, 224}})
            EXPECT_PIXEL(img, x, y, kClear, 0) << x << ", " << y;
    }
}

// The icon at its own size at (100, 80).
GImage* icon_Image;
void icon_Draw() {
    const GhwRect rect{100, 80, 100 + icon_Image->width, 80 + icon_Image->height};
    EXPECT_EQ(GImage::Draw(icon_Image, &rect, 0xFFFFFFFF), 0);
}

TEST_F(TerrainGl, TheIconIsWhiteOverTheBackgroundByTheFilesBlue) {
    InVariant in("default");
    ImageDesc file;
    img_InitImage(&file);
    ASSERT_EQ(img_LoadPcx(&file, "w4mapicn.pcx"), kImgOk);
    polytrn_LoadMapIcon();
    ASSERT_TRUE(GImage::IsLive(polytrn_MapIcon));
    icon_Image = polytrn_MapIcon;
    const gfx8test::Image img = Frame(icon_Draw);
    // The file is a check of 16-pixel squares: each square's middle shows
    // white at the square's blue over the dark blue background.
    const auto* pixels = static_cast<const uint32_t*>(file.pixels);
    std::set<int32_t> alphas;
    for (int32_t y = 8; y < file.height; y += 16)
        for (int32_t x = 8; x < file.width; x += 16) {
            const int32_t alpha = static_cast<int32_t>(pixels[y * file.width + x] & 0xFF);
            alphas.insert(alpha);
            const int32_t background = Channel(kClear, 0);
            const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(alpha) << 16 |
                                      static_cast<uint32_t>(alpha) << 8 |
                                      static_cast<uint32_t>(alpha + background * (255 - alpha) / 255);
            EXPECT_LE(Distance(img.At(100 + x, 80 + y), expected), 2)
                << x << ", " << y << ": " << std::hex << img.At(100 + x, 80 + y) << " for " << expected;
        }
    EXPECT_EQ(alphas.size(), 2u);  // both squares of the check
    EXPECT_PIXEL(img, 99, 100, kClear, 0);
    EXPECT_PIXEL(img, 100 + file.width, 100, kClear, 0);
    img_FreeImage(&file);
}

}  // namespace
