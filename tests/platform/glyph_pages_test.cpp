// glyph_pages on the DejaVu fonts the build installs: what it hands on and
// when. How the characters are laid out and finished is checked through
// the graphics layer's fonts made at run time (tests/gfx/gfont_test.cpp).
#include "platform/gfx8/text/glyph_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Every page handed on, in the order it came.
struct Pages {
    std::vector<int32_t> numbers;
    std::vector<std::vector<uint32_t>> pixels;
};

// Copies the pixels, so that the tests can read a page after the render without counting on the
// pointer outliving the call. The context has to be a Pages.
void keep(void* context, int32_t page, const uint32_t* pixels) {
    auto* pages = static_cast<Pages*>(context);
    pages->numbers.push_back(page);
    pages->pixels.emplace_back(pixels, pixels + kGlyphPagePixels);
}

// Page 0 is also a real page, so the page number alone can't mark a cell as empty; all four edges
// have to be zero too.
bool isEmpty(const GlyphCell& c) {
    return c.page == 0 && c.uLeft == 0 && c.vTop == 0 && c.uRight == 0 && c.vBottom == 0;
}

TEST(GlyphPages, EachPageIsHandedOnOnceInOrderAndEveryCellLiesOnOne) {
    // 60 points fill several pages.
    Pages pages;
    GlyphTable table{};
    ASSERT_EQ(glyphpages_Render("DejaVu Sans", 60, 0, keep, &pages, &table), 0);
    // With a single page the order check below would prove little.
    ASSERT_GT(table.pageCount, 1);
    ASSERT_LE(table.pageCount, kGlyphPagesMax);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < table.pageCount; ++i) expected.push_back(i);
    EXPECT_EQ(pages.numbers, expected);
    // The cells are indexed from kGlyphFirstCode, not from 0. Codes 127 to 129 and 255 must stay
    // empty; every other code needs a cell with a real area, since the strict comparisons refuse
    // zero width or height.
    for (uint32_t code = kGlyphFirstCode; code < kGlyphFirstCode + kGlyphCodes; ++code) {
        const GlyphCell& c = table.cells[code - kGlyphFirstCode];
        if (code >= 127 && code <= 129) {
            EXPECT_TRUE(isEmpty(c)) << code;
            continue;
        }
        if (code == 255) {
            EXPECT_TRUE(isEmpty(c));
            continue;
        }
        EXPECT_LT(c.page, uint32_t(table.pageCount)) << code;
        EXPECT_LT(c.uLeft, c.uRight) << code;
        EXPECT_LT(c.vTop, c.vBottom) << code;
        EXPECT_LE(c.uRight, 1.0f) << code;
        EXPECT_LE(c.vBottom, 1.0f) << code;
    }
    // Without a halo a page is white, its alpha the ink's coverage, and every
    // page has some.
    for (const std::vector<uint32_t>& page : pages.pixels) {
        bool inked = false;
        for (uint32_t p : page) {
            EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
            if ((p >> 24) != 0) inked = true;
        }
        EXPECT_TRUE(inked);
    }
}

TEST(GlyphPages, AFontThatCannotBeMadeHandsOnNoPageYetGivesItsSizeAndSpacing) {
    struct Case {
        const char* face;
        int32_t pointSize;
        uint32_t flags;
        int32_t size, spacing;
    };
    // The size is twice the point size, held at the ends of the int32 range where doubling would
    // overflow. The italic part of the spacing divides by 16 and rounds down, below zero too: -12
    // gives -1, so the spacing grows by 1, while 385 gives 24 and the shadow takes 3 more, -27 in
    // all.
    const Case cases[] = {
        {"DejaVu Sans", 0, GLYPHPAGES_SHADOW, 0, -3},
        {"DejaVu Sans", -12, GLYPHPAGES_ITALIC, -24, 1},
        {"DejaVu Sans", 385, GLYPHPAGES_ITALIC | GLYPHPAGES_SHADOW, 770, -3 - 24},
        {nullptr, std::numeric_limits<int32_t>::max(), 0, std::numeric_limits<int32_t>::max(), 0},
        {"", std::numeric_limits<int32_t>::min(), GLYPHPAGES_BOLD, std::numeric_limits<int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointSize);
        Pages pages;
        GlyphTable table{};
        // Starting from 9 shows that a failed render sets the count to 0 and doesn't merely leave
        // it alone.
        table.pageCount = 9;
        EXPECT_EQ(glyphpages_Render(c.face, c.pointSize, c.flags, keep, &pages, &table), -1);
        EXPECT_TRUE(pages.numbers.empty());
        EXPECT_EQ(table.size, c.size);
        EXPECT_EQ(table.spacing, c.spacing);
        EXPECT_EQ(table.pageCount, 0);
    }
}

TEST(GlyphPages, SpacingLosesThreeForAHaloAndASixteenthOfThePointSizeForItalics) {
    struct Case {
        int32_t pointSize;
        uint32_t flags;
        int32_t spacing;
    };
    // 12 / 16 rounds down to 0, so italics cost nothing at 12 points; at 40 they take 2 and the
    // shadow 3, giving -5. Bold and outline take nothing.
    const Case cases[] = {
        {12, 0, 0},
        {12, GLYPHPAGES_BOLD | GLYPHPAGES_OUTLINE, 0},
        {12, GLYPHPAGES_SHADOW, -3},
        {12, GLYPHPAGES_ITALIC, 0},
        {16, GLYPHPAGES_ITALIC, -1},
        {40, GLYPHPAGES_ITALIC | GLYPHPAGES_SHADOW, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointSize << " " << c.flags);
        Pages pages;
        GlyphTable table{};
        ASSERT_EQ(glyphpages_Render("DejaVu Sans", c.pointSize, c.flags, keep, &pages, &table), 0);
        EXPECT_EQ(table.size, 2 * c.pointSize);
        EXPECT_EQ(table.spacing, c.spacing);
        EXPECT_EQ(int32_t(pages.numbers.size()), table.pageCount);
    }
}

}  // namespace
