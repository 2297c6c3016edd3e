// Texture boxes on the null executor behind the recorder, from TGA images
// in a game folder of the test's own: the table (the ninth box, long
// names, finding by name, clearing), the cells cut from the frame sheet,
// and the pieces a draw puts into the 2D vertex buffer, read back in the
// order of their draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "gfx/texbox.h"
#include "image_layer.h"
#include "mkimage/tga_write.h"
#include "platform/gfx8/core/core.h"

using namespace gfx8::rec;
using imgtest::Bytes;
using imgtest::Source;

namespace {

// A width x height image whose pixel tells its place: 0xFF000000 | y << 12 | x.
std::vector<uint32_t> Placed(uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    // x fills bits 0 to 11 and y bits 12 to 23, so pixels stay distinct and opaque up to 4096 a
    // side; the pixel at x 33, y 32 is 0xFF020021.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) argb[y * width + x] = 0xFF000000u | y << 12 | x;
    return argb;
}

// One drawn strip: its four vertices.
struct Quad {
    // In strip order: top left, top right, bottom left, bottom right.
    TLVertex v[4];
    // Vertices 0 and 3 are opposite corners and give the whole rectangle; the other two are
    // checked only by the test of a single piece.
    GhwRectF Rect() const { return {v[0].x, v[0].y, v[3].x, v[3].y}; }
    GhwRectF Uv() const { return {v[0].tu0, v[0].tv0, v[3].tu0, v[3].tv0}; }
};

// Gives each test an empty box table, three images in the game folder and an open scene, with a
// log that starts empty, so that what Drawn returns comes from the test's own calls.
class Texbox : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        // The table outlives a single test, so boxes an earlier one left would take up slots and
        // shift the counts.
        texbox_ClearAll();
        // The sizes set the numbers expected below: a 128-pixel sheet gives cells of 32, the tile
        // repeats every 32 pixels, and 64 by 32 makes an emblem of aspect 2.
        PlaceImage("border.tga", 128, 128);
        PlaceImage("boxtile.tga", 32, 32);
        PlaceImage("monogram.tga", 64, 32);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        Ghw::FlushRenderState();
        // Cleared last, so the calls that opened the scene and flushed the state are not in the
        // log a test reads.
        rec.ClearLog();
    }
    void TearDown() override {
        // The boxes' textures and materials go before the base class takes down the layer they
        // were made on.
        texbox_ClearAll();
        ImageLayerTest::TearDown();
    }
    void PlaceImage(const std::string& name, uint32_t width, uint32_t height) {
        Place(Source::Loose, name, tga_Encode(width, height, Placed(width, height)));
    }
    // Adds a new entry on each call, even when the name is already there, so a test that loops
    // clears the table first. The pointer leads into the table's own slot.
    static TextureBox* StdBox(const char* frame = "border.tga", const char* tile = "boxtile.tga",
                              const char* emblem = "monogram.tga") {
        TextureBox* box = texbox_Add("stdbox");
        texbox_Build(box, frame, tile, emblem);
        return box;
    }
    // The strips drawn since the log was cleared, as the 2D buffer holds them.
    std::vector<Quad> Drawn() const {
        // Turns each logged DrawPrimitive into its four vertices. The log holds only the start
        // vertex, so the vertices come from the buffer as it is now; read them before later draws
        // can overwrite that range.
        std::vector<Quad> quads;
        for (const Entry& e : Calls()) {
            if (e.method != gfx8::Method::DrawPrimitive) continue;
            EXPECT_EQ(e.args[0], static_cast<uint32_t>(gfx8::PT_TRIANGLESTRIP));
            // Two triangles make a strip of four vertices, which is what the copy below relies on.
            EXPECT_EQ(e.args[2], 2u);
            Quad q;
            // The second argument counts vertices, so it is scaled to bytes before it is added to
            // the buffer's start.
            std::memcpy(q.v, gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + e.args[1] * sizeof(TLVertex),
                        sizeof q.v);
            quads.push_back(q);
        }
        return quads;
    }
};

// Serves screen rectangles and texture coordinates alike; the float comparison allows for rounding
// in the last places, as the coordinates come from divisions.
void ExpectRect(const GhwRectF& got, const GhwRectF& want, const char* what) {
    EXPECT_FLOAT_EQ(got.left, want.left) << what;
    EXPECT_FLOAT_EQ(got.top, want.top) << what;
    EXPECT_FLOAT_EQ(got.right, want.right) << what;
    EXPECT_FLOAT_EQ(got.bottom, want.bottom) << what;
}

// A box's textures are registered under a prefix followed by the box's address, so the name can be
// rebuilt here only while the same slot is used and %p prints it the same way.
std::string Named(const char* prefix, const TextureBox* box) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%p", prefix, static_cast<const void*>(box));
    return name;
}

TEST_F(Texbox, TheTableTakesEightBoxesCutsLongNamesAndFindsThemWithoutRegardToCase) {
    TextureBox* first = texbox_Add("stdbox");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(texbox_FindByName("STDBOX"), first);
    // The whole name has to match; a leading part of it finds nothing.
    EXPECT_EQ(texbox_FindByName("stdbo"), nullptr);
    const std::string longName(40, 'n');
    TextureBox* cut = texbox_Add(longName.c_str());
    ASSERT_NE(cut, nullptr);
    // 40 characters are cut to 31, and the box is then found under the shortened name.
    EXPECT_EQ(std::string(cut->name), longName.substr(0, 31));
    EXPECT_EQ(texbox_FindByName(longName.substr(0, 31).c_str()), cut);
    // Two slots are taken already, so counting from 2 fills the table to its limit exactly.
    for (int32_t i = 2; i < kTexboxMax; ++i) EXPECT_NE(texbox_Add("more"), nullptr) << i;
    EXPECT_EQ(texbox_Table.count, kTexboxMax);
    // A full table refuses the box and logs it, and neither the count nor the existing entries
    // change.
    EXPECT_EQ(texbox_Add("ninth"), nullptr);
    EXPECT_EQ(texbox_Table.count, kTexboxMax);
    EXPECT_TRUE(HasLogged("Too many texture boxes (max is 8)\n"));
    EXPECT_EQ(texbox_FindByName("ninth"), nullptr);
    EXPECT_EQ(texbox_FindByName("more"), &texbox_Table.boxes[2]);  // the first of the name
}

TEST_F(Texbox, ClearingReleasesEveryTextureAndMaterialAndEmptiesTheTable) {
    TextureBox* box = StdBox();
    ASSERT_NE(box->frameMaterial, nullptr);
    const std::vector<std::string> names = {Named("BoxTexA", box), Named("BoxTexB", box), Named("BoxCtr", box),
                                            Named("BoxMG", box)};
    for (const std::string& n : names) EXPECT_NE(GTexture::FindByName(n.c_str()), nullptr) << n;
    // The pointers are copied before clearing, because the record itself is emptied and could no
    // longer tell which materials it had.
    GMaterial* materials[] = {box->frameMaterial, box->centreMaterial, box->emblemMaterial};
    texbox_ClearAll();
    for (const std::string& n : names) EXPECT_EQ(GTexture::FindByName(n.c_str()), nullptr) << n;
    for (GMaterial* m : materials) EXPECT_FALSE(GMaterial::IsLive(m));
    EXPECT_EQ(texbox_Table.count, 0);
    EXPECT_EQ(texbox_FindByName("stdbox"), nullptr);
    // The slot is part of the table and stays readable after the clear, so its fields can be
    // checked for having been reset.
    EXPECT_EQ(box->name[0], '\0');
    EXPECT_EQ(box->frameTexture, nullptr);
}

TEST_F(Texbox, BuildingCutsTheSheetIntoItsCellsAndTheCentreCellIntoItsOwnTexture) {
    const TextureBox* box = StdBox();
    // Column, row of each cell in the order of the record.
    const int32_t grid[kTexboxCells][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2},
                                           {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 1}};
    for (int32_t i = 0; i < kTexboxCells; ++i) {
        const TexboxCell& c = box->cells[i];
        EXPECT_EQ(c.width, 32) << i;
        EXPECT_EQ(c.height, 32) << i;
        // Both ends lie half a texel in from the cell's corner, which keeps the span at exactly 32
        // texels: cell 1, at column 1 and row 0, runs from 32.5/128 to 64.5/128 across.
        const float u = static_cast<float>(grid[i][0] * 32), v = static_cast<float>(grid[i][1] * 32);
        ExpectRect({c.u0, c.v0, c.u1, c.v1},
                   {(u + 0.5f) / 128, (v + 0.5f) / 128, (u + 32.5f) / 128, (v + 32.5f) / 128},
                   std::to_string(i).c_str());
    }
    EXPECT_FLOAT_EQ(box->tileWidth, 32.0f);
    EXPECT_FLOAT_EQ(box->tileHeight, 32.0f);
    EXPECT_FLOAT_EQ(box->emblemAspect, 2.0f);
    // The insets are smaller than the 32-pixel cells, so the frame overlaps the centre area by 16
    // pixels across and 8 down.
    EXPECT_EQ(box->insetLeft, 16);
    EXPECT_EQ(box->insetTop, 24);
    EXPECT_EQ(box->insetRight, 16);
    EXPECT_EQ(box->insetBottom, 24);
    ASSERT_NE(box->centreTexture, nullptr);
    int32_t w = 0, h = 0;
    GTexture::GetSize(box->centreTexture, &w, &h);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 32);
    std::vector<uint32_t> centre(32 * 32);
    // The centre cell needs a texture of its own to repeat by wrapping; inside the sheet,
    // coordinates past the cell would run into its neighbours.
    ASSERT_EQ(GTexture::ReadPixels(box->centreTexture, centre.data(), 0), 0);
    // Column 1, row 1 of the sheet as the image reader gives it.
    ImageDesc sheet;
    // The sheet is read again through the image reader, so both sides of the comparison have been
    // through the same decoding; the cell's first pixel is at index 32 * 128 + 32 = 4128.
    img_InitImage(&sheet);
    ASSERT_EQ(img_LoadTga(&sheet, "border.tga"), kImgOk);
    const auto* pixels = static_cast<const uint32_t*>(sheet.pixels);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(centre[y * 32 + x], pixels[(32 + y) * 128 + 32 + x]) << x << ", " << y;
    img_FreeImage(&sheet);
}

TEST_F(Texbox, ASheetOfAnUnevenHeightEndsItsLastRowAtTheHeightRoundedDownToFour) {
    PlaceImage("tall.tga", 128, 130);
    const TextureBox* box = StdBox("tall.tga");
    // 130 rounded down to a multiple of four is 128, so the rows stay 32 high and the last one
    // starts at 96. The coordinates still divide by the real height of 130, since that is the
    // texture's size.
    EXPECT_FLOAT_EQ(box->cells[kCellTab].v0, 96.5f / 130);
    EXPECT_FLOAT_EQ(box->cells[kCellTab].v1, 128.5f / 130);
}

// The box's objects by ref: a freed object's address may come back for the
// next one made, its serial never does.
struct BoxObjects {
    GObjectRef textures[4], materials[3];
};
BoxObjects ObjectsOf(const TextureBox* box) {
    BoxObjects o{};
    const GTexture* textures[4] = {box->frameTexture, box->tileTexture, box->centreTexture, box->emblemTexture};
    const GMaterial* materials[3] = {box->frameMaterial, box->centreMaterial, box->emblemMaterial};
    // A missing texture is passed on as null, so no header address is taken from a null pointer.
    for (int32_t i = 0; i < 4; ++i) o.textures[i] = gobject_Ref(textures[i] ? &textures[i]->header : nullptr);
    for (int32_t i = 0; i < 3; ++i) o.materials[i] = gobject_Ref(materials[i] ? &materials[i]->header : nullptr);
    return o;
}

TEST_F(Texbox, BuildingAgainReplacesTheBoxsTexturesAndMaterials) {
    TextureBox* box = StdBox();
    const BoxObjects before = ObjectsOf(box);
    // Counted after the first build; equal counts and bytes after the second mean that nothing of
    // the first was left behind.
    const uint32_t textures = GObject::LiveCount(kGTexture), materials = GObject::LiveCount(kGMaterial);
    const uint32_t bytes = GTexture::LiveBytes();
    texbox_Build(box, "border.tga", "boxtile.tga", "monogram.tga");
    const BoxObjects after = ObjectsOf(box);
    // The old objects are released, as many new ones live in their place.
    EXPECT_EQ(GObject::LiveCount(kGTexture), textures);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), materials);
    EXPECT_EQ(GTexture::LiveBytes(), bytes);
    for (int32_t i = 0; i < 4; ++i) {
        // The counts alone would also hold if the build had done nothing; the dead old refs and
        // live new ones prove the replacement.
        EXPECT_FALSE(GTexture::IsLive(before.textures[i])) << "texture " << i;
        EXPECT_TRUE(GTexture::IsLive(after.textures[i])) << "texture " << i;
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(GMaterial::IsLive(before.materials[i])) << "material " << i;
        EXPECT_TRUE(GMaterial::IsLive(after.materials[i])) << "material " << i;
    }
}

// What a box is built from when an image is missing, and what it then draws.
struct MissingCase {
    const char* what;
    const char* frame;
    const char* tile;
    const char* emblem;
    // A full box is 10 strips: the centre, the emblem and eight frame pieces. Only the emblem can
    // be missing on its own, which leaves 9.
    size_t strips;  // drawn by texbox_Draw
};
// Without a frame sheet or a tile pattern the box draws nothing, though its other images loaded.
// The 3 by 3 sheet does load, but 3 / 4 leaves cells of no size.
const MissingCase kMissing[] = {
    {"all three images", "border.tga", "boxtile.tga", "monogram.tga", 10},
    {"no emblem: no emblem drawn", "border.tga", "boxtile.tga", "none.tga", 9},
    {"no frame sheet: nothing", "none.tga", "boxtile.tga", "monogram.tga", 0},
    {"no tile pattern: nothing", "border.tga", "none.tga", "monogram.tga", 0},
    {"a sheet of no whole cells: nothing", "tiny.tga", "boxtile.tga", "monogram.tga", 0},
};

TEST_F(Texbox, AMissingImageDrawsAsItsCaseSays) {
    PlaceImage("tiny.tga", 3, 3);
    for (const MissingCase& c : kMissing) {
        // Releases the previous case's textures and materials, so a missing image cannot be
        // covered by one left from the round before.
        texbox_ClearAll();
        const TextureBox* box = StdBox(c.frame, c.tile, c.emblem);
        rec.ClearLog();
        texbox_Draw(box, 0, 0, 300, 200, 0, 1.0f, 255);
        EXPECT_EQ(Drawn().size(), c.strips) << c.what;
    }
    rec.ClearLog();
    // A null box is accepted by both the draw and the build, and leaves no strip.
    texbox_Draw(nullptr, 0, 0, 300, 200, 0, 1.0f, 255);
    texbox_Build(nullptr, "border.tga", "boxtile.tga", "monogram.tga");
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(Texbox, APieceIsAStripWhoseSecondCoordinatesRepeatOncePerTile) {
    // The arguments are the texture rectangle, the screen rectangle, the tile's width and height,
    // and the colour. Unequal tile sizes show up a swap of the two axes.
    EXPECT_EQ(texbox_DrawPiece({0.25f, 0.5f, 0.75f, 1.0f}, {10, 20, 74, 52}, 32, 16, 0x80123456u), kGhwOk);
    const std::vector<Quad> quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);
    const float xs[2] = {10, 74}, ys[2] = {20, 52}, us[2] = {0.25f, 0.75f}, vs[2] = {0.5f, 1.0f};
    for (int32_t i = 0; i < 4; ++i) {
        const TLVertex& v = quads[0].v[i];
        // Bit 0 of the index picks right over left and bit 1 bottom over top, as the strip is laid
        // out.
        EXPECT_FLOAT_EQ(v.x, xs[i & 1]) << i;
        EXPECT_FLOAT_EQ(v.y, ys[i >> 1]) << i;
        EXPECT_FLOAT_EQ(v.z, 0.5f);
        EXPECT_FLOAT_EQ(v.rhw, 1.0f);
        EXPECT_EQ(v.diffuse, 0x80123456u);
        EXPECT_EQ(v.specular, 0xFF000000u);
        EXPECT_FLOAT_EQ(v.tu0, us[i & 1]) << i;
        EXPECT_FLOAT_EQ(v.tv0, vs[i >> 1]) << i;
        // The second pair follows the screen position and not the piece, so the pattern runs on
        // unbroken across neighbouring pieces. Here x goes from 10.5/32 to 74.5/32, two repeats
        // over 64 pixels.
        EXPECT_FLOAT_EQ(v.tu1, (xs[i & 1] + 0.5f) / 32) << i;
        EXPECT_FLOAT_EQ(v.tv1, (ys[i >> 1] + 0.5f) / 16) << i;
    }
}

TEST_F(Texbox, ADrawIsTheCentreTheEmblemAndTheFrameInTheirColours) {
    const TextureBox* box = StdBox();
    // The insets turn 100, 50, 500, 350 into a centre area of 116, 74, 484, 326. The alpha of 128
    // becomes the top byte, 0x80, of each colour below.
    texbox_Draw(box, 100, 50, 500, 350, 0, 1.0f, 128);
    const std::vector<Quad> q = Drawn();
    ASSERT_EQ(q.size(), 10u);
    // The centre area, its cell repeating once per 32 screen pixels.
    ExpectRect(q[0].Rect(), {116, 74, 484, 326}, "centre");
    ExpectRect(q[0].Uv(), {116.5f / 32, 74.5f / 32, 484.5f / 32, 326.5f / 32}, "centre cell");
    EXPECT_EQ(q[0].v[0].diffuse, 0x807F7F7Fu);
    // 368 by 252 holds an emblem of aspect 2 as 368 by 184, centred vertically.
    ExpectRect(q[1].Rect(), {116, 108, 484, 292}, "emblem");
    ExpectRect(q[1].Uv(), {0, 0, 1, 1}, "emblem texture");
    EXPECT_EQ(q[1].v[0].diffuse, 0x80282828u);
    // Listed in drawing order, which matters: the frame comes after the centre and the emblem and
    // so covers the edge of the area it overlaps. The corners keep their 32 pixels and the edges
    // stretch between them, the top one from 132 to 468.
    const struct {
        int32_t cell;
        GhwRectF rect;
    } frame[] = {
        {kCellTopLeft, {100, 50, 132, 82}},      {kCellTop, {132, 50, 468, 82}},
        {kCellTopRight, {468, 50, 500, 82}},     {kCellLeft, {100, 82, 132, 318}},
        {kCellRight, {468, 82, 500, 318}},       {kCellBottomLeft, {100, 318, 132, 350}},
        {kCellBottom, {132, 318, 468, 350}},     {kCellBottomRight, {468, 318, 500, 350}},
    };
    for (size_t i = 0; i < std::size(frame); ++i) {
        const Quad& p = q[2 + i];
        const TexboxCell& c = box->cells[frame[i].cell];
        const std::string what = "frame piece " + std::to_string(i);
        ExpectRect(p.Rect(), frame[i].rect, what.c_str());
        ExpectRect(p.Uv(), {c.u0, c.v0, c.u1, c.v1}, what.c_str());
        EXPECT_EQ(p.v[0].diffuse, 0x807F7F7Fu) << what;
        // The right-hand end of the tile pattern is taken from the screen edge even where the
        // piece's own cell is stretched.
        EXPECT_FLOAT_EQ(p.v[3].tu1, (frame[i].rect.right + 0.5f) / 32) << what;
    }
}

TEST_F(Texbox, ATabTakesTheTopEdgesLeftAndItsWidthIsNotScaled) {
    const TextureBox* box = StdBox();
    texbox_Draw(box, 0, 0, 400, 300, 100, 2.0f, 255);
    const std::vector<Quad> q = Drawn();
    // The three tab pieces replace the top left corner, and the shortened top edge is still drawn:
    // five pieces in the top row in place of three, so 12 in all.
    ASSERT_EQ(q.size(), 12u);
    // At scale 2 a cell is 64 pixels wide, but the tab's middle keeps the 100 it was given: 0 to
    // 64, 64 to 164, 164 to 228. The top edge fills what is left up to the right corner at 336.
    const struct {
        int32_t cell;
        float left, right;
    } top[] = {{kCellTabLeft, 0, 64},    {kCellTab, 64, 164},       {kCellTabRight, 164, 228},
               {kCellTop, 228, 336},     {kCellTopRight, 336, 400}};
    for (size_t i = 0; i < std::size(top); ++i) {
        const TexboxCell& c = box->cells[top[i].cell];
        const std::string what = "top piece " + std::to_string(i);
        ExpectRect(q[2 + i].Rect(), {top[i].left, 0, top[i].right, 64}, what.c_str());
        ExpectRect(q[2 + i].Uv(), {c.u0, c.v0, c.u1, c.v1}, what.c_str());
    }
    // The insets scale with the cells: the centre area starts 32 by 48 in.
    ExpectRect(q[0].Rect(), {32, 48, 368, 252}, "centre");
    ExpectRect(q[11].Rect(), {336, 236, 400, 300}, "bottom-right");
}

// Boxes whose centre area is the case's, and the emblem fitted into it.
struct EmblemCase {
    const char* what;
    int32_t right, bottom;  // of a box at 0, 0: the area is 16, 24 to right - 16, bottom - 24
    GhwRectF emblem;
};
// The area's own shape decides which side limits the emblem. In the first case the width does: 200
// / 2 = 100 high, with (300 - 100) / 2 = 100 spare above, so the top is 24 + 100 = 124. The second
// case is limited by the height, and the third leaves nothing to centre.
const EmblemCase kEmblems[] = {
    {"an area of 200 by 300: 200 by 100, centred vertically", 232, 348, {16, 124, 216, 224}},
    {"an area of 400 by 100: 200 by 100, centred horizontally", 432, 148, {116, 24, 316, 124}},
    {"an area of exactly the aspect: all of it", 232, 148, {16, 24, 216, 124}},
};

TEST_F(Texbox, TheEmblemKeepsItsAspectCentredInTheArea) {
    const TextureBox* box = StdBox();
    for (const EmblemCase& c : kEmblems) {
        // The box is built once and drawn for each case, so the log is cleared to keep index 1 the
        // emblem of the current draw.
        rec.ClearLog();
        texbox_Draw(box, 0, 0, c.right, c.bottom, 0, 1.0f, 255);
        const std::vector<Quad> q = Drawn();
        ASSERT_GE(q.size(), 2u) << c.what;
        ExpectRect(q[1].Rect(), c.emblem, c.what);
        EXPECT_EQ(q[1].v[0].diffuse, 0xFF282828u) << c.what;
    }
}

TEST_F(Texbox, TheSampleGameFoldersImagesMakeTheStandardBox) {
    for (const char* name : {"border.tga", "boxtile.tga", "monogram.tga"}) {
        const std::string bytes = readWholeFile(std::string(KESTREL_SAMPLE_GAME_DIR) + "/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        // Put in place under the same names before the box is built, so the build reads the sample
        // images and not the generated ones.
        Place(Source::Loose, name, Bytes(bytes.begin(), bytes.end()));
    }
    const TextureBox* box = StdBox();
    ASSERT_NE(box->frameMaterial, nullptr);
    EXPECT_EQ(box->cells[kCellTopLeft].width, 32);
    EXPECT_FLOAT_EQ(box->cells[kCellTopLeft].u1, 32.5f / 128);
    EXPECT_FLOAT_EQ(box->tileWidth, 32.0f);
    EXPECT_FLOAT_EQ(box->emblemAspect, 2.0f);
    // The centre cell is opaque all over.
    std::vector<uint32_t> centre(32 * 32);
    // ReadPixels gives alpha in the top byte; a single pixel below 0xFF would let what lies behind
    // the box show through its centre.
    ASSERT_EQ(GTexture::ReadPixels(box->centreTexture, centre.data(), 0), 0);
    for (uint32_t p : centre) ASSERT_EQ(p >> 24, 0xFFu);
    texbox_Draw(box, 0, 0, 300, 200, 0, 1.0f, 255);
    EXPECT_EQ(Drawn().size(), 10u);
}

}  // namespace
