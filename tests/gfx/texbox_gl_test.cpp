// The game folder's standard box (border.tga, boxtile.tga, monogram.tga,
// as mkimage writes them) drawn on GL by the software rasteriser, checked
// by what the picture must show rather than by a stored image: each frame
// corner shows its own cell of the sheet, the edges stretch theirs, the
// centre repeats its check over the tile pattern, the emblem sits centred
// at its aspect, and the draw's alpha blends the box over what was there.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "gfx/texbox.h"
#include "gl_layer.h"

namespace {

constexpr uint32_t kWidth = 320, kHeight = 240;
// The box and its centre area (insets 16 across, 24 down).
constexpr int32_t kLeft = 40, kTop = 30, kRight = 280, kBottom = 210;
constexpr int32_t kAreaLeft = kLeft + 16, kAreaTop = kTop + 24, kAreaRight = kRight - 16,
                  kAreaBottom = kBottom - 24;
constexpr uint32_t kClear = 0xFF0000FF;  // blue, which no part of the box has

uint32_t Red(uint32_t c) { return c >> 16 & 0xFF; }
uint32_t Green(uint32_t c) { return c >> 8 & 0xFF; }
uint32_t Blue(uint32_t c) { return c & 0xFF; }

class TexboxGl : public gltest::GlLayerTest {
protected:
    void SetUp() override {
        GlLayerTest::SetUp();
        OpenGl(kWidth, kHeight);
        const std::filesystem::path game = KESTREL_SAMPLE_GAME_DIR;
        for (const char* name : {"border.tga", "boxtile.tga", "monogram.tga"})
            std::filesystem::copy_file(game / name, name, std::filesystem::copy_options::overwrite_existing);
        texbox_ClearAll();
        box = texbox_Add("stdbox");
        texbox_Build(box, "border.tga", "boxtile.tga", "monogram.tga");
        ASSERT_NE(box->frameMaterial, nullptr);
        ASSERT_NE(box->emblemMaterial, nullptr);
    }
    void TearDown() override {
        texbox_ClearAll();
        GlLayerTest::TearDown();
    }
    gfx8test::Image Draw(uint32_t alpha) {
        Ghw::SetClearColor(kClear);
        Ghw::Clear(nullptr, 3);
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        texbox_Draw(texbox_FindByName("STDBOX"), kLeft, kTop, kRight, kBottom, 0, 1.0f, alpha);
        Ghw::EndScene();
        return Snapshot();
    }
    TextureBox* box = nullptr;
};

// A frame cell's fill is (shade, 255 - shade, 0x80) with a shade of its own;
// grey modulation keeps red over green, which tells the cell.
float RedOverGreen(uint32_t c) { return static_cast<float>(Red(c)) / static_cast<float>(Green(c)); }
float CellRatio(int32_t column, int32_t row) {
    const float shade = static_cast<float>(0x40 + 0x10 * (row * 3 + column));
    return shade / (255.0f - shade);
}

TEST_F(TexboxGl, TheStandardBoxShowsItsCellsTileAndEmblemWhereTheyBelong) {
    const gfx8test::Image img = Draw(255);
    // Outside the box nothing was drawn.
    for (const auto& [x, y] : {std::pair{kLeft - 1, kTop + 40}, std::pair{kRight, kTop + 40},
                               std::pair{kLeft + 40, kTop - 1}, std::pair{kLeft + 40, kBottom}})
        EXPECT_PIXEL(img, x, y, kClear, 0) << x << "," << y;
    // The corners: 32-pixel cells drawn at their size, each its own cell's
    // fill inside a dark bevel 3 pixels wide.
    const struct {
        const char* what;
        int32_t x, y;  // the cell's top-left pixel
        int32_t column, row;
    } corners[] = {
        {"top left", kLeft, kTop, 0, 0},
        {"top right", kRight - 32, kTop, 2, 0},
        {"bottom left", kLeft, kBottom - 32, 0, 2},
        {"bottom right", kRight - 32, kBottom - 32, 2, 2},
    };
    for (const auto& c : corners) {
        const uint32_t fill = img.At(c.x + 16, c.y + 16), bevel = img.At(c.x + 1, c.y + 16);
        EXPECT_EQ(Blue(fill) == 0, false) << c.what;
        EXPECT_NEAR(RedOverGreen(fill), CellRatio(c.column, c.row), 0.06f) << c.what;
        EXPECT_LT(Red(bevel) + Green(bevel), (Red(fill) + Green(fill)) / 2) << c.what;
        // The fill reaches from 3 pixels in to 3 before the cell's end.
        EXPECT_NEAR(RedOverGreen(img.At(c.x + 4, c.y + 4)), CellRatio(c.column, c.row), 0.06f) << c.what;
        EXPECT_NEAR(RedOverGreen(img.At(c.x + 27, c.y + 27)), CellRatio(c.column, c.row), 0.06f) << c.what;
    }
    // The edges stretch their cells: the top edge's middle is cell (1, 0),
    // the left edge's (0, 1), the right's (2, 1), the bottom's (1, 2).
    const int32_t midX = (kLeft + kRight) / 2, midY = (kTop + kBottom) / 2;
    const struct {
        const char* what;
        int32_t x, y, column, row;
    } edges[] = {
        {"top", midX, kTop + 16, 1, 0},
        {"left", kLeft + 16, midY, 0, 1},
        {"right", kRight - 16, midY, 2, 1},
        {"bottom", midX, kBottom - 16, 1, 2},
    };
    for (const auto& e : edges)
        EXPECT_NEAR(RedOverGreen(img.At(e.x, e.y)), CellRatio(e.column, e.row), 0.06f) << e.what;
    // The centre, where the frame leaves it showing (the frame's cells
    // overlap the inset area): grey, its check 8 pixels a square in screen
    // texels (u = (x + 0.5) / 32) and repeating every 32 pixels.
    const int32_t cy = 66;  // between the top edge (to 62) and the emblem (from 68)
    for (const int32_t x : {98, 162}) {  // x % 32 = 2: a square's first column
        const uint32_t p = img.At(x, cy), next = img.At(x + 8, cy), again = img.At(x + 32, cy);
        EXPECT_EQ(Red(p), Green(p)) << x;
        EXPECT_EQ(Green(p), Blue(p)) << x;
        EXPECT_GT(std::abs(static_cast<int>(Red(p)) - static_cast<int>(Red(next))), 8) << x;
        EXPECT_NEAR(static_cast<int>(Red(p)), static_cast<int>(Red(again)), 1) << x;
    }
    // The emblem, aspect 2 in an area of 208 by 132: 208 by 104 from the
    // area's left and 14 below its top, the stem of its "K" a quarter of the
    // way along (image columns 20 to 23 of 64 at 3.25 screen pixels each).
    const float scale = 208.0f / 64.0f;
    const int32_t emblemTop = kAreaTop + 14;
    const int32_t stemX = kAreaLeft + static_cast<int32_t>(std::lround(21.5f * scale));
    const int32_t stemY = emblemTop + static_cast<int32_t>(std::lround(16.0f * scale));
    const uint32_t stem = img.At(stemX, stemY), beside = img.At(stemX - static_cast<int32_t>(3 * scale), stemY);
    EXPECT_GT(Red(stem), Red(beside) + 8) << "the stem lightens the centre";
    EXPECT_EQ(Red(stem), Blue(stem)) << "a grey emblem over a grey centre";
    // Above and below the emblem's rows the stem's column shows the centre
    // alone: the emblem is centred vertically at its aspect, not stretched.
    const uint32_t above = img.At(stemX, emblemTop - 3), below = img.At(stemX, emblemTop + 104 + 3);
    EXPECT_LT(Red(above), Red(stem));
    EXPECT_LT(Red(below), Red(stem));
}

TEST_F(TexboxGl, TheDrawsAlphaBlendsTheBoxOverWhatWasThere) {
    const gfx8test::Image opaque = Draw(255);
    const gfx8test::Image half = Draw(128);
    // Each piece's colour at alpha 128 lies halfway between the clear
    // colour and the opaque picture, at a corner, an edge and the centre.
    // (Points one piece alone covers: the frame's cells overlap the inset
    // centre, and the emblem lies over it.)
    for (const auto& [x, y] : {std::pair{kLeft + 16, kTop + 16}, std::pair{(kLeft + kRight) / 2, kTop + 16},
                               std::pair{100, 66}}) {
        const uint32_t o = opaque.At(x, y), h = half.At(x, y);
        EXPECT_LT(Blue(o), 0xF0u) << x << "," << y;
        for (int shift : {16, 8, 0}) {
            const float clear = static_cast<float>(kClear >> shift & 0xFF);
            const float want = (static_cast<float>(o >> shift & 0xFF) * 128.0f + clear * 127.0f) / 255.0f;
            EXPECT_NEAR(static_cast<float>(h >> shift & 0xFF), want, 2.5f) << x << "," << y << " shift " << shift;
        }
    }
}

}  // namespace
