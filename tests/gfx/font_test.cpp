// The game's text fonts on the null executor, with font files made in
// code: the colours, modes and depth the six draws hand the device, the
// virtual screen, loading and freeing a record (scales, missing and foreign
// files), the measures, the word wrap and the wrapped box.
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/glib2/gfont.h"
#include "ghw_fixture.h"
#include "hud/hud.h"
#include "runtime/mem.h"
#include "testkit/fnt0_file.h"
#include "testkit/heaps.h"
#include "testkit/text_capture.h"

using ghwtest::GhwTest;

namespace {

using DrawFn = int32_t (*)(const FontRecord*, int32_t, int32_t, const char*, uint32_t, uint8_t);

// A drawn line as the wrapped box is checked: where it starts and how many
// glyphs it has.
struct Placed {
    // Pixel position of the line's left edge and top, taken over unrounded, so a centred line may
    // start on a half pixel.
    float left, top;
    // Counts the glyph widths the capture found in the line, so a glyph dropped or drawn twice
    // shows even when the position is right.
    size_t glyphs;
    // Compares the floats exactly. The expected places are whole pixels that a float holds without
    // rounding, so no tolerance is needed.
    bool operator==(const Placed&) const = default;
};

// gtest prints a failed comparison through this. It has to stand in the same namespace as Placed,
// or argument lookup would not find it and the values would come out as raw bytes.
std::ostream& operator<<(std::ostream& os, const Placed& p) {
    return os << "{" << p.left << ", " << p.top << ", " << p.glyphs << "}";
}

// Each test starts inside an open scene with an empty record and an 800 x 600 canvas. Hold or
// font_Load fills the record, the draws end up in capture, and the helpers turn them into lines to
// compare.
class FontTest : public GhwTest {
protected:
    // The order counts: the heaps stand before any font is loaded, and the capture is set behind
    // the recorder before Open makes the device, so that no draw goes past it. The canvas is set
    // last, and tests that scale override it.
    void SetUp() override {
        GhwTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>();
        ASSERT_TRUE(heaps->ok);
        rec.SetInner(&capture);
        Open();
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        canvas_Main = Canvas{800, 600};
    }
    // Undoes SetUp backwards: the font goes while the heaps and the device still exist, and the
    // base class closes down last.
    void TearDown() override {
        font_Free(&record);
        canvas_Main = Canvas{};
        heaps.reset();
        GhwTest::TearDown();
    }
    // The record holds a font file made in code, at a scale.
    void Hold(const Fnt0Spec& spec = {}, float scale = 1.0f) {
        // The assignment below overwrites the record, so a font still held from an earlier Hold
        // has to be given up first or it would leak.
        font_Free(&record);
        const std::vector<uint8_t> file = fnt0_Make(spec);
        record = FontRecord{GFont::Create(), scale, scale};
        // The file bytes are a local that dies when Hold returns, while the tests draw afterwards,
        // so the font must not depend on this buffer. A failed assertion leaves Hold only; the
        // calling test runs on.
        ASSERT_EQ(record.font->InitFromMemory(file.data(), uint32_t(file.size())), kGhwOk);
    }
    // Writes to the working directory, where font_Load is then given the same bare name. The
    // stream is a temporary, so it is flushed and closed by the end of the statement, before a
    // load can read the file.
    static void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Reduces the captured draws to one Placed a line, in drawing order. Colour and depth are left
    // out; the wrapped box test checks those on the captured draws themselves.
    std::vector<Placed> Placements() const {
        std::vector<Placed> out;
        for (const DrawnLine& l : capture_Lines(capture)) out.push_back({l.left, l.top, l.widths.size()});
        return out;
    }

    // A pointer rather than a plain member, so that the heaps can be made after the base SetUp and
    // dropped before the base TearDown.
    std::unique_ptr<GlobalHeaps> heaps;
    TextCapture capture;
    FontRecord record{};
};

// Halving works channel by channel: 0x80FF8040 has red FF, green 80 and blue 40, which become 7F,
// 40 and 20. The alpha draws keep the 0x80 and the plain ones put FF in its place.
TEST_F(FontTest, EachDrawHalvesTheColourAlignsAndTestsDepthOnlyWithFlag2) {
    Hold();
    // "AB": glyphs 1 and 2 pixels wide.
    const struct {
        const char* name;
        DrawFn draw;
        // "AB" is 3 pixels wide, so about x = 200 the centred line starts at 200 - 1.5 = 198.5 and
        // the right aligned one at 200 - 3 = 197.
        float left;
        uint32_t colour;
    } cases[] = {
        {"left", font_DrawLeft, 200, 0xFF7F4020},
        {"left alpha", font_DrawLeftAlpha, 200, 0x807F4020},
        {"centre", font_DrawCenter, 198.5f, 0xFF7F4020},
        {"centre alpha", font_DrawCenterAlpha, 198.5f, 0x807F4020},
        {"right", font_DrawRight, 197, 0xFF7F4020},
        {"right alpha", font_DrawRightAlpha, 197, 0x807F4020},
    };
    for (const auto& c : cases) {
        // 0 and 2 try the bit alone; 0xFD is every bit but that one and 0xFF is all of them, which
        // shows that the other bits do not touch the depth test.
        for (const uint8_t flags : {uint8_t{0}, uint8_t{2}, uint8_t{0xFD}, uint8_t{0xFF}}) {
            // Emptied on each pass, so that draws[0] below is the draw of this case and not an
            // earlier one.
            capture.draws.clear();
            EXPECT_EQ(c.draw(&record, 200, 40, "AB", 0x80FF8040, flags), kGhwOk) << c.name;
            ASSERT_EQ(capture.draws.size(), 1u) << c.name;
            const CapturedDraw& d = capture.draws[0];
            EXPECT_EQ(capture_Lines(capture)[0], (DrawnLine{c.left, 40, {1, 2}, c.colour})) << c.name;
            for (const TLVertex& v : d.v) EXPECT_EQ(v.z, 0.5f) << c.name;
            const bool tested = (flags & 2) != 0;
            EXPECT_EQ(d.zFunc != gfx8::CMP_ALWAYS, tested) << c.name << " flags " << int(flags);
        }
    }
}

TEST_F(FontTest, VirtualDrawsScaleThePointToTheMainCanvasWithAlphaForced) {
    Hold();
    // Unlike the fixture's canvas this one stretches the two axes differently, 1.25 across and
    // 1.33 down, so swapped axes would show.
    canvas_Main = Canvas{1280, 1024};
    const struct {
        DrawFn draw;
        // The point lands on x = 1279; the 3 pixels of "AB" then take off 1.5 when centred and 3
        // when right aligned, after the scaling and not before it.
        float left;
    } cases[] = {
        {font_DrawVirtualLeft, 1279}, {font_DrawVirtualCenter, 1277.5f}, {font_DrawVirtualRight, 1276}};
    for (const auto& c : cases) {
        capture.draws.clear();
        // (1280 x 1023 + 384) / 1024 and (1024 x 767 + 384) / 768.
        EXPECT_EQ(c.draw(&record, 1023, 767, "AB", 0x10204080, 0), kGhwOk);
        ASSERT_EQ(capture.draws.size(), 1u);
        EXPECT_EQ(capture_Lines(capture)[0], (DrawnLine{c.left, 1023, {1, 2}, 0xFF102040}));
    }
}

// Without the game's canvas there is nothing to scale to: the point is
// taken as pixels.
TEST_F(FontTest, WithoutTheGameAVirtualPointIsAlreadyAPixel) {
    Hold();
    canvas_Main = Canvas{1280, 1024};
    // With the canvas in use this same point came out at 1279, 1023 in the test above. After the
    // reset it stays 1023, 767, while the colour is still halved and its alpha still forced to FF.
    gfx_ResetGame();
    capture.draws.clear();
    EXPECT_EQ(font_DrawVirtualLeft(&record, 1023, 767, "AB", 0x10204080, 0), kGhwOk);
    ASSERT_EQ(capture.draws.size(), 1u);
    EXPECT_EQ(capture_Lines(capture)[0], (DrawnLine{1023, 767, {1, 2}, 0xFF102040}));
}

TEST_F(FontTest, LoadTakesTheScaleAsSixteenSixteenAndFreeGivesTheFontBack) {
    WriteFile("font.fnt", fnt0_Make());
    // Counts are compared with what was alive before the load, so objects that belong to the
    // fixture do not matter.
    const uint32_t fontsBefore = GObject::LiveCount(kGFont);
    const uint32_t texturesBefore = GObject::LiveCount(kGTexture);
    for (const auto& [scale, expected] :
         {std::pair{0x8000u, 0.5f}, std::pair{0x10000u, 1.0f}, std::pair{0x18000u, 1.5f}}) {
        // The scale is a whole number of 65536ths: 0x8000 / 65536 = 0.5 and 0x18000 / 65536 = 1.5.
        // The record is deliberately not freed between the passes.
        font_Load("font.fnt", &record, scale);
        ASSERT_NE(record.font, nullptr);
        EXPECT_EQ(record.scaleX, expected);
        EXPECT_EQ(record.scaleY, expected);
        EXPECT_EQ(record.font->pageCount, 1);
        // Loading over a held font frees it first.
        EXPECT_EQ(GObject::LiveCount(kGFont), fontsBefore + 1);
        EXPECT_EQ(GObject::LiveCount(kGTexture), texturesBefore + 1);
    }
    // The file copy went back to the heap.
    uint32_t blocks = 0, total = 0, gaps = 0;
    // Only the block count is checked; a file copy still allocated would add to it.
    mem_GetStats(&blocks, &total, &gaps);
    EXPECT_EQ(blocks, 1u);
    EXPECT_EQ(font_Free(&record), 0);
    EXPECT_EQ(record.font, nullptr);
    EXPECT_EQ(record.scaleX, 0.0f);
    EXPECT_EQ(GObject::LiveCount(kGFont), fontsBefore);
    EXPECT_EQ(GObject::LiveCount(kGTexture), texturesBefore);
    // An empty record is only zeroed.
    record.scaleX = 3;
    EXPECT_EQ(font_Free(&record), 0);
    EXPECT_EQ(record.scaleX, 0.0f);
}

TEST_F(FontTest, AMissingOrForeignFileLeavesARecordThatDrawsAndMeasuresNothing) {
    std::vector<uint8_t> foreign = fnt0_Make();
    // Only the four leading bytes change; the rest is still a well-formed font, so the refusal can
    // come from nothing but the signature.
    std::memcpy(foreign.data(), "FNT1", 4);
    WriteFile("foreign.fnt", foreign);
    std::vector<uint8_t> cut = fnt0_Make();
    // One byte short with the signature intact, which tests the length check by itself.
    cut.resize(cut.size() - 1);
    WriteFile("cut.fnt", cut);
    const uint32_t fontsBefore = GObject::LiveCount(kGFont);
    for (const char* name : {"missing.fnt", "foreign.fnt", "cut.fnt"}) {
        font_Load(name, &record, 0x10000);
        EXPECT_EQ(record.font, nullptr) << name;
        EXPECT_EQ(GObject::LiveCount(kGFont), fontsBefore) << name;
        capture.draws.clear();
        for (DrawFn draw : {font_DrawLeft, font_DrawLeftAlpha, font_DrawCenter, font_DrawCenterAlpha,
                            font_DrawRight, font_DrawRightAlpha})
            EXPECT_EQ(draw(&record, 10, 10, "text", 0xFFFFFFFF, 0), 0) << name;
        EXPECT_EQ(font_DrawVirtualLeft(&record, 10, 10, "text", 0xFFFFFFFF, 0), 0) << name;
        EXPECT_TRUE(capture.draws.empty()) << name;
        EXPECT_EQ(font_TextWidth("text", &record), 0);
        EXPECT_EQ(font_CharHeight('I', &record), 0);
        // Start at -1, so that the zeros below prove the call wrote both outputs rather than
        // leaving them alone.
        int32_t w = -1, h = -1;
        font_TextSize("text", &record, &w, &h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        char text[] = "a b c";
        EXPECT_EQ(font_WordWrap(&record, text, 1, 0), 0);
        EXPECT_EQ(font_DrawWrapped(text, &record, 0, 0, 100, 100, 0, 0xFFFFFFFF, 0), 0);
        // Six bytes take in the terminator. A blank turned into a NUL by the wrap, or left so by
        // the wrapped box, would show here.
        EXPECT_EQ(std::memcmp(text, "a b c", 6), 0);
        EXPECT_EQ(font_Free(&record), 0);
    }
    // A null record is as empty.
    EXPECT_EQ(font_DrawLeft(nullptr, 0, 0, "x", 0, 0), 0);
    EXPECT_EQ(font_TextWidth("x", nullptr), 0);
}

TEST_F(FontTest, MeasuresAreFontUnitsTimesTheScaleTruncated) {
    // The scale is chosen to give fractions: 6 x 0.75 = 4.5 must come out as 4, while the line
    // height, 16 x 0.75 = 12, is exact.
    Hold({}, 0.75f);
    // "ABC" is 1 + 2 + 3 = 6 units wide, a line 16 high.
    EXPECT_EQ(font_TextWidth("ABC", &record), 4);
    EXPECT_EQ(font_CharHeight('I', &record), 12);
    EXPECT_EQ(font_CharHeight(0xFF, &record), 12);
    int32_t w = 0, h = 0;
    // The width is that of the widest line, here the second, and the height counts both lines: 2 x
    // 16 x 0.75 = 24.
    font_TextSize("ABC\nOO", &record, &w, &h);
    EXPECT_EQ(w, 22);  // "OO": 15 + 15 units, 22.5 truncated
    EXPECT_EQ(h, 24);
    // 6 x 1e30 is far beyond an int32_t, and converting such a float is undefined in C++, so the
    // measure has to clamp before it converts.
    record.scaleX = record.scaleY = 1e30f;
    EXPECT_EQ(font_TextWidth("ABC", &record), INT32_MAX);
    EXPECT_EQ(font_TextWidth(nullptr, &record), 0);
}

TEST_F(FontTest, WordWrapBreaksAtTheLastBlankBeforeTheWidthAndIndentsContinuations) {
    Fnt0Spec spec;
    spec.width = 10;  // every glyph 10 units; the walk adds 11 a glyph
    Hold(spec);
    const struct {
        const char* text;
        // start is the width already used up on the first line. In "a bb cc" the walk puts "a bb"
        // at 4 x 11 = 44, inside 50; with start 10 it comes to 54, so the break falls back to the
        // blank after "a".
        int32_t width, start;
        int32_t lines;
        std::vector<std::string> pieces;  // the text split at the NULs written
    } cases[] = {
        {"narrow text", 200, 0, 1, {"narrow text"}},
        // 70 is not less than 70, so it is walked; 77 passes 70 with no blank seen.
        {"exactly", 70, 0, 1, {"exactly"}},
        {"oneverylongwordwithoutablank", 50, 0, 1, {"oneverylongwordwithoutablank"}},
        {"aaaa bbbb", 60, 0, 2, {"aaaa", "bbbb"}},
        {"aa bb cc dd", 50, 0, 3, {"aa", "bb", "cc dd"}},
        // The start offset moves the first line only; continuation lines
        // start at two blanks' width (20), so "bb cc" no longer fits.
        {"a bb cc", 50, 0, 2, {"a bb", "cc"}},
        {"a bb cc", 50, 10, 2, {"a", "bb cc"}},
        {"aaaaa bb cc dd", 60, 0, 3, {"aaaaa", "bb", "cc dd"}},
        {"", 10, 0, 1, {""}},
    };
    for (const auto& c : cases) {
        // A writable copy with its terminator, because the wrap puts NULs into the text itself and
        // a literal may not be written to.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(font_WordWrap(&record, text.data(), c.width, c.start), c.lines) << c.text;
        std::vector<std::string> pieces;
        // Each piece ends at a NUL, so its size plus one leads to the next. "aaaa bbbb" takes 10
        // bytes once broken: pieces start at 0 and 5, and 10 ends the loop. An empty text still
        // gives one empty piece.
        for (size_t at = 0; at < text.size(); at += pieces.back().size() + 1) pieces.emplace_back(&text[at]);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST_F(FontTest, AWrappedBoxDrawsLineByLineAndSaysWhereItStopped) {
    Fnt0Spec spec;
    spec.width = 10;  // every glyph 10 units, a line 16 high
    Hold(spec);
    constexpr int32_t kLeft = 100, kTop = 50;
    // Lines step by 16, and a CR LF pair counts as one line end. Two pairs in a row step 16 + 8 =
    // 24, which puts "cd" at 74.
    const struct {
        const char* what;
        const char* text;
        // A bottom equal to the top of 50 means no lower limit. Alignment 4 centres, (100 - 20) /
        // 2 = 40 in from the left, and 5 sets the line against the right edge, at 200 - 20 = 180.
        int32_t width, bottom, alignment, skip;
        // 0 when the text was finished, otherwise the number of the first line left out, counted
        // from the start of the text. With one line skipped and two drawn it is 3, which can be
        // passed as the next skip to carry on.
        int32_t result;
        std::vector<Placed> drawn;
    } cases[] = {
        {"a text that fits", "short text", 200, 50, 0, 0, 0, {{100, 50, 10}}},
        {"broken at the last blank", "aaaa bbbb cccc", 100, 50, 0, 0, 0, {{100, 50, 9}, {100, 66, 4}}},
        {"two lines skipped", "aa bb cc dd", 30, 50, 0, 2, 0, {{100, 50, 2}, {100, 66, 2}}},
        {"top equal to bottom draws every line",
         "aa bb cc dd ee ff",
         30,
         50,
         0,
         0,
         0,
         {{100, 50, 2}, {100, 66, 2}, {100, 82, 2}, {100, 98, 2}, {100, 114, 2}, {100, 130, 2}}},
        {"a box too short", "aa bb cc dd", 30, 90, 0, 0, 2, {{100, 50, 2}, {100, 66, 2}}},
        {"skipped lines count", "aa bb cc dd", 30, 90, 0, 1, 3, {{100, 50, 2}, {100, 66, 2}}},
        {"a box of exactly two lines", "aa bb cc", 30, 82, 0, 0, 2, {{100, 50, 2}, {100, 66, 2}}},
        {"CR LF ends one line", "ab\r\ncd", 200, 50, 0, 0, 0, {{100, 50, 2}, {100, 66, 2}}},
        {"two CR LF pairs leave half a line", "ab\r\n\r\ncd", 200, 50, 0, 0, 0, {{100, 50, 2}, {100, 74, 2}}},
        {"a lone CR ends a line", "ab\rcd", 200, 50, 0, 0, 0, {{100, 50, 2}, {100, 66, 2}}},
        {"a word wider than the box loses the glyph past it",
         "abcdefgh",
         50,
         50,
         0,
         0,
         0,
         {{100, 50, 5}, {100, 66, 2}}},
        {"centred", "ab", 100, 50, 4, 0, 0, {{140, 50, 2}}},
        {"right aligned", "ab", 100, 50, 5, 0, 0, {{180, 50, 2}}},
        {"another alignment is left", "ab", 100, 50, 1, 0, 0, {{100, 50, 2}}},
        {"an empty text", "", 100, 50, 0, 0, 0, {}},
        {"no width", "ab", 0, 50, 0, 0, 0, {}},
        {"a glyph wider than the box", "ab", 5, 50, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        capture.draws.clear();
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(font_DrawWrapped(text.data(), &record, kLeft, kTop, kLeft + c.width, c.bottom, c.alignment,
                                   0x80FF8040, c.skip),
                  c.result)
            << c.what;
        EXPECT_EQ(Placements(), c.drawn) << c.what;
        // The comparison stops at the first NUL, so a line end the call failed to restore would
        // make the text come out short.
        EXPECT_STREQ(text.data(), c.text) << c.what << ": the text is put back";
        for (const CapturedDraw& d : capture.draws) {
            // The colour's channels are halved as in the single draws, and its alpha of 0x80 is
            // kept.
            EXPECT_EQ(d.v[0].diffuse, 0x807F4020u) << c.what;
            EXPECT_EQ(d.zFunc, uint32_t(gfx8::CMP_ALWAYS)) << c.what;
        }
    }
    // The box is measured in font units: at scale 2 a 100-pixel box holds
    // five glyphs, and lines are 32 pixels apart.
    record.scaleX = record.scaleY = 2.0f;
    capture.draws.clear();
    char text[] = "aaaaa bbbbb";
    EXPECT_EQ(font_DrawWrapped(text, &record, 0, 0, 100, 0, 0, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(Placements(), (std::vector<Placed>{{0, 0, 5}, {0, 32, 5}}));
    // The text array is reused here, and either pointer being null ends the call with 0, the same
    // result as a text drawn to its end.
    EXPECT_EQ(font_DrawWrapped(nullptr, &record, 0, 0, 100, 0, 0, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(font_DrawWrapped(text, nullptr, 0, 0, 100, 0, 0, 0xFFFFFFFF, 0), 0);
}

}  // namespace
