// Images: tiles cut to the card's texture limit, with their textures,
// names and texel-centre coordinates, the whole picture and single cells
// drawn into rectangles and onto clipped quads, and tiles whose textures
// and materials were destroyed under them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "platform/gfx8/core/core.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;

namespace {

// Loads numbered pictures into GImage objects on a recording device, checks the tiles made from
// them, and reads drawn vertices back out of the layer's buffers. Draw and DrawCell put out plain
// quads, while DrawCellColor puts out indexed triangle fans, so the fixture has a reader for each
// kind. The recorder says where a draw begins and the buffers hold the vertices, so a reader has
// to run before those places are written again. The last test swaps the objects behind the tiles
// to check that an image uses and releases just what it made itself.
constexpr uint32_t kStride = sizeof(TLVertex);
// The value has to lie within GMAT_KEY_MASK, because the tile test compares it with the material's
// flags under that mask.
constexpr uint32_t kMaterialFlags = 0x430;

// Every pixel its own value: its number in the picture, opaque.
std::vector<uint32_t> Picture(int32_t w, int32_t h) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    // The number fills the lower 24 bits, enough for the 307200 pixels of a 640 by 480 picture.
    // The opaque alpha sets even pixel 0 apart from the zero expected in unused texels.
    for (size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | static_cast<uint32_t>(i);
    return p;
}

// The order is the one in which the vertices lie in the buffer, so a quad is copied in one piece.
// Entries 0 and 3 are opposite corners and suffice to check an upright rectangle.
struct Quad {
    TLVertex v[4];  // top left, top right, bottom left, bottom right
};

// A fan as drawn: its vertices in index order.
using Fan = std::vector<TLVertex>;

// Tests call OpenCard with a texture limit, load a picture, draw, and then compare what the
// reading helpers return. Those helpers see the calls logged since the last ClearLog.
class GImageTest : public GhwTest {
protected:
    void TearDown() override {
        // A test that passed its own checks still fails here if gfx8 reported something. The count
        // is read before the base teardown, so it covers the test's own calls.
        EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
        GhwTest::TearDown();
    }
    // A device whose card takes textures up to maxSide on each side, inside
    // a scene with every state sent, the recorder empty.
    void OpenCard(uint32_t maxSide) {
        gfx8::Profile p = gfx8::gfx8_DefaultProfile();
        // The limit must be in the profile before Open makes the device, since it decides how
        // pictures are cut.
        p.caps.MaxTextureWidth = p.caps.MaxTextureHeight = maxSide;
        gfx8::gfx8_SetProfileRecord(p);
        Open();
        // A failing ASSERT leaves this helper alone, not the test that called it.
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        // A scene start makes the next flush resend the whole cache. Doing that flush here keeps
        // those states out of the calls a test looks at.
        Ghw::FlushRenderState();
        rec.ClearLog();
    }
    // A cell height of 0 gives the same image as a plain Load. The pixels end with this function,
    // so tests work with what reached the textures. The caller has the image and either releases
    // it or leaves it to DestroyAll or the shutdown.
    GImage* Loaded(int32_t w, int32_t h, int32_t cellHeight = 0) {
        GImage* image = GImage::Create();
        EXPECT_NE(image, nullptr);
        const std::vector<uint32_t> pixels = Picture(w, h);
        EXPECT_EQ(GImage::LoadEx(image, pixels.data(), w, h, cellHeight, kMaterialFlags, GTF_ONELEVEL),
                  kGhwOk);
        rec.ClearLog();
        return image;
    }
    // The quads DrawQuad put into the vertex buffer since the last ClearLog.
    std::vector<Quad> Quads() const {
        std::vector<Quad> out;
        for (const Entry& e : Calls()) {
            if (e.method != gfx8::Method::DrawPrimitive) continue;
            Quad q;
            // The second argument of DrawPrimitive is the first vertex, so a quad starting at
            // vertex 8 is read 8 * kStride bytes into the buffer.
            std::memcpy(q.v, gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + e.args[1] * kStride, sizeof(q.v));
            out.push_back(q);
        }
        return out;
    }
    // The fans drawn with indices since the last ClearLog.
    std::vector<Fan> Fans() const {
        std::vector<Fan> out;
        // The base vertex arrives with SetIndices and holds for the draws that follow, so it is
        // carried from entry to entry. It counts as 0 until a SetIndices appears in the log.
        uint32_t base = 0;
        for (const Entry& e : Calls()) {
            if (e.method == gfx8::Method::SetIndices) base = e.args[1];
            if (e.method != gfx8::Method::DrawIndexedPrimitive) continue;
            EXPECT_EQ(e.args[0], uint32_t(gfx8::PT_TRIANGLEFAN));
            Fan f;
            // A fan of n triangles has n + 2 vertices: one triangle reads 3 indices, two read 4.
            const uint32_t first = e.args[3], n = e.args[4] + 2;
            for (uint32_t k = 0; k < n; ++k) {
                uint16_t i;
                std::memcpy(&i, gfx8::CoreAccess::Bits(ghw_Module.ib.buffer) + (first + k) * 2, 2);
                TLVertex v;
                // Indices are 16 bits wide and relative to the base vertex, so the base is added
                // before scaling by the vertex size.
                std::memcpy(&v, gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + (base + i) * kStride, kStride);
                f.push_back(v);
            }
            out.push_back(f);
        }
        return out;
    }
    uint32_t Draws() const {
        uint32_t n = 0;
        for (const Entry& e : Calls())
            n += e.method == gfx8::Method::DrawPrimitive || e.method == gfx8::Method::DrawIndexedPrimitive;
        return n;
    }
    // Texture ids bound on stage 0, in order, none included.
    std::vector<uint32_t> Bound() const {
        // Repeated binds of one texture stay in the list, so comparing it also checks how often
        // and in what order textures are set.
        std::vector<uint32_t> out;
        for (const Entry& e : Calls())
            if (e.method == gfx8::Method::SetTexture && e.args[0] == 0) out.push_back(e.args[1]);
        return out;
    }
    // This reads through the texture object, so the id of a texture about to be released has to be
    // taken beforehand.
    static uint32_t Id(const GTexture* t) { return gfx8::CoreAccess::Id(t->texture); }
};

// ---------------------------------------------------------------------------
// Tiles

struct TileCase {
    const char* what;
    uint32_t maxSide;
    int32_t width, height;
    // The tile size is that of the texture and is the same for all tiles of a picture. The used
    // size below applies to the last column and the last row, the ones that may be partly filled.
    uint32_t tileWidth, tileHeight, across, down;
    uint32_t lastUsedWidth, lastUsedHeight;
};

class GImageTiles : public GImageTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(GImageTiles, APictureIsCutIntoTilesOfTheCardsLimitWithItsPixelsInTheirCorners) {
    const TileCase& c = GetParam();
    OpenCard(c.maxSide);
    const std::vector<uint32_t> pixels = Picture(c.width, c.height);
    GImage* image = GImage::Create();
    ASSERT_EQ(GImage::Load(image, pixels.data(), c.width, c.height, kMaterialFlags, GTF_ONELEVEL), kGhwOk);
    EXPECT_EQ(image->loaded, 1u);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->cellHeight, 0);
    ASSERT_EQ(image->tilesAcross, c.across);
    ASSERT_EQ(image->tilesDown, c.down);
    // One texture per tile and no other alive, so loading leaves no helper texture behind.
    EXPECT_EQ(GObject::LiveCount(kGTexture), c.across * c.down);
    for (uint32_t r = 0; r < c.down; ++r)
        for (uint32_t col = 0; col < c.across; ++col) {
            // Tiles are stored row by row: with three across, row 1 and column 2 give tile 5.
            const uint32_t n = r * c.across + col;
            SCOPED_TRACE("tile " + std::to_string(n));
            const GImageTile& t = image->tiles[n];
            EXPECT_EQ(t.tileWidth, c.tileWidth);
            EXPECT_EQ(t.tileHeight, c.tileHeight);
            // Inner tiles are full, and the remainder goes to the last: 640 over tiles of 256
            // gives 256, 256 and 128.
            EXPECT_EQ(t.usedWidth, col + 1 == c.across ? c.lastUsedWidth : c.tileWidth);
            EXPECT_EQ(t.usedHeight, r + 1 == c.down ? c.lastUsedHeight : c.tileHeight);
            ASSERT_NE(t.texture, nullptr);
            ASSERT_NE(t.texture->texture, nullptr);
            char name[64];
            // The name holds the image's address and the tile's number, which keeps the tiles of
            // different live images apart.
            std::snprintf(name, sizeof(name), "GIMG:%p:%ld", static_cast<void*>(image), static_cast<long>(n));
            EXPECT_STREQ(t.texture->name, name);
            // Loading adds the clamp flag to the flags the caller gave.
            EXPECT_EQ(t.texture->flags, GTF_ONELEVEL | GTF_CLAMP);
            EXPECT_EQ(t.texture->width, static_cast<int32_t>(c.tileWidth));
            EXPECT_EQ(t.texture->height, static_cast<int32_t>(c.tileHeight));
            ASSERT_NE(t.material, nullptr);
            EXPECT_EQ(t.material->texture0, t.texture);
            EXPECT_EQ(t.material->flags & GMAT_KEY_MASK, kMaterialFlags);
            // The filler differs from both picture values and zero, so a texel that ReadPixels did
            // not write cannot pass as padding.
            std::vector<uint32_t> texels(static_cast<size_t>(c.tileWidth) * c.tileHeight, 0xDEADBEEF);
            ASSERT_EQ(GTexture::ReadPixels(t.texture, texels.data(), 0), kGhwOk);
            for (uint32_t y = 0; y < c.tileHeight; ++y)
                for (uint32_t x = 0; x < c.tileWidth; ++x) {
                    const bool used = x < t.usedWidth && y < t.usedHeight;
                    // Maps a texel back to the picture. In tile 5 of the 256 card, texel 3,2 is
                    // picture column 2 * 256 + 3 = 515 and row 256 + 2 = 258, so its value is
                    // number 258 * 640 + 515 = 165635.
                    const uint32_t px = col * c.tileWidth + x, py = r * c.tileHeight + y;
                    const uint32_t want = used ? pixels[py * c.width + px] : 0;
                    // ASSERT stops at the first wrong texel; a misplaced tile would otherwise
                    // print up to 65536 failures.
                    ASSERT_EQ(texels[y * c.tileWidth + x], want) << x << "," << y;
                }
        }
}

// Sides grow to the next power of two up to the limit: 640 by 480 fits 1024 by 512 on the large
// card. On the 256 card it needs 3 by 2 tiles, with 640 - 512 = 128 and 480 - 256 = 224 used at
// the end. The 257th row gets a full 256 high tile of its own, and 512 / 16 = 32 tiles is the
// largest count accepted.
INSTANTIATE_TEST_SUITE_P(
    Cards, GImageTiles,
    ::testing::Values(TileCase{"AScreenPictureOnALargeCard", 2048, 640, 480, 1024, 512, 1, 1, 640, 480},
                      TileCase{"TheSameOnACardOf256", 256, 640, 480, 256, 256, 3, 2, 128, 224},
                      TileCase{"OnePixel", 2048, 1, 1, 1, 1, 1, 1, 1, 1},
                      TileCase{"OneRowOverATile", 256, 200, 257, 256, 256, 1, 2, 200, 1},
                      TileCase{"Exactly32Tiles", 16, 512, 1, 16, 1, 32, 1, 16, 1}),
    [](const ::testing::TestParamInfo<TileCase>& info) { return std::string(info.param.what); });

struct RefusedCase {
    const char* what;
    int32_t width, height;
    bool pixels;
};

// 528 / 16 is 33, one tile too many. The huge sides need 2^27 tiles each way; their product of
// 2^54 would be 0 in 32 bits, so an unwidened count would look harmlessly small.
const RefusedCase kRefused[] = {
    {"33 tiles", 528, 1, true},          {"far too many tiles", 0x7FFFFFFF, 0x7FFFFFFF, true},
    {"no pixels", 16, 16, false},        {"no width", 0, 16, true},
    {"a negative height", 16, -1, true},
};

TEST_F(GImageTest, APictureNeedingMoreThan32TilesOrWithoutPixelsLoadsNoTile) {
    OpenCard(16);
    // The buffer covers just the first case. The huge picture has to be refused from its size
    // alone, before pixels are read.
    const std::vector<uint32_t> pixels = Picture(528, 1);
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.what);
        GImage* image = Loaded(16, 16, 4);  // a reload replaces these
        ASSERT_EQ(GObject::LiveCount(kGTexture), 1u);
        // The refusal is not a rollback: the old tiles go as well, and the cell height returns to
        // 0 although 4 was passed.
        EXPECT_EQ(GImage::LoadEx(image, c.pixels ? pixels.data() : nullptr, c.width, c.height, 4,
                                 kMaterialFlags, 0),
                  kGhwFailed);
        EXPECT_EQ(image->loaded, 0u);
        EXPECT_EQ(image->tilesAcross * image->tilesDown, 0u);
        EXPECT_EQ(image->cellHeight, 0);
        EXPECT_EQ(GObject::LiveCount(kGTexture), 0u);
        EXPECT_EQ(GObject::LiveCount(kGMaterial), 6u);  // the defaults alone
        const GhwRect rect{0, 0, 16, 16};
        EXPECT_EQ(GImage::Draw(image, &rect, 0xFFFFFFFF), kGhwFailed);
        EXPECT_EQ(GImage::DrawCell(image, &rect, 0xFFFFFFFF, 0), kGhwFailed);
        EXPECT_EQ(Draws(), 0u);
        // An image without tiles is still a live object and is released like another.
        EXPECT_EQ(GImage::Release(image), kGhwOk);
    }
}

TEST_F(GImageTest, AReloadReplacesTheTilesAndAPlainLoadForgetsTheCellHeight) {
    OpenCard(256);
    GImage* image = Loaded(640, 480, 32);
    EXPECT_EQ(image->cellHeight, 32);
    const GTexture* first = image->tiles[0].texture;
    // The serial is copied now because the reload frees this texture. A new texture may land on
    // the same address, so pointers could not prove the replacement.
    const uint32_t firstSerial = first->header.serial;
    const std::vector<uint32_t> small = Picture(100, 50);
    ASSERT_EQ(GImage::Load(image, small.data(), 100, 50, kMaterialFlags, 0), kGhwOk);
    EXPECT_EQ(image->cellHeight, 0);
    EXPECT_EQ(image->tilesAcross * image->tilesDown, 1u);
    EXPECT_EQ(GObject::LiveCount(kGTexture), 1u);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), 6u + 1u);
    EXPECT_NE(image->tiles[0].texture->header.serial, firstSerial);
    // 100 by 50 grows to the next powers of two, 128 by 64.
    EXPECT_EQ(image->tiles[0].texture->width, 128);
    EXPECT_EQ(image->tiles[0].texture->height, 64);
}

TEST_F(GImageTest, ImagesJoinTheListAndReleaseOrDestroyAllFreeThemWithTheirTiles) {
    OpenCard(256);
    GImage* a = GImage::Create();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->header.kind, kGImage);
    EXPECT_EQ(a->loaded, 0u);
    GImage* b = Loaded(640, 480);
    // A new image goes to the head of the list, so the one created later points to the earlier.
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(GObject::LiveCount(kGImage), 2u);
    EXPECT_EQ(GObject::LiveCount(kGTexture), 6u);
    EXPECT_EQ(GImage::Release(b), kGhwOk);
    EXPECT_EQ(GObject::LiveCount(kGTexture), 0u);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), 6u);
    // The second release is refused because the image is no longer live; a caller gets a failure
    // and nothing is freed twice.
    EXPECT_EQ(GImage::Release(b), kGhwFailed);
    EXPECT_EQ(GImage::Release(nullptr), kGhwFailed);
    // 300 columns on a card of 256 make two tiles, and the first image is still alive. DestroyAll
    // thus has both an image with tiles and an empty one to free.
    Loaded(300, 20);
    EXPECT_EQ(GObject::LiveCount(kGImage), 2u);
    GImage::DestroyAll();
    EXPECT_EQ(GObject::LiveCount(kGImage), 0u);
    EXPECT_EQ(GObject::LiveCount(kGTexture), 0u);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), 6u);
    // Shutdown takes images with it too.
    Loaded(8, 8);
    Ghw::Shutdown();
    EXPECT_EQ(GObject::LiveCount(kGImage), 0u);
    EXPECT_TRUE(HasLogged("All objects have been deallocated\n"));
}

// ---------------------------------------------------------------------------
// Drawing

struct DrawCase {
    const char* what;
    GhwRect rect;
};

const DrawCase kDraws[] = {
    {"one to one", {0, 0, 640, 480}},
    {"halved and moved", {10, 20, 330, 260}},
};

TEST_F(GImageTest, DrawMapsEachTilesUsedBlockThroughTexelCentresOntoItsShareOfTheRect) {
    OpenCard(256);
    GImage* image = Loaded(640, 480);
    for (const DrawCase& c : kDraws) {
        SCOPED_TRACE(c.what);
        rec.ClearLog();
        ASSERT_EQ(GImage::Draw(image, &c.rect, 0x80402010), kGhwOk);
        const std::vector<Quad> quads = Quads();
        ASSERT_EQ(quads.size(), 6u);
        std::vector<uint32_t> want;
        // The tile array has room beyond the six in use; entries without a texture are passed
        // over. The binds are expected in tile order, one per tile.
        for (const GImageTile& t : image->tiles)
            if (t.texture) want.push_back(Id(t.texture));
        EXPECT_EQ(Bound(), want);
        const float sx = (c.rect.right - c.rect.left) / 640.0f, sy = (c.rect.bottom - c.rect.top) / 480.0f;
        // The last edges are the picture's own size, 640 and 480, not the ends of the textures at
        // 768 and 512, so unused texels take no share of the rectangle.
        const float edgesX[] = {0, 256, 512, 640}, edgesY[] = {0, 256, 480};
        for (uint32_t n = 0; n < 6; ++n) {
            SCOPED_TRACE("tile " + std::to_string(n));
            const uint32_t col = n % 3, row = n / 3;
            const GImageTile& t = image->tiles[n];
            const Quad& q = quads[n];
            // For tile 5 in the halved rectangle, x runs from 10 + 512 * 0.5 = 266 to 330 and y
            // from 20 + 256 * 0.5 = 148 to 260. Neighbouring tiles share an edge and leave no gap.
            EXPECT_FLOAT_EQ(q.v[0].x, c.rect.left + edgesX[col] * sx);
            EXPECT_FLOAT_EQ(q.v[0].y, c.rect.top + edgesY[row] * sy);
            EXPECT_FLOAT_EQ(q.v[3].x, c.rect.left + edgesX[col + 1] * sx);
            EXPECT_FLOAT_EQ(q.v[3].y, c.rect.top + edgesY[row + 1] * sy);
            EXPECT_FLOAT_EQ(q.v[0].tu0, 0.5f / 256);
            EXPECT_FLOAT_EQ(q.v[0].tv0, 0.5f / 256);
            // Both ends are shifted by half a texel, so the span equals the used size: 0.5 to
            // 128.5 in the last column. A full tile ends at 256.5 / 256, past 1, where wrapping
            // would fetch the opposite edge and clamping does not.
            EXPECT_FLOAT_EQ(q.v[3].tu0, (t.usedWidth + 0.5f) / 256);
            EXPECT_FLOAT_EQ(q.v[3].tv0, (t.usedHeight + 0.5f) / 256);
            EXPECT_EQ(q.v[0].diffuse, 0x80402010u);
        }
    }
    EXPECT_EQ(GImage::Draw(image, nullptr, 0), kGhwFailed);
    GImage* empty = GImage::Create();
    const GhwRect rect{0, 0, 8, 8};
    EXPECT_EQ(GImage::Draw(empty, &rect, 0), kGhwFailed);
    EXPECT_EQ(GImage::Draw(nullptr, &rect, 0), kGhwFailed);
}

struct CellCase {
    const char* what;
    uint32_t maxSide;
    int32_t cell;
    int32_t result;
    float vTop, vBottom;  // in texels of the tile's height
    // Zero in the refused cases; it serves as a divisor just where the draw is expected to
    // succeed.
    uint32_t tileHeight;
};

class GImageCells : public GImageTest, public ::testing::WithParamInterface<CellCase> {};

// A strip 64 wide of sixteen cells 32 high.
TEST_P(GImageCells, ACellIsDrawnFromTheRowsOfItsTileRowOrRefused) {
    const GhwRect rect{100, 50, 164, 82};
    // These corners run around the quad: top left, top right, bottom right, bottom left. Quad
    // stores its bottom pair the other way round.
    const float corners[8] = {100, 50, 164, 50, 164, 82, 100, 82};
    const GhwRectF all{0, 0, 640, 480};
    const CellCase& c = GetParam();
    OpenCard(c.maxSide);
    // The clip rectangle covers the whole quad, so DrawCellColor cuts nothing and each fan stays a
    // plain triangle.
    Ghw::SetClipRect(&all);
    GImage* image = Loaded(64, 512, 32);
    EXPECT_EQ(GImage::DrawCell(image, &rect, 0xFF00FF00, c.cell), c.result);
    const std::vector<Quad> quads = Quads();
    // The quads are already copied out, so clearing here separates the two ways of drawing the
    // same cell.
    rec.ClearLog();
    EXPECT_EQ(GImage::DrawCellColor(image, corners, 0xFF00FF00, c.cell), c.result);
    const std::vector<Fan> fans = Fans();
    if (c.result != kGhwOk) {
        EXPECT_TRUE(quads.empty());
        EXPECT_TRUE(fans.empty());
    } else {
        ASSERT_EQ(quads.size(), 1u);
        const Quad& q = quads[0];
        EXPECT_FLOAT_EQ(q.v[0].x, 100);
        EXPECT_FLOAT_EQ(q.v[0].y, 50);
        EXPECT_FLOAT_EQ(q.v[3].x, 164);
        EXPECT_FLOAT_EQ(q.v[3].y, 82);
        EXPECT_FLOAT_EQ(q.v[0].tu0, 0.5f / 64);
        EXPECT_FLOAT_EQ(q.v[3].tu0, 64.5f / 64);
        EXPECT_FLOAT_EQ(q.v[0].tv0, c.vTop / c.tileHeight);
        EXPECT_FLOAT_EQ(q.v[3].tv0, c.vBottom / c.tileHeight);
        EXPECT_EQ(q.v[0].diffuse, 0xFF00FF00u);
        // Unclipped, the quad's triangles (0, 1, 2) and (0, 2, 3) with
        // the corners' coordinates, the second pair equal to the first.
        ASSERT_EQ(fans.size(), 2u);
        const float u[4] = {0.5f / 64, 64.5f / 64, 64.5f / 64, 0.5f / 64};
        const float v[4] = {c.vTop / c.tileHeight, c.vTop / c.tileHeight, c.vBottom / c.tileHeight,
                            c.vBottom / c.tileHeight};
        // Both triangles start at corner 0 and share the diagonal from corner 0 to corner 2.
        const uint32_t order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (uint32_t f = 0; f < 2; ++f) {
            ASSERT_EQ(fans[f].size(), 3u);
            for (uint32_t k = 0; k < 3; ++k) {
                const TLVertex& tv = fans[f][k];
                const uint32_t corner = order[f][k];
                EXPECT_FLOAT_EQ(tv.x, corners[corner * 2]);
                EXPECT_FLOAT_EQ(tv.y, corners[corner * 2 + 1]);
                EXPECT_FLOAT_EQ(tv.tu0, u[corner]);
                EXPECT_FLOAT_EQ(tv.tv0, v[corner]);
                EXPECT_EQ(tv.tu1, tv.tu0);
                EXPECT_EQ(tv.tv1, tv.tv0);
                EXPECT_FLOAT_EQ(tv.rhw, 1.0f);
                EXPECT_EQ(tv.diffuse, 0xFF00FF00u);
                EXPECT_EQ(tv.specular, 0xFF000000u);
            }
        }
    }
}

// Cell 8 starts at row 8 * 32 = 256. In one tile of 512 that gives 256.5, while on the 256 card it
// is the first row of the second tile and gives 0.5. Cell 16 would start at 512, just past the
// picture. 0x7FFFFFFF * 32 wraps to -32 in 32 bits, so the bounds check must not rely on the
// wrapped product.
INSTANTIATE_TEST_SUITE_P(
    Strip, GImageCells,
    ::testing::Values(CellCase{"Cell8OfOneTileRow", 2048, 8, kGhwOk, 256.5f, 288.5f, 512},
                      CellCase{"TheLastCell", 2048, 15, kGhwOk, 480.5f, 512.5f, 512},
                      CellCase{"TheFirstCell", 2048, 0, kGhwOk, 0.5f, 32.5f, 512},
                      CellCase{"Cell8OpeningTheSecondRow", 256, 8, kGhwOk, 0.5f, 32.5f, 256},
                      CellCase{"Cell7EndingTheFirstRow", 256, 7, kGhwOk, 224.5f, 256.5f, 256},
                      CellCase{"ACellPastTheBottom", 2048, 16, -65280, 0, 0, 0},
                      CellCase{"ANegativeCell", 2048, -1, -65280, 0, 0, 0},
                      CellCase{"ACellWhoseRowsOverflow", 2048, 0x7FFFFFFF, -65280, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.what); });

TEST_F(GImageTest, CellsOfAnImageNotLoadedOrWithoutATileRowAreRefused) {
    OpenCard(256);
    const GhwRect rect{0, 0, 8, 8};
    const float corners[8] = {0, 0, 8, 0, 8, 8, 0, 8};
    GImage* empty = GImage::Create();
    EXPECT_EQ(GImage::DrawCell(empty, &rect, 0, 0), kGhwFailed);
    EXPECT_EQ(GImage::DrawCellColor(empty, corners, 0, 0), kGhwFailed);
    // Cells of height 0 (a plain load) lie in the first row; a row of no
    // used height holds none.
    GImage* image = Loaded(16, 16);
    EXPECT_EQ(GImage::DrawCell(image, &rect, 0, 0), kGhwOk);
    // Set by hand to get a loaded image whose first tile row has no rows, so even cell 0 lies
    // outside it.
    image->tiles[0].usedHeight = 0;
    EXPECT_EQ(GImage::DrawCell(image, &rect, 0, 0), kGhwFailed);
    EXPECT_EQ(GImage::DrawCellColor(image, corners, 0, 0), kGhwFailed);
    EXPECT_EQ(GImage::DrawCellColor(image, nullptr, 0, 0), kGhwFailed);
}

// Twice the area of a fan, by the shoelace formula.
float FanArea(const Fan& f) {
    // The sum is halved at the end, so the result is the area itself: a square of 10 by 10 sums to
    // 200 and returns 100. The absolute value makes the winding irrelevant.
    float a = 0;
    for (size_t k = 0; k < f.size(); ++k) {
        const TLVertex& p = f[k];
        // The modulo joins the last vertex to the first, closing the outline.
        const TLVertex& q = f[(k + 1) % f.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2;
}

TEST_F(GImageTest, AQuadAroundTheClipRectangleIsCutToItWithBothTrianglesWhole) {
    OpenCard(2048);
    GImage* image = Loaded(64, 64, 64);
    const GhwRectF clip{10, 10, 20, 20};
    Ghw::SetClipRect(&clip);
    // A diamond around the rectangle: each half cuts it in a rectangle of
    // four new vertices, more than the quad's own four.
    const float corners[8] = {15, -5, 35, 15, 15, 35, -5, 15};
    ASSERT_EQ(GImage::DrawCellColor(image, corners, 0xFFFFFFFF, 0), kGhwOk);
    const std::vector<Fan> fans = Fans();
    ASSERT_EQ(fans.size(), 2u);
    const float uL = 0.5f / 64, uR = 64.5f / 64, vT = 0.5f / 64, vB = 64.5f / 64;
    // Each triangle's own affine map from the screen to the texture.
    const float tri[2][3][4] = {{{15, -5, uL, vT}, {35, 15, uR, vT}, {15, 35, uR, vB}},
                                {{15, -5, uL, vT}, {15, 35, uR, vB}, {-5, 15, uL, vB}}};
    float area = 0;
    for (uint32_t f = 0; f < 2; ++f) {
        SCOPED_TRACE("triangle " + std::to_string(f));
        area += FanArea(fans[f]);
        EXPECT_EQ(fans[f].size(), 4u);
        const auto& t = tri[f];
        // Twice the signed area of the triangle, 800 for the first. It scales the weights b0, b1
        // and b2, which say how much of each corner a point contains.
        const float det =
            (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]);
        for (const TLVertex& v : fans[f]) {
            EXPECT_GE(v.x, clip.left);
            EXPECT_LE(v.x, clip.right);
            EXPECT_GE(v.y, clip.top);
            EXPECT_LE(v.y, clip.bottom);
            // For the point 20,10 in the first triangle, b1 = 5 * 40 / 800 = 0.25, b2 = (20 * 15 -
            // 5 * 20) / 800 = 0.25 and b0 = 0.5. Its u is halfway from uL to uR, 32.5 / 64, and
            // its v a quarter of the way, 16.5 / 64.
            const float b1 =
                ((v.x - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (v.y - t[0][1])) / det;
            const float b2 =
                ((t[1][0] - t[0][0]) * (v.y - t[0][1]) - (v.x - t[0][0]) * (t[1][1] - t[0][1])) / det;
            const float b0 = 1 - b1 - b2;
            EXPECT_NEAR(v.tu0, b0 * t[0][2] + b1 * t[1][2] + b2 * t[2][2], 1e-5);
            EXPECT_NEAR(v.tv0, b0 * t[0][3] + b1 * t[1][3] + b2 * t[2][3], 1e-5);
        }
    }
    // The bounds checks would accept fans that are too small. Two halves of 50 adding up to 100
    // show that no part of the clip rectangle was lost.
    EXPECT_NEAR(area, 100.0f, 1e-3);
}

TEST_F(GImageTest, EachTileOfAWideRowMapsOntoTheWholeQuad) {
    OpenCard(16);
    // 24 columns on a card of 16 make two tiles, one full and one with 8 columns used.
    GImage* image = Loaded(24, 8, 8);
    const GhwRectF all{0, 0, 640, 480};
    Ghw::SetClipRect(&all);
    const float corners[8] = {0, 0, 40, 0, 40, 20, 0, 20};
    ASSERT_EQ(GImage::DrawCellColor(image, corners, 0xFFFFFFFF, 0), kGhwOk);
    const std::vector<Fan> fans = Fans();
    // Two tiles with two triangles each. DrawCellColor stretches each tile over the whole quad,
    // whereas Draw gives a tile its share of the rectangle.
    ASSERT_EQ(fans.size(), 4u);
    EXPECT_EQ(Bound(), (std::vector<uint32_t>{Id(image->tiles[0].texture), Id(image->tiles[1].texture)}));
    // Two fans a tile: corners 0, 1, 2, then 0, 2, 3; the second tile's u
    // spans its used half.
    const float uRight[2] = {16.5f / 16, 8.5f / 16};
    for (uint32_t tile = 0; tile < 2; ++tile) {
        SCOPED_TRACE("tile " + std::to_string(tile));
        const Fan& a = fans[tile * 2];
        const Fan& b = fans[tile * 2 + 1];
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        EXPECT_FLOAT_EQ(a[0].x, 0);
        EXPECT_FLOAT_EQ(a[1].x, 40);
        EXPECT_FLOAT_EQ(a[2].y, 20);
        EXPECT_FLOAT_EQ(b[2].x, 0);
        EXPECT_FLOAT_EQ(b[2].y, 20);
        EXPECT_FLOAT_EQ(a[0].tu0, 0.5f / 16);
        EXPECT_FLOAT_EQ(a[1].tu0, uRight[tile]);
    }
}

// ---------------------------------------------------------------------------
// Tiles outliving their textures and materials

TEST_F(GImageTest, TilesWhoseObjectsWereDestroyedAreNeitherDrawnNorReleasedNorReloadedOver) {
    OpenCard(256);
    GImage* image = Loaded(640, 480, 32);
    const GhwRect rect{0, 0, 640, 480};
    const float corners[8] = {0, 0, 640, 0, 640, 480, 0, 480};
    const GhwRectF all{0, 0, 640, 480};
    Ghw::SetClipRect(&all);

    // One texture released under its tile: that tile alone is skipped, and
    // the image's release leaves it be.
    const uint32_t skipped = Id(image->tiles[1].texture);
    ASSERT_EQ(GTexture::Release(image->tiles[1].texture), kGhwOk);
    // A missing tile is not an error: the call succeeds and draws the other five.
    ASSERT_EQ(GImage::Draw(image, &rect, 0xFFFFFFFF), kGhwOk);
    EXPECT_EQ(Quads().size(), 5u);
    for (uint32_t id : Bound()) EXPECT_NE(id, skipped);

    // Every texture and material destroyed between missions; a new texture
    // and material then take the first tile's addresses.
    Ghw::DestroyAllObjects();
    GTexture* newcomer = GTexture::CreateFromPixels("newcomer", Picture(4, 4).data(), 4, 4, 0, 0);
    GMaterial* material = GMaterial::Create(newcomer, kMaterialFlags);
    GImageTile& first = image->tiles[0];
    // Pointer and reference both get the new address, and the rest of the reference stays as it
    // was. The image therefore has to recognise a foreign object by more than its address.
    first.texture = newcomer;
    first.textureRef.object = newcomer;
    first.material = material;
    first.materialRef.object = material;
    rec.ClearLog();
    // Drawing reports success although no tile is left to draw; the empty log below is what shows
    // the tiles were skipped.
    EXPECT_EQ(GImage::Draw(image, &rect, 0xFFFFFFFF), kGhwOk);
    EXPECT_EQ(GImage::DrawCell(image, &rect, 0xFFFFFFFF, 0), kGhwOk);
    EXPECT_EQ(GImage::DrawCellColor(image, corners, 0xFFFFFFFF, 0), kGhwOk);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_TRUE(Bound().empty());

    // A reload releases none of them and makes tiles anew.
    const std::vector<uint32_t> pixels = Picture(640, 480);
    // The reload must drop its old tiles without releasing the objects at their addresses, which
    // belong to someone else now.
    ASSERT_EQ(GImage::Load(image, pixels.data(), 640, 480, kMaterialFlags, 0), kGhwOk);
    EXPECT_TRUE(GTexture::IsLive(newcomer));
    EXPECT_TRUE(GMaterial::IsLive(material));
    // The newcomer and the six tiles made by the reload.
    EXPECT_EQ(GObject::LiveCount(kGTexture), 1u + 6u);

    // The same through the image's release.
    Ghw::DestroyAllObjects();
    newcomer = GTexture::CreateFromPixels("newcomer", Picture(4, 4).data(), 4, 4, 0, 0);
    material = GMaterial::Create(newcomer, kMaterialFlags);
    image->tiles[3].texture = newcomer;
    image->tiles[3].textureRef.object = newcomer;
    image->tiles[3].material = material;
    image->tiles[3].materialRef.object = material;
    // The release succeeds and frees the image, yet the pair placed in tile 3 has to survive it.
    EXPECT_EQ(GImage::Release(image), kGhwOk);
    EXPECT_TRUE(GTexture::IsLive(newcomer));
    EXPECT_TRUE(GMaterial::IsLive(material));
    EXPECT_EQ(GObject::LiveCount(kGImage), 0u);
}

}  // namespace
