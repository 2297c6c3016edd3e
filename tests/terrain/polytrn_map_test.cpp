// The overhead map drawn on the recording device over the default set's
// four sectors, and the map icon made from the set's file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "platform/gfx8/core/core.h"
#include "terrain/polytrn_map.h"
#include "terrain_device_fixture.h"

using namespace terraintest;

namespace {

using Fan = std::vector<TLVertex>;
constexpr int32_t kSector = 1 << 25;

class TerrainMap : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        Open();
        loadHeights("default", keepFourSectors);
        for (GMaterial*& m : polytrn_Textures.overhead) m = GMaterial::Create(nullptr, 256);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        Ghw::FlushRenderState();
        rec.ClearLog();
    }
    void TearDown() override {
        polytrn_FreeMaps();
        TerrainDeviceTest::TearDown();
    }
    // The fans drawn with indices since the last ClearLog.
    std::vector<Fan> Fans() const {
        std::vector<Fan> out;
        uint32_t base = 0;
        for (const auto& e : Calls()) {
            if (e.method == gfx8::Method::SetIndices) base = e.args[1];
            if (e.method != gfx8::Method::DrawIndexedPrimitive) continue;
            Fan f;
            for (uint32_t k = 0; k < e.args[4] + 2; ++k) {
                uint16_t i;
                std::memcpy(&i, gfx8::CoreAccess::Bits(ghw_Module.ib.buffer) + (e.args[3] + k) * 2, 2);
                TLVertex v;
                std::memcpy(&v, gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + (base + i) * sizeof v, sizeof v);
                f.push_back(v);
            }
            out.push_back(f);
        }
        return out;
    }
    // Whether a drawn vertex lies at (x, y) with texture point (u, v).
    bool Drawn(float x, float y, float u, float v) const {
        for (const Fan& f : Fans())
            for (const TLVertex& p : f)
                if (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f && p.tu0 == u && p.tv0 == v) return true;
        return false;
    }
};

// The map centred on sector (0, line 0)'s middle, 2 world units a pixel, in
// a 1024-pixel square: that sector spans 256 pixels about the centre (512, 512).
TEST_F(TerrainMap, SectorCornersLandWhereTheConversionPutsThemAtEachRotation) {
    const FixVec centre{kSector / 2, -kSector / 2, 0};
    const float rect[4] = {0, 0, 1024, 1024};
    struct Case {
        uint32_t rotation;
        float northWest[2], southEast[2];  // of the centre sector, by hand
    } cases[] = {
        {0x40000000u, {384, 384}, {640, 640}},  // north up, unrotated
        {0x80000000u, {640, 384}, {384, 640}},  // a quarter turn on
        {0x00000000u, {384, 640}, {640, 384}},  // a quarter turn back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        rec.ClearLog();
        polytrn_DrawOverheadMap(centre, rect, 2.0f, c.rotation, 0, 0xFF808080u);
        // North-west is the square's corner 3 (u 0 v 0), south-east corner 1 (u 1 v 1).
        EXPECT_TRUE(Drawn(c.northWest[0], c.northWest[1], 0, 0));
        EXPECT_TRUE(Drawn(c.southEast[0], c.southEast[1], 1, 1));
        float out[3];
        polytrn_WorldToMapPos(out, FixVec{0, 0, 6 << 16});
        EXPECT_NEAR(out[0], c.northWest[0], 0.01f);
        EXPECT_NEAR(out[1], c.northWest[1], 0.01f);
        EXPECT_NEAR(out[2], 3.0f, 1e-6f);
        polytrn_WorldToMapPos(out, FixVec{kSector, -kSector, 0});
        EXPECT_NEAR(out[0], c.southEast[0], 0.01f);
        EXPECT_NEAR(out[1], c.southEast[1], 0.01f);
    }
    EXPECT_FLOAT_EQ(polytrn_ToMapUnits(-10 << 16), -5.0f);
    // Every vertex carries the colour and the map's depth; sectors without
    // terrain (the set keeps four) map no texture.
    bool untextured = false;
    for (const Fan& f : Fans())
        for (const TLVertex& v : f) {
            EXPECT_EQ(v.diffuse, 0xFF808080u);
            EXPECT_EQ(v.specular, 0xFF000000u);
            EXPECT_FLOAT_EQ(v.z, 0.99f);
            untextured |= v.tu0 == 0 && v.tv0 == 0 && v.x > 900;
        }
    EXPECT_TRUE(untextured);
}

TEST_F(TerrainMap, EverySquareIsCutToTheRectangleAndCoversItWhole) {
    const float rect[4] = {100, 50, 300, 170};
    polytrn_DrawOverheadMap(FixVec{kSector, -kSector, 0}, rect, 8.0f, 0x12345678u, 1, 0xFFFFFFFFu);
    const std::vector<Fan> fans = Fans();
    ASSERT_FALSE(fans.empty());
    double area = 0;
    for (const Fan& f : fans) {
        for (const TLVertex& v : f) {
            EXPECT_GE(v.x, rect[0] - 0.01f);
            EXPECT_LE(v.x, rect[2] + 0.01f);
            EXPECT_GE(v.y, rect[1] - 0.01f);
            EXPECT_LE(v.y, rect[3] + 0.01f);
        }
        for (size_t k = 1; k + 1 < f.size(); ++k)
            area += 0.5 * std::fabs((f[k].x - f[0].x) * (f[k + 1].y - f[0].y) - (f[k + 1].x - f[0].x) * (f[k].y - f[0].y));
    }
    EXPECT_NEAR(area, 200.0 * 120.0, 1.0);  // the rotated squares tile the rectangle
    // A scale that places nothing draws nothing and keeps the last map.
    rec.ClearLog();
    for (float scale : {0.0f, -1.0f, NAN, INFINITY}) polytrn_DrawOverheadMap(FixVec{}, rect, scale, 0, 0, 0);
    EXPECT_TRUE(Fans().empty());
    EXPECT_FLOAT_EQ(polytrn_ToMapUnits(8 << 16), 1.0f);
}

TEST_F(TerrainMap, TheIconIsWhiteWithTheFilesBlueAsAlpha) {
    InVariant in("default");
    ImageDesc file;
    img_InitImage(&file);
    ASSERT_EQ(img_LoadPcx(&file, "w4mapicn.pcx"), kImgOk);
    polytrn_LoadMapIcon();
    GImage* icon = polytrn_MapIcon;
    ASSERT_TRUE(GImage::IsLive(icon));
    EXPECT_EQ(icon->width, file.width);
    EXPECT_EQ(icon->height, file.height);
    EXPECT_EQ(icon->cellHeight, 12);
    const GImageTile& t = icon->tiles[0];
    std::vector<uint32_t> texels(size_t{t.tileWidth} * t.tileHeight);
    ASSERT_EQ(GTexture::ReadPixels(t.texture, texels.data(), 0), kGhwOk);
    const auto* pixels = static_cast<const uint32_t*>(file.pixels);
    std::set<uint32_t> blues;
    for (uint32_t y = 0; y < t.usedHeight; ++y)
        for (uint32_t x = 0; x < t.usedWidth; ++x) {
            const uint32_t blue = pixels[y * file.width + x] & 0xFF;
            ASSERT_EQ(texels[y * t.tileWidth + x], blue << 24 | 0xFFFFFFu) << x << ", " << y;
            blues.insert(blue);
        }
    EXPECT_GE(blues.size(), 2u);  // the alpha follows the picture
    img_FreeImage(&file);
    // Loading again lets go of the old icon; without the file there is none.
    polytrn_LoadMapIcon();
    EXPECT_FALSE(GImage::IsLive(icon) && icon != polytrn_MapIcon);
    std::filesystem::current_path("..");
    polytrn_LoadMapIcon();
    EXPECT_EQ(polytrn_MapIcon, nullptr);
    std::filesystem::current_path("default");
}

}  // namespace
