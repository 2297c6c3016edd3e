// Bitmap fonts on the null executor, from font files made in code: what a
// file gives and which files are refused, the measures with their rounding
// and saturation, the quads drawn with their batches and pages, alignment,
// tabs and skipped codes, and pages whose objects are gone; and fonts
// rendered from the installed DejaVu faces: where each character's cell
// lands, the pages kept, the empty cells and the failures.
#include "gfx/glib2/gfont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fnt0_file.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "mkfnt0/fnt0_write.h"
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/text/gdi_text.h"

using ghwtest::GhwTest;

namespace {

// One draw as the device carried it out: its vertices, the texture on
// stage 0 and the depth states.
struct Drawn {
    std::vector<TLVertex> v;
    uint32_t texture;
    uint32_t zFunc, zWrite;
};

struct DrawCapture final : gfx8::NullExecutor {
    const char* Name() const override { return "font draws"; }
    void Draw(gfx8::Device*, const gfx8::DeviceState& s, const gfx8::DrawCall& c) override {
        Drawn d{std::vector<TLVertex>(c.vertexCount), gfx8::CoreAccess::Id(s.textures[0]),
                s.renderState[gfx8::RS_ZFUNC], s.renderState[gfx8::RS_ZWRITEENABLE]};
        const uint8_t* bits = gfx8::CoreAccess::Bits(s.stream) + size_t(c.startVertex) * s.streamStride;
        std::memcpy(d.v.data(), bits, d.v.size() * sizeof(TLVertex));
        draws.push_back(std::move(d));
    }
    std::vector<Drawn> draws;
};

// A drawn glyph: its quad's top-left corner and size, in pixels.
struct Quad {
    float left, top, width, height;
    bool operator==(const Quad&) const = default;
};

std::vector<Quad> quadsOf(const std::vector<Drawn>& draws) {
    std::vector<Quad> out;
    for (const Drawn& d : draws)
        for (size_t i = 0; i + 6 <= d.v.size(); i += 6) {
            const TLVertex& topLeft = d.v[i + 1];
            const TLVertex& bottomRight = d.v[i + 2];
            out.push_back(Quad{topLeft.x + 0.5f, topLeft.y + 0.5f, bottomRight.x - topLeft.x,
                               bottomRight.y - topLeft.y});
        }
    return out;
}

std::string describe(const std::vector<Quad>& quads) {
    std::string s;
    for (const Quad& q : quads)
        s += "{" + std::to_string(q.left) + ", " + std::to_string(q.top) + ", " + std::to_string(q.width) +
             ", " + std::to_string(q.height) + "} ";
    return s;
}

class GFontTest : public GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        rec.SetInner(&capture);
        Open();
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    }
    void TearDown() override {
        for (GFont* f : fonts) {
            f->ReleasePages();
            GFont::Release(f);
        }
        GhwTest::TearDown();
    }
    // A font from a file made to spec, owned by the fixture.
    GFont* Load(const Fnt0Spec& spec = {}) {
        GFont* f = GFont::Create();
        fonts.push_back(f);
        const std::vector<uint8_t> file = fnt0_Make(spec);
        EXPECT_EQ(f->InitFromMemory(file.data(), uint32_t(file.size())), kGhwOk);
        return f;
    }
    std::vector<Quad> Draw(GFont* f, const char* text, uint32_t flags = 0, float x = 100, float y = 20,
                           float scale = 1.0f) {
        capture.draws.clear();
        EXPECT_EQ(f->DrawText(x, y, 0xFF808080, text, scale, scale, flags, 0.25f), kGhwOk);
        return quadsOf(capture.draws);
    }
    GFontSize TextSize(const GFont* f, const char* text) {
        GFontSize s{-7, -7};
        EXPECT_EQ(f->GetTextSize(text, &s), kGhwOk) << text;
        return s;
    }
    static uint32_t TextureId(const GFont* f, int32_t page) {
        return gfx8::CoreAccess::Id(f->pageTextures[page]->texture);
    }

    DrawCapture capture;
    std::vector<GFont*> fonts;
};

TEST_F(GFontTest, AFileGivesItsPagesAsClampedOneLevelTexturesWithBlendedMaterials) {
    const uint32_t texturesBefore = GObject::LiveCount(kGTexture);
    const uint32_t materialsBefore = GObject::LiveCount(kGMaterial);
    GFont* f = Load(Fnt0Spec{800, 2, 3, true});
    EXPECT_EQ(f->header.kind, kGFont);
    EXPECT_EQ(f->pageCount, 2);
    EXPECT_EQ(f->spacing, 3);
    EXPECT_EQ(f->scale, 1.0f);
    EXPECT_EQ(f->glyphs['a' - 32].page, 1u);
    EXPECT_EQ(f->glyphs['O' - 32].uLeft, 240.0f / 256);
    for (int32_t p = 0; p < 2; ++p) {
        const GTexture* t = f->pageTextures[p];
        ASSERT_NE(t, nullptr);
        char name[64];
        std::snprintf(name, sizeof name, "GFONT%8lX:%02d", static_cast<unsigned long>(uintptr_t(f)), p);
        EXPECT_STREQ(t->name, name);
        EXPECT_EQ(t->flags, 0x140001u);
        EXPECT_EQ(t->width, 256);
        EXPECT_EQ(t->height, 256);
        ASSERT_NE(f->pageMaterials[p], nullptr);
        EXPECT_EQ(f->pageMaterials[p]->texture0, t);
        EXPECT_EQ(f->pageMaterials[p]->flags & GMAT_KEY_MASK, 0x651u);
    }
    // The page's texels as the file holds them.
    std::vector<uint32_t> texels(256 * 256);
    ASSERT_EQ(GTexture::ReadPixels(f->pageTextures[0], texels.data(), 0), kGhwOk);
    EXPECT_EQ(texels[32 * 256 + 16 + 0], 0xFFFFFFFFu);  // 'A' is at (16, 32), one wide
    EXPECT_EQ(texels[32 * 256 + 16 + 1], 0u);
    EXPECT_EQ(GObject::LiveCount(kGTexture), texturesBefore + 2);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), materialsBefore + 2);
    EXPECT_EQ(f->ReleasePages(), kGhwOk);
    EXPECT_EQ(f->pageCount, 0);
    EXPECT_EQ(GObject::LiveCount(kGTexture), texturesBefore);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), materialsBefore);
}

TEST_F(GFontTest, ASecondFileReplacesTheFirstsPages) {
    GFont* f = Load(Fnt0Spec{800, 2});
    const uint32_t textures = GObject::LiveCount(kGTexture);
    const std::vector<uint8_t> file = fnt0_Make(Fnt0Spec{1600, 1, 1, false, 0xFF00FF00});
    ASSERT_EQ(f->InitFromMemory(file.data(), uint32_t(file.size())), kGhwOk);
    EXPECT_EQ(f->pageCount, 1);
    EXPECT_EQ(f->scale, 0.5f);
    EXPECT_EQ(GObject::LiveCount(kGTexture), textures - 1);
    std::vector<uint32_t> texels(256 * 256);
    ASSERT_EQ(GTexture::ReadPixels(f->pageTextures[0], texels.data(), 0), kGhwOk);
    EXPECT_EQ(texels[32 * 256 + 16], 0xFF00FF00u);
}

TEST_F(GFontTest, BadFilesAreRefusedWholeAndLeaveTheFontAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Fnt0Spec spec;
        int32_t cut;  // bytes taken off the end
        uint32_t code;  // a glyph to spoil, 0 none
        size_t field;   // of its record: 0 page, 4 to 16 the coordinates
        float value;
        uint32_t page;
    };
    const Case cases[] = {
        {"a page count below 0", Fnt0Spec{800, -1}, 0, 0, 0, 0, 0},
        {"a page count over 16", Fnt0Spec{800, 17}, 0, 0, 0, 0, 0},
        {"a page one byte short", Fnt0Spec{800, 2}, 1, 0, 0, 0, 0},
        {"a page wholly missing", Fnt0Spec{800, 2}, int32_t(kFnt0PageBytes), 0, 0, 0, 0},
        {"glyph records cut short", Fnt0Spec{800, 0}, 20, 0, 0, 0, 0},
        {"a header alone", Fnt0Spec{800, 0}, int32_t(kFnt0PagesOffset - 32), 0, 0, 0, 0},
        {"no bytes at all", Fnt0Spec{800, 0}, int32_t(kFnt0PagesOffset), 0, 0, 0, 0},
        {"a glyph on a page past the count", Fnt0Spec{800, 2}, 0, 'x', 0, 0, 2},
        {"a glyph on a page far past the arrays", Fnt0Spec{800, 1}, 0, 255, 0, 0, 0x80000000u},
        {"a glyph on page 1 of a file of no pages", Fnt0Spec{800, 0}, 0, 'A', 0, 0, 1},
        {"a NaN left edge", Fnt0Spec{}, 0, 'A', 4, nan, 0},
        {"an infinite top", Fnt0Spec{}, 0, 32, 8, inf, 0},
        {"a negative infinite right edge", Fnt0Spec{}, 0, 200, 12, -inf, 0},
        {"a NaN bottom", Fnt0Spec{}, 0, 127, 16, nan, 0},
        {"a reference width of 0", Fnt0Spec{0, 1}, 0, 0, 0, 0, 0},
    };
    GFont* f = Load(Fnt0Spec{1600, 1, 4});
    GTexture* page = f->pageTextures[0];
    const uint32_t textures = GObject::LiveCount(kGTexture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = fnt0_Make(c.spec);
        if (c.code != 0) {
            if (c.field == 0)
                fnt0_Put(file, fnt0_GlyphOffset(c.code), &c.page);
            else
                fnt0_Put(file, fnt0_GlyphOffset(c.code) + c.field, &c.value);
        }
        file.resize(file.size() - size_t(c.cut));
        EXPECT_EQ(f->InitFromMemory(file.data(), uint32_t(file.size())), kGhwFailed);
        EXPECT_EQ(f->pageCount, 1);
        EXPECT_EQ(f->pageTextures[0], page);
        EXPECT_EQ(f->spacing, 4);
        EXPECT_EQ(f->scale, 0.5f);
        EXPECT_EQ(GObject::LiveCount(kGTexture), textures);
    }
    std::vector<uint8_t> wrongMagic = fnt0_Make();
    wrongMagic[3] = '1';
    EXPECT_EQ(f->InitFromMemory(wrongMagic.data(), uint32_t(wrongMagic.size())), kGhwFailed);
    EXPECT_EQ(f->InitFromMemory(nullptr, 1000000), kGhwFailed);
    // The edges of what is taken: 16 pages, and no page at all.
    for (int32_t pages : {16, 0}) {
        const std::vector<uint8_t> file = fnt0_Make(Fnt0Spec{800, pages});
        EXPECT_EQ(f->InitFromMemory(file.data(), uint32_t(file.size())), kGhwOk) << pages;
        EXPECT_EQ(f->pageCount, pages);
    }
}

TEST_F(GFontTest, CharacterSizesRoundTheWidthAndTruncateTheHeightAtTheFontsScale) {
    struct Case {
        uint32_t referenceWidth;
        int32_t spacing;
        uint32_t code;
        GFontSize size;
    };
    const Case cases[] = {
        {800, 1, 'O', {15, 16}},   {800, 1, 'A', {1, 16}},    {800, 3, 'A', {3, 16}},
        {800, 1, ' ', {0, 16}},    {800, 0, ' ', {-1, 16}},   {800, 1, 0xFF, {15, 16}},
        {1600, 1, 'O', {8, 8}},    // 7.5 rounds up
        {1600, 1, 'C', {2, 8}},    // 1.5
        {1600, 1, 'B', {1, 8}},    // 1.0
        {1600, 1, 'E', {3, 8}},    // 2.5
        {3200, 1, 'N', {4, 4}},    // 3.5
        {3200, 1, 'M', {3, 4}},    // 3.25
        {600, 1, 'C', {4, 21}},    // 4.0; 21.33 truncated
        {1600, 0, 'A', {0, 8}},    // 0.0
        {1600, 0, ' ', {0, 8}},    // -0.5 rounds to 0
        {1600, -1, ' ', {-1, 8}},  // -1.0
        {800, std::numeric_limits<int32_t>::min(), 'A', {std::numeric_limits<int32_t>::min(), 16}},
        {800, std::numeric_limits<int32_t>::max(), 'O', {std::numeric_limits<int32_t>::max(), 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.referenceWidth << " spacing " << c.spacing << " code " << c.code);
        GFont* f = Load(Fnt0Spec{c.referenceWidth, 0, c.spacing});
        GFontSize s{};
        EXPECT_EQ(f->GetCharSize(c.code, &s), kGhwOk);
        EXPECT_EQ(s.width, c.size.width);
        EXPECT_EQ(s.height, c.size.height);
    }
}

TEST_F(GFontTest, ControlCodesCodesPastTheTableAndNoSizeAreRefused) {
    GFont* f = Load(Fnt0Spec{800, 0, 2});
    for (uint32_t code : {0u, 10u, 13u, 31u, 256u, 0xFFFFFFFFu}) {
        GFontSize s{5, 5};
        EXPECT_EQ(f->GetCharSize(code, &s), kGhwFailed) << code;
        EXPECT_EQ(s.width, 0);
        EXPECT_EQ(s.height, 0);
    }
    EXPECT_EQ(f->GetCharSize('A', nullptr), kGhwFailed);
    GFontSize s{};
    ASSERT_EQ(f->GetCharSize('\t', &s), kGhwOk);
    EXPECT_EQ(s.width, 1);  // a space: 0 wide, spacing 2
    f->SetTabWidth(24);
    ASSERT_EQ(f->GetCharSize('\t', &s), kGhwOk);
    EXPECT_EQ(s.width, 24);
    EXPECT_EQ(s.height, 16);
    f->SetTabWidth(-5);
    EXPECT_EQ(f->tabWidth, 0);
}

TEST_F(GFontTest, TextSizesAreTheWidestLineAndTheHeightOfAllLines) {
    struct Case {
        const char* text;
        int32_t tabWidth;
        GFontSize size;
    };
    // Spacing 2: every glyph advances one more than its box; a space is 1.
    const Case cases[] = {
        {"", 0, {0, 16}},
        {"A", 0, {2, 16}},
        {"A\tB", 0, {6, 16}},  // as "A B"
        {"A B", 0, {6, 16}},
        {"A\tB", 8, {11, 16}},  // A to 2, the tab to 8, B to 11
        {"A\t", 8, {2, 16}},    // a tab alone widens nothing
        {"\tA", 8, {10, 16}},
        {"O\t\tA", 8, {34, 16}},  // O to 16, on a stop: the tabs go on to 24 and 32
        {"A\x80" "B", 0, {5, 16}},
        {"A\x7F\x81\r\x01" "B", 0, {5, 16}},
        {"AB\nO", 0, {16, 32}},
        {"O\nAB\n", 0, {16, 48}},
        {"\n\n", 0, {0, 48}},
        {"\xFF\xFE", 0, {31, 16}},  // codes above 127 are glyphs, not negative
    };
    GFont* f = Load(Fnt0Spec{800, 0, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f->SetTabWidth(c.tabWidth);
        const GFontSize s = TextSize(f, c.text);
        EXPECT_EQ(s.width, c.size.width);
        EXPECT_EQ(s.height, c.size.height);
    }
    GFontSize s{};
    EXPECT_EQ(f->GetTextSize(nullptr, &s), kGhwFailed);
    EXPECT_EQ(f->GetTextSize("A", nullptr), kGhwFailed);
    // At the scale of a 1600-wide file: trunc(31 x 0.5), trunc(2 x 16 x 0.5).
    GFont* half = Load(Fnt0Spec{1600, 0, 2});
    s = TextSize(half, "\xFF\xFE\nA");
    EXPECT_EQ(s.width, 15);
    EXPECT_EQ(s.height, 16);
}

TEST_F(GFontTest, GlyphSizesTooLargeForAnIntegerSaturate) {
    GFont* f = Load(Fnt0Spec{800, 0});
    const float huge = 1e30f;
    f->glyphs['A' - 32].uRight = huge;
    f->glyphs['B' - 32].uLeft = huge;
    f->glyphs[0].vBottom = huge;  // the space sets the line height
    GFontSize s{};
    ASSERT_EQ(f->GetCharSize('A', &s), kGhwOk);
    EXPECT_EQ(s.width, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.height, std::numeric_limits<int32_t>::max());
    ASSERT_EQ(f->GetCharSize('B', &s), kGhwOk);
    EXPECT_EQ(s.width, std::numeric_limits<int32_t>::min());
    s = TextSize(f, "AA\nA");
    EXPECT_EQ(s.width, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.height, std::numeric_limits<int32_t>::max());
    // Widths of no number at all: an infinitely narrow glyph, then an infinitely wide one.
    f->glyphs['A' - 32].uRight = std::numeric_limits<float>::max();
    f->glyphs['B' - 32].uRight = -std::numeric_limits<float>::max();
    s = TextSize(f, "BA");
    EXPECT_EQ(s.width, 0);
    ASSERT_EQ(f->GetCharSize('B', &s), kGhwOk);
    EXPECT_EQ(s.width, std::numeric_limits<int32_t>::min());
}

TEST_F(GFontTest, EachGlyphIsTwoTrianglesOverItsCellInTheTextsColourAndDepth) {
    GFont* f = Load();
    capture.draws.clear();
    ASSERT_EQ(f->DrawText(10, 20, 0x80402010, "AB", 1, 1, 0, 0.25f), kGhwOk);
    ASSERT_EQ(capture.draws.size(), 1u);
    const std::vector<TLVertex>& v = capture.draws[0].v;
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(capture.draws[0].texture, TextureId(f, 0));
    // A: one wide at 10; B two wide at 11. Corners in the order
    // (left, bottom), (left, top), (right, bottom), (right, top), (right, bottom), (left, top).
    const float a[4] = {16 / 256.0f, 32 / 256.0f, 17 / 256.0f, 48 / 256.0f};
    const float b[4] = {32 / 256.0f, 32 / 256.0f, 34 / 256.0f, 48 / 256.0f};
    struct Corner {
        float x, y, u, v;
    };
    const Corner want[12] = {
        {9.5f, 35.5f, a[0], a[3]},  {9.5f, 19.5f, a[0], a[1]},  {10.5f, 35.5f, a[2], a[3]},
        {10.5f, 19.5f, a[2], a[1]}, {10.5f, 35.5f, a[2], a[3]}, {9.5f, 19.5f, a[0], a[1]},
        {10.5f, 35.5f, b[0], b[3]}, {10.5f, 19.5f, b[0], b[1]}, {12.5f, 35.5f, b[2], b[3]},
        {12.5f, 19.5f, b[2], b[1]}, {12.5f, 35.5f, b[2], b[3]}, {10.5f, 19.5f, b[0], b[1]},
    };
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, want[i].x);
        EXPECT_EQ(v[i].y, want[i].y);
        EXPECT_EQ(v[i].tu0, want[i].u);
        EXPECT_EQ(v[i].tv0, want[i].v);
        EXPECT_EQ(v[i].z, 0.25f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].diffuse, 0x80402010u);
    }
    // Neither depth test nor depth writes, unless the text asks for the test.
    EXPECT_EQ(capture.draws[0].zFunc, uint32_t(gfx8::CMP_ALWAYS));
    EXPECT_EQ(capture.draws[0].zWrite, 0u);
    capture.draws.clear();
    ASSERT_EQ(f->DrawTextScaled(10, 20, 0xFFFFFFFF, "A", 1, 1, GFONT_DEPTHTEST), kGhwOk);
    ASSERT_EQ(capture.draws.size(), 1u);
    EXPECT_NE(capture.draws[0].zFunc, uint32_t(gfx8::CMP_ALWAYS));
    EXPECT_EQ(capture.draws[0].zWrite, 0u);
    EXPECT_EQ(capture.draws[0].v[0].z, 0.5f);
}

TEST_F(GFontTest, GlyphsGoToTheDeviceThirtyTwoADraw) {
    GFont* f = Load();
    const std::string text(70, 'O');
    capture.draws.clear();
    ASSERT_EQ(f->DrawText(0, 0, 0xFFFFFFFF, text.c_str(), 1, 1, 0, 0.5f), kGhwOk);
    ASSERT_EQ(capture.draws.size(), 3u);
    EXPECT_EQ(capture.draws[0].v.size(), 192u);
    EXPECT_EQ(capture.draws[1].v.size(), 192u);
    EXPECT_EQ(capture.draws[2].v.size(), 36u);
    const std::vector<Quad> quads = quadsOf(capture.draws);
    ASSERT_EQ(quads.size(), 70u);
    for (size_t i = 0; i < quads.size(); ++i) EXPECT_EQ(quads[i].left, 15.0f * float(i)) << i;
    // Exactly 32 glyphs make one full draw.
    capture.draws.clear();
    ASSERT_EQ(f->DrawText(0, 0, 0xFFFFFFFF, std::string(32, 'O').c_str(), 1, 1, 0, 0.5f), kGhwOk);
    ASSERT_EQ(capture.draws.size(), 1u);
    EXPECT_EQ(capture.draws[0].v.size(), 192u);
}

TEST_F(GFontTest, ATextOnTwoPagesDrawsPageZeroFirstThenPageOneEachInItsOwnBatches) {
    GFont* f = Load(Fnt0Spec{800, 2, 1, true});
    // 40 glyphs of page 0 (A) and 40 of page 1 (a), interleaved.
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Aa";
    capture.draws.clear();
    ASSERT_EQ(f->DrawText(0, 0, 0xFFFFFFFF, text.c_str(), 1, 1, 0, 0.5f), kGhwOk);
    ASSERT_EQ(capture.draws.size(), 4u);
    const uint32_t sizes[4] = {192, 48, 192, 48};
    const uint32_t pages[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(capture.draws[i].v.size(), sizes[i]) << i;
        EXPECT_EQ(capture.draws[i].texture, TextureId(f, int32_t(pages[i]))) << i;
    }
    // The pen moves over the other page's glyphs too: A is 1 wide, a ('a' % 16 = 1) too.
    const std::vector<Quad> quads = quadsOf(capture.draws);
    ASSERT_EQ(quads.size(), 80u);
    EXPECT_EQ(quads[0].left, 0.0f);
    EXPECT_EQ(quads[1].left, 2.0f);
    EXPECT_EQ(quads[40].left, 1.0f);
    EXPECT_EQ(quads[41].left, 3.0f);
    EXPECT_EQ(capture.draws[2].v[1].tv0, ('a' - 32) / 16 * 16 / 256.0f);
}

TEST_F(GFontTest, PensAlignmentTabsAndSkippedCodesPlaceEachGlyph) {
    struct Case {
        const char* what;
        const char* text;
        uint32_t flags;
        int32_t tabWidth;
        float scale;
        std::vector<Quad> quads;
    };
    // Drawn at (100, 20), spacing 1: each glyph advances by its box.
    const Case cases[] = {
        {"left", "OA", 0, 0, 1, {{100, 20, 15, 16}, {115, 20, 1, 16}}},
        {"lines", "A\nB", 0, 0, 1, {{100, 20, 1, 16}, {100, 36, 2, 16}}},
        {"a carriage return is dropped", "A\r\nB", 0, 0, 1, {{100, 20, 1, 16}, {100, 36, 2, 16}}},
        {"centred, line by line", "O\nAB", GFONT_CENTRE, 0, 1, {{92.5f, 20, 15, 16}, {98.5f, 36, 1, 16},
                                                               {100, 36, 2, 16}}},
        {"right-aligned", "O\nAB", GFONT_RIGHT, 0, 1, {{85, 20, 15, 16}, {97, 36, 1, 16}, {98, 36, 2, 16}}},
        {"code 128 is nothing", "A\x80" "B", 0, 0, 1, {{100, 20, 1, 16}, {101, 20, 2, 16}}},
        {"control codes and 127 to 129", "A\x01\x7F\x81" "B", 0, 0, 1, {{100, 20, 1, 16}, {101, 20, 2, 16}}},
        {"a tab without a width is a space", "A\tB", 0, 0, 1, {{100, 20, 1, 16}, {101, 20, 0, 16},
                                                               {101, 20, 2, 16}}},
        {"a tab to the next stop", "A\tB", 0, 8, 1, {{100, 20, 1, 16}, {108, 20, 2, 16}}},
        {"a tab on a stop goes on to the next", "\tA\tB", 0, 8, 1, {{108, 20, 1, 16}, {116, 20, 2, 16}}},
        {"twice the size", "OA", 0, 0, 2, {{100, 20, 30, 32}, {130, 20, 2, 32}}},
        {"half the size rounds the pen", "CA", 0, 0, 0.5f, {{100, 20, 1.5f, 8}, {102, 20, 0.5f, 8}}},
        {"centred at half the size", "OO", GFONT_CENTRE, 0, 0.5f, {{92.5f, 20, 7.5f, 8}, {100, 20, 7.5f, 8}}},
        {"high codes are glyphs", "\xFF", 0, 0, 1, {{100, 20, 15, 16}}},
    };
    GFont* f = Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->SetTabWidth(c.tabWidth);
        const std::vector<Quad> quads = Draw(f, c.text, c.flags, 100, 20, c.scale);
        EXPECT_EQ(quads, c.quads) << describe(quads);
    }
}

TEST_F(GFontTest, AFileAtTwiceTheReferenceWidthDrawsAtHalfSizeAndCentresOnItsMeasure) {
    GFont* f = Load(Fnt0Spec{1600});
    EXPECT_EQ(Draw(f, "OA"), (std::vector<Quad>{{100, 20, 7.5f, 8}, {108, 20, 0.5f, 8}}));
    // Measured 8 wide (trunc((15 + 1) x 0.5)): centred, the line starts 4 left of x.
    EXPECT_EQ(TextSize(f, "OA").width, 8);
    EXPECT_EQ(Draw(f, "OA", GFONT_CENTRE), (std::vector<Quad>{{96, 20, 7.5f, 8}, {104, 20, 0.5f, 8}}));
}

TEST_F(GFontTest, ALineOfMoreThan255CharactersDrawsWhole) {
    GFont* f = Load();
    std::string text(300, 'A');
    text += "\nB";
    const std::vector<Quad> quads = Draw(f, text.c_str(), GFONT_RIGHT, 400, 0);
    ASSERT_EQ(quads.size(), 301u);
    EXPECT_EQ(quads[0].left, 100.0f);
    EXPECT_EQ(quads[299].left, 399.0f);
    EXPECT_EQ(quads[300], (Quad{398, 16, 2, 16}));
    EXPECT_EQ(TextSize(f, text.c_str()).width, 300);
}

TEST_F(GFontTest, PagesWhoseObjectsAreGoneAreNeitherDrawnNorReleased) {
    GFont* f = Load(Fnt0Spec{800, 2, 1, true});
    ASSERT_EQ(Ghw::DestroyAllObjects(), kGhwOk);
    // New objects at the pages' addresses, as the allocator may hand them out.
    const std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFF);
    GTexture* t = GTexture::CreateFromPixels("newcomer", pixels.data(), 16, 16, 0, 0);
    GMaterial* m = GMaterial::Create(t, 0x651);
    f->pageTextures[0] = t;
    f->pageMaterials[0] = m;
    capture.draws.clear();
    EXPECT_EQ(f->DrawText(0, 0, 0xFFFFFFFF, "Aa", 1, 1, 0, 0.5f), kGhwOk);
    EXPECT_TRUE(capture.draws.empty());
    EXPECT_EQ(f->ReleasePages(), kGhwOk);
    EXPECT_TRUE(GTexture::IsLive(t));
    EXPECT_TRUE(GMaterial::IsLive(m));
    EXPECT_EQ(f->pageTextures[0], nullptr);
    GMaterial::Release(m);
    GTexture::Release(t);
}

TEST_F(GFontTest, DrawingNeedsADeviceAndAText) {
    GFont* f = Load();
    EXPECT_EQ(f->DrawText(0, 0, 0xFFFFFFFF, nullptr, 1, 1, 0, 0.5f), kGhwFailed);
    EXPECT_EQ(f->DrawText(0, 0, 0xFFFFFFFF, "", 1, 1, 0, 0.5f), kGhwOk);
    Ghw::EndScene();
    Ghw::Shutdown();
    EXPECT_EQ(f->DrawText(0, 0, 0xFFFFFFFF, "A", 1, 1, 0, 0.5f), kGhwFailed);
    EXPECT_EQ(f->DrawTextScaled(0, 0, 0xFFFFFFFF, "A", 1, 1, 0), kGhwFailed);
}

TEST_F(GFontTest, FontsAreMadeEmptyAndReleasingNoneIsIgnored) {
    const uint32_t live = GObject::LiveCount(kGFont);
    GFont* f = GFont::Create();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GObject::LiveCount(kGFont), live + 1);
    EXPECT_EQ(f->faceName[0], '\0');
    EXPECT_EQ(f->pageCount, 0);
    EXPECT_EQ(f->tabWidth, 0);
    EXPECT_EQ(f->flags, 0u);
    EXPECT_EQ(f->ReleasePages(), kGhwOk);
    EXPECT_EQ(GFont::Release(f), kGhwOk);
    EXPECT_EQ(GFont::Release(nullptr), kGhwOk);
    EXPECT_EQ(GObject::LiveCount(kGFont), live);
}

// A font rendered from a system font, released with the fixture's fonts.
GFont* Render(std::vector<GFont*>& fonts, const char* face, int32_t pointSize, uint32_t flags) {
    GFont* f = GFont::Create();
    fonts.push_back(f);
    EXPECT_EQ(f->InitFromGdi(face, pointSize, flags), kGhwOk) << face << " " << pointSize;
    return f;
}

// What a font file of f at a reference width holds; its pages are the
// pixels f kept.
Fnt0Font fileOf(const GFont& f, uint32_t referenceWidth) {
    Fnt0Font file{referenceWidth, f.pageCount, f.spacing, {}, {}};
    std::memcpy(file.glyphs, f.glyphs, sizeof file.glyphs);
    for (int32_t i = 0; i < kGFontMaxPages; ++i) file.pages[i] = f.pagePixels[i];
    return file;
}

// A cell's edges in pixels of the 1024-side picture it was drawn on.
struct Cell {
    uint32_t page;
    int32_t left, top, width, height;
};
Cell cellOf(const FontGlyph& g) {
    const auto px = [](float v) { return static_cast<int32_t>(std::lround(v * 1024)); };
    return Cell{g.page, px(g.uLeft), px(g.vTop), px(g.uRight) - px(g.uLeft), px(g.vBottom) - px(g.vTop)};
}

bool isEmpty(const FontGlyph& g) {
    return g.page == 0 && g.uLeft == 0 && g.vTop == 0 && g.uRight == 0 && g.vBottom == 0;
}

TEST_F(GFontTest, RenderedCharactersGetCellsFromTheirExtentsRowByRowAndANewPageWhenTheNextRowWouldPassTheEdge) {
    // What each flag adds to the cell and to the advance, beyond the
    // extent's cell ((cx + 7) and (cy - 1) rounded down to fours) and its
    // advance (12 and 8 more); italic's share comes from the size of 80.
    struct Case {
        uint32_t flags;
        int32_t cellW, cellH, advanceX, advanceY;
        int32_t spacing;
    };
    const Case cases[] = {
        {GFONT_BOLD, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {GFONT_ITALIC, 8, 0, 20, 0, -2},
        {GFONT_OUTLINE, 4, 4, 8, 8, 0},
        {GFONT_SHADOW, 12, 8, 16, 8, -3},
        {GFONT_ITALIC | GFONT_OUTLINE | GFONT_SHADOW, 24, 12, 44, 16, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        GFont* f = Render(fonts, "DejaVu Sans", 40, c.flags);
        EXPECT_EQ(f->size, 80);
        EXPECT_EQ(f->flags, c.flags);
        EXPECT_EQ(f->spacing, c.spacing);
        EXPECT_EQ(f->scale, 1.0f);
        EXPECT_STREQ(f->faceName, "DejaVu Sans");
        GdiFont gdi{};
        ASSERT_EQ(gditext_CreateFont(&gdi, -107, (c.flags & GFONT_BOLD) != 0 ? 700 : 400,
                                     (c.flags & GFONT_ITALIC) != 0, "DejaVu Sans"),
                  0);
        Cell prev{};
        bool first = true;
        int32_t pageBreaks = 0;
        for (uint32_t code = 32; code < 255; ++code) {
            if (code >= 127 && code <= 129) continue;
            SCOPED_TRACE(code);
            const Cell cell = cellOf(f->glyphs[code - 32]);
            // The characters of the codes 128 to 159 are the code page's: 133 is an ellipsis.
            const uint32_t ch = code == 133 ? 0x2026 : code;
            if (code < 128 || code >= 160 || code == 133) {
                int32_t cx = 0, cy = 0;
                ASSERT_EQ(gditext_TextExtent(&gdi, ch, &cx, &cy), 0);
                EXPECT_EQ(cell.width, ((cx + 7) & ~3) + c.cellW);
                EXPECT_EQ(cell.height, ((cy - 1) & ~3) + c.cellH);
            }
            const int32_t advanceX = cell.width - c.cellW + 12 + c.advanceX;
            const int32_t advanceY = cell.height - c.cellH + 8 + c.advanceY;
            ASSERT_LE(cell.left + advanceX, 1024);
            ASSERT_LE(cell.top + advanceY, 1024);
            if (first) {
                EXPECT_EQ(cell.page, 0u);
                EXPECT_EQ(cell.left, 0);
                EXPECT_EQ(cell.top, 0);
            } else if (cell.page == prev.page && cell.top == prev.top) {
                EXPECT_EQ(cell.left, prev.left + prev.width - c.cellW + 12 + c.advanceX);
            } else {
                // It did not fit beside the one before.
                const int32_t prevEnd = prev.left + prev.width - c.cellW + 12 + c.advanceX;
                EXPECT_GT(prevEnd + advanceX, 1024);
                EXPECT_EQ(cell.left, 0);
                if (cell.page == prev.page) {
                    EXPECT_EQ(cell.top, prev.top + advanceY);
                } else {
                    // A new page only when the next row would pass the edge.
                    EXPECT_EQ(cell.page, prev.page + 1);
                    EXPECT_EQ(cell.top, 0);
                    EXPECT_GT(prev.top + 2 * advanceY, 1024);
                    ++pageBreaks;
                }
            }
            prev = cell;
            first = false;
        }
        gditext_DeleteFont(&gdi);
        EXPECT_GE(pageBreaks, 1);
        EXPECT_EQ(f->pageCount, int32_t(prev.page) + 1);
        for (int32_t p = 0; p < f->pageCount; ++p) {
            ASSERT_NE(f->pageTextures[p], nullptr);
            EXPECT_EQ(f->pageTextures[p]->flags, 0x140001u);
            EXPECT_EQ(f->pageMaterials[p]->flags & GMAT_KEY_MASK, 0x651u);
            EXPECT_EQ(f->pagePixels[p], nullptr);
        }
        for (uint32_t code : {127u, 128u, 129u, 255u}) EXPECT_TRUE(isEmpty(f->glyphs[code - 32])) << code;
    }
}

TEST_F(GFontTest, KeptPagesAreThePixelsThePageTexturesWereMadeFrom) {
    GFont* plain = Render(fonts, "DejaVu Sans", 12, GFONT_BOLD | GFONT_KEEPPIXELS);
    GFont* haloed = Render(fonts, "DejaVu Sans", 12, GFONT_SHADOW | GFONT_KEEPPIXELS);
    for (GFont* f : {plain, haloed}) {
        ASSERT_EQ(f->pageCount, 1);
        ASSERT_NE(f->pagePixels[0], nullptr);
        EXPECT_EQ(f->pagePixels[1], nullptr);
        GTexture* copy = GTexture::CreateFromPixels("kept", f->pagePixels[0], 256, 256, 0, 0x140001);
        std::vector<uint32_t> made(256 * 256), kept(256 * 256);
        ASSERT_EQ(GTexture::ReadPixels(f->pageTextures[0], made.data(), 0), kGhwOk);
        ASSERT_EQ(GTexture::ReadPixels(copy, kept.data(), 0), kGhwOk);
        EXPECT_EQ(made, kept);
        GTexture::Release(copy);
    }
    // A plain page is white throughout, its ink in the alpha; a shadow's
    // halo is black at half strength around grey ink.
    uint32_t opaque = 0, halo = 0;
    for (uint32_t i = 0; i < 256 * 256; ++i) {
        EXPECT_EQ(plain->pagePixels[0][i] & 0xFFFFFF, 0xFFFFFFu) << i;
        opaque += plain->pagePixels[0][i] >> 24 == 0xFF;
        halo += haloed->pagePixels[0][i] == 0x7F000000u;
    }
    EXPECT_GT(opaque, 0u);
    EXPECT_GT(halo, 0u);
    // A second rendering replaces the pages and what was kept.
    const uint32_t textures = GObject::LiveCount(kGTexture);
    ASSERT_EQ(plain->InitFromGdi("DejaVu Sans", 12, GFONT_BOLD), kGhwOk);
    EXPECT_EQ(plain->pagePixels[0], nullptr);
    EXPECT_EQ(GObject::LiveCount(kGTexture), textures);
}

TEST_F(GFontTest, RenderingStopsAtSixteenPagesAndCharactersWithNoRoomGetEmptyCells) {
    // At 300 points a page holds one row of a few glyphs: the space, '!'
    // and '"' fill page 0, '#' starts page 1.
    GFont* f = Render(fonts, "DejaVu Sans", 300, 0);
    EXPECT_EQ(f->pageCount, 16);
    EXPECT_EQ(f->glyphs['"' - 32].page, 0u);
    EXPECT_EQ(f->glyphs['#' - 32].page, 1u);
    EXPECT_EQ(f->glyphs['#' - 32].vTop, 0.0f);
    EXPECT_TRUE(isEmpty(f->glyphs['z' - 32]));
    EXPECT_TRUE(isEmpty(f->glyphs[254 - 32]));
    // At 384 points not even a line fits a page: every cell is empty, on the one page.
    GFont* huge = Render(fonts, nullptr, 384, 0);
    EXPECT_EQ(huge->pageCount, 1);
    for (uint32_t code = 32; code < 256; ++code) EXPECT_TRUE(isEmpty(huge->glyphs[code - 32])) << code;
    GFontSize s{-1, -1};
    EXPECT_EQ(huge->GetCharSize('A', &s), kGhwOk);
    EXPECT_EQ(s.width, -1);
    EXPECT_EQ(s.height, 0);
    capture.draws.clear();
    EXPECT_EQ(huge->DrawText(0, 0, 0xFFFFFFFF, "A\xFF", 1, 1, 0, 0.5f), kGhwOk);
    ASSERT_EQ(capture.draws.size(), 1u);
    EXPECT_EQ(quadsOf(capture.draws), (std::vector<Quad>{{0, 0, 0, 0}, {-1, 0, 0, 0}}));
}

TEST_F(GFontTest, AFontThatCannotBeMadeFailsWithThePagesReleased) {
    struct Case {
        const char* face;
        int32_t pointSize;
    };
    // 385 points ask for an em of 1027 pixels, more than can be rendered.
    const Case cases[] = {{"DejaVu Sans", 0}, {"DejaVu Sans", -12}, {"DejaVu Sans", 385},
                          {nullptr, std::numeric_limits<int32_t>::max()}, {"", std::numeric_limits<int32_t>::min()}};
    GFont* f = Load(Fnt0Spec{800, 2});
    const uint32_t textures = GObject::LiveCount(kGTexture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointSize);
        EXPECT_EQ(f->InitFromGdi(c.face, c.pointSize, GFONT_ITALIC), gfx8::ERR_FAIL);
        EXPECT_EQ(f->pageCount, 0);
        EXPECT_EQ(f->pageTextures[0], nullptr);
        EXPECT_EQ(GObject::LiveCount(kGTexture), textures - 2);
    }
    // An unknown face, or none, takes the default one.
    GFont* unknown = Render(fonts, "No Such Face Here", 12, 0);
    GFont* none = Render(fonts, nullptr, 12, 0);
    EXPECT_EQ(unknown->pageCount, 1);
    EXPECT_EQ(none->faceName[0], '\0');
    EXPECT_EQ(std::memcmp(unknown->glyphs, none->glyphs, sizeof none->glyphs), 0);
    // A face name longer than the record holds is cut to fit.
    const std::string longName(200, 'x');
    GFont* cut = Render(fonts, longName.c_str(), 12, 0);
    EXPECT_EQ(std::string(cut->faceName), longName.substr(0, 79));
}

// The sample font the build renders with mkfnt0 as Arial12b.fnt is DejaVu
// Sans at 12 points, bold: rendered here and written, it is the same file,
// and read back it measures and draws every code as the rendered font does.
TEST_F(GFontTest, AFontRenderedHereAndItsSampleFileAreTheSameFileAndMeasureAndDrawAlike) {
    GFont* made = Render(fonts, "DejaVu Sans", 12, GFONT_BOLD | GFONT_KEEPPIXELS);
    std::vector<uint8_t> written;
    ASSERT_EQ(fnt0_Write(fileOf(*made, 800), &written), "");
    const std::string file = readWholeFile(std::string(KESTREL_SAMPLE_GAME_DIR) + "/Arial12b.fnt");
    ASSERT_EQ(file.size(), 4512 + size_t(made->pageCount) * 262144);
    EXPECT_TRUE(std::string(written.begin(), written.end()) == file);
    GFont* read = GFont::Create();
    fonts.push_back(read);
    ASSERT_EQ(read->InitFromMemory(file.data(), uint32_t(file.size())), kGhwOk);
    EXPECT_EQ(read->pageCount, made->pageCount);
    EXPECT_EQ(read->spacing, made->spacing);
    EXPECT_EQ(read->scale, 1.0f);
    std::string all;
    for (uint32_t code = 0; code <= 256; ++code) {
        GFontSize a{-9, -9}, b{-9, -9};
        EXPECT_EQ(made->GetCharSize(code, &a), read->GetCharSize(code, &b)) << code;
        EXPECT_EQ(a.width, b.width) << code;
        EXPECT_EQ(a.height, b.height) << code;
        if (code >= 1 && code <= 255) all += char(code);
    }
    EXPECT_EQ(TextSize(made, all.c_str()).width, TextSize(read, all.c_str()).width);
    for (uint32_t flags : {0u, uint32_t(GFONT_CENTRE)}) {
        const std::vector<Quad> drawn = Draw(made, all.c_str(), flags);
        EXPECT_EQ(Draw(read, all.c_str(), flags), drawn);
    }
    for (int32_t p = 0; p < made->pageCount; ++p) {
        std::vector<uint32_t> a(256 * 256), b(256 * 256);
        ASSERT_EQ(GTexture::ReadPixels(made->pageTextures[p], a.data(), 0), kGhwOk);
        ASSERT_EQ(GTexture::ReadPixels(read->pageTextures[p], b.data(), 0), kGhwOk);
        EXPECT_EQ(a, b) << p;
    }
}

TEST_F(GFontTest, TheFileWriterWritesOnlyAWholeFontAtAReferenceWidth) {
    GFont* kept = Render(fonts, "DejaVu Sans Mono", 10, GFONT_KEEPPIXELS);
    GFont* unkept = Render(fonts, "DejaVu Sans Mono", 10, 0);
    GFont* empty = GFont::Create();
    fonts.push_back(empty);
    std::vector<uint8_t> out(7, 0xAA);
    EXPECT_EQ(fnt0_Write(fileOf(*unkept, 800), &out), "no pixels for page 0");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(fnt0_Write(fileOf(*kept, 0), &out), "a reference width of 0");
    Fnt0Font tooMany = fileOf(*kept, 800);
    tooMany.pageCount = 17;
    EXPECT_EQ(fnt0_Write(tooMany, &out), "a page count of 17");
    tooMany.pageCount = -1;
    EXPECT_EQ(fnt0_Write(tooMany, &out), "a page count of -1");
    EXPECT_TRUE(out.empty());
    // A wider reference screen draws the font smaller; a font of no pages is
    // its glyph table alone.
    ASSERT_EQ(fnt0_Write(fileOf(*kept, 1600), &out), "");
    GFont* read = GFont::Create();
    fonts.push_back(read);
    ASSERT_EQ(read->InitFromMemory(out.data(), uint32_t(out.size())), kGhwOk);
    EXPECT_EQ(read->scale, 0.5f);
    ASSERT_EQ(fnt0_Write(fileOf(*empty, 800), &out), "");
    EXPECT_EQ(out.size(), 4512u);
    EXPECT_EQ(read->InitFromMemory(out.data(), uint32_t(out.size())), kGhwOk);
    EXPECT_EQ(read->pageCount, 0);
}

}  // namespace
