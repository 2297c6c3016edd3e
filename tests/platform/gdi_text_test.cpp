// gdi_text on the DejaVu fonts the build installs.
#include "platform/gfx8/text/gdi_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr int32_t REGULAR = 400;
constexpr int32_t BOLD = 700;

// Owns one GdiFont for the length of a scope. A failed creation is recorded but doesn't stop the
// test, and the destructor still hands the record to gditext_DeleteFont. The default height of -12
// asks for a 12-pixel em.
struct Font {
    GdiFont font{};
    explicit Font(const char* face, int32_t weight = REGULAR, int32_t height = -12, bool italic = false) {
        // A null face is a legal argument here, so the failure message puts text in its place.
        EXPECT_EQ(0, gditext_CreateFont(&font, height, weight, italic, face)) << (face ? face : "(null)");
    }
    ~Font() { gditext_DeleteFont(&font); }
};

struct Dib {
    GdiDib dib{};
    Dib(int32_t w, int32_t h) { EXPECT_EQ(0, gditext_CreateDib(&dib, w, h)); }
    ~Dib() { gditext_FreeDib(&dib); }
    // Rows follow each other without padding, the top one first: in a picture 16 wide, (2, 3) is
    // bits[50]. Nothing checks the range, so callers must stay inside the picture.
    uint32_t At(int32_t x, int32_t y) const { return dib.bits[y * dib.width + x]; }
};

int32_t Advance(const GdiFont& font, uint32_t ch) {
    // Starting at -1 means a call that wrote nothing can't pass for a real width.
    int32_t cx = -1, cy = -1;
    EXPECT_EQ(0, gditext_TextExtent(&font, ch, &cx, &cy));
    return cx;
}

// Where a drawing left ink, and how much.
struct Ink {
    // The empty box is inside out, so the first inked pixel sets all four sides through min and
    // max. A blank picture keeps these values: look at total before using the box.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
    uint64_t total = 0;
    bool greyOnly = true;  // R = G = B and a zero top byte everywhere
};

Ink InkOf(const Dib& d) {
    Ink ink;
    for (int32_t y = 0; y < d.dib.height; ++y) {
        for (int32_t x = 0; x < d.dib.width; ++x) {
            const uint32_t p = d.At(x, y);
            const uint32_t b = p & 0xFF;
            // A grey of 0x80 must read 0x00808080. The test comes before the skip of b == 0, so a
            // pixel such as 0x00FF0000 still clears greyOnly, although it adds nothing to total or
            // the box.
            if (p != b * 0x010101u) ink.greyOnly = false;
            if (b == 0) continue;
            ink.total += b;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Draws into a fresh 64 x 64 picture. The margin of 10 keeps ink that strays left of or above the
// cell visible instead of clipped.
Ink Drawn(const GdiFont& font, uint32_t ch, int32_t x = 10, int32_t y = 10) {
    Dib d(64, 64);
    EXPECT_EQ(0, gditext_TextOut(&font, &d.dib, x, y, ch));
    return InkOf(d);
}

TEST(GdiText, ExtentsArePositiveAndStableAndFollowTheCharacters) {
    for (int32_t weight : {REGULAR, BOLD}) {
        Font a("DejaVu Sans", weight), b("DejaVu Sans", weight);
        SCOPED_TRACE(weight);
        EXPECT_GT(a.font.ascent, 0);
        // The height beyond the ascent is the room for descenders.
        EXPECT_GT(a.font.height, a.font.ascent);
        EXPECT_LE(a.font.height, 18);  // a 12-pixel em
        for (uint32_t ch : {'i', 'W', 'O', ' ', '0'}) {
            int32_t cx = 0, cy = 0, cx2 = 0, cy2 = 0;
            ASSERT_EQ(0, gditext_TextExtent(&a.font, ch, &cx, &cy));
            EXPECT_GT(cx, 0) << char(ch);
            EXPECT_EQ(a.font.height, cy);
            // Asking again, and asking a second font made with the same arguments, shows that an
            // extent depends on neither earlier calls nor the record.
            ASSERT_EQ(0, gditext_TextExtent(&a.font, ch, &cx2, &cy2));
            EXPECT_EQ(cx, cx2);
            EXPECT_EQ(cx, Advance(b.font, ch));
        }
        EXPECT_LT(Advance(a.font, 'i'), Advance(a.font, 'W'));
    }
}

TEST(GdiText, AnODrawsInsideItsBoxOnTheBaselineWithAHole) {
    for (int32_t weight : {REGULAR, BOLD}) {
        Font f("DejaVu Sans", weight);
        SCOPED_TRACE(weight);
        int32_t cx = 0, cy = 0;
        ASSERT_EQ(0, gditext_TextExtent(&f.font, 'O', &cx, &cy));
        // The y given to TextOut is the top of the cell, so the baseline lies one ascent further
        // down.
        const int32_t x = 10, y = 10, baseline = y + f.font.ascent;
        Dib d(64, 64);
        ASSERT_EQ(0, gditext_TextOut(&f.font, &d.dib, x, y, 'O'));
        const Ink ink = InkOf(d);
        EXPECT_TRUE(ink.greyOnly);
        EXPECT_GE(ink.left, x);
        // ink.right is inclusive while x + cx is the first column after the cell, hence the strict
        // comparison.
        EXPECT_LT(ink.right, x + cx);
        EXPECT_GT(ink.top, y);  // capitals stand below the ascent
        EXPECT_LT(ink.bottom, y + cy);
        // The round bottom sits on the baseline, give or take its overshoot.
        EXPECT_GE(ink.bottom, baseline - 1);
        EXPECT_LE(ink.bottom, baseline);
        // The middle of the ink's box falls in the hole of the O. The limit of 64 out of 255
        // leaves room for smoothing at the edges.
        EXPECT_LT(d.At((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2) & 0xFF, 64u);
        // With inclusive sides, a difference of 5 is six columns.
        EXPECT_GE(ink.right - ink.left, 5);
    }
}

TEST(GdiText, ASpaceDrawsNothing) {
    Font f("DejaVu Sans");
    EXPECT_EQ(0u, Drawn(f.font, ' ').total);
}

// The first inked column a quarter of the ink's height below its top, and a
// quarter above its foot: clear of serifs.
std::pair<int32_t, int32_t> TopAndFootLeft(const GdiFont& font, uint32_t ch) {
    Dib d(64, 64);
    EXPECT_EQ(0, gditext_TextOut(&font, &d.dib, 10, 10, ch));
    const Ink ink = InkOf(d);
    // Takes the first pixel above half strength, so a faint smoothed edge doesn't count as the
    // stem. A row without one gives -1.
    auto leftOf = [&](int32_t y) {
        for (int32_t x = 0; x < 64; ++x)
            if ((d.At(x, y) & 0xFF) > 128) return x;
        return -1;
    };
    // Ink from row 10 to row 38 gives a quarter of 7, so rows 17 and 31 are compared. The
    // character must leave ink, because the box of a blank picture gives rows outside the bitmap.
    const int32_t quarter = (ink.bottom - ink.top) / 4;
    return {leftOf(ink.top + quarter), leftOf(ink.bottom - quarter)};
}

// DejaVu Sans has bold and oblique faces of its own; DejaVu Math TeX Gyre
// has neither, so its are made from the regular outlines.
TEST(GdiText, BoldHasMoreInkAndItalicSlants) {
    for (const char* face : {"DejaVu Sans", "DejaVu Math TeX Gyre"}) {
        SCOPED_TRACE(face);
        Font regular(face), bold(face, BOLD);
        for (uint32_t ch : {'O', 'W', 'i'}) {
            const Ink r = Drawn(regular.font, ch), b = Drawn(bold.font, ch);
            // Ten per cent is the margin: a regular total of 500 needs a bold one above 550.
            EXPECT_GT(b.total, r.total + r.total / 10) << char(ch);
            EXPECT_TRUE(b.greyOnly);
        }
        // The - 1 turns this into "at least as wide".
        EXPECT_GT(Advance(bold.font, 'O'), Advance(regular.font, 'O') - 1);
        // At 40 pixels the two sampled rows lie far enough apart for the slant to move the stem by
        // whole columns.
        Font upright(face, REGULAR, -40), italic(face, REGULAR, -40, true);
        const auto straight = TopAndFootLeft(upright.font, 'I');
        const auto slanted = TopAndFootLeft(italic.font, 'I');
        EXPECT_EQ(straight.first, straight.second);
        // The slant leans right, so the upper row starts further right than the lower one.
        EXPECT_GE(slanted.first, slanted.second + 2);
    }
}

TEST(GdiText, FacesResolveOrFallBack) {
    Font sans("DejaVu Sans");
    struct Case {
        const char* face;
        bool sameAsSans;
    } cases[] = {{"No Such Face At All", true}, {nullptr, true}, {"", true}, {"Courier New", false}};
    for (const Case& c : cases) {
        Font f(c.face);
        SCOPED_TRACE(c.face ? c.face : "(null)");
        ASSERT_NE(nullptr, f.font.face);
        // Both widths must agree to count as the fallback face, so one differing width is enough
        // to tell Courier New from it.
        EXPECT_EQ(c.sameAsSans, Advance(f.font, 'i') == Advance(sans.font, 'i') &&
                                    Advance(f.font, 'W') == Advance(sans.font, 'W'));
    }
    for (int32_t weight : {REGULAR, BOLD}) {
        Font courier("Courier New", weight);
        // Equal widths for the narrowest and the widest letters are the mark of a fixed-pitch
        // face, and bold must keep them.
        EXPECT_EQ(Advance(courier.font, 'i'), Advance(courier.font, 'W')) << weight;
    }
}

TEST(GdiText, DrawingPastTheEdgesIsClipped) {
    Font f("DejaVu Sans", BOLD, -40);
    // A 40-pixel W overhangs the 16 x 16 picture on different sides. At the last two spots, adding
    // or subtracting even a small glyph offset would leave the int32_t range.
    const int32_t spots[][2] = {{-20, -20}, {20, -30}, {-25, 4}, {10, 10}, {12, 3}, {-1000000, 5},
                                {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (const auto& s : spots) {
        Dib d(16, 16);
        EXPECT_EQ(0, gditext_TextOut(&f.font, &d.dib, s[0], s[1], 'W'));
        EXPECT_TRUE(InkOf(d).greyOnly);
    }
    Dib d(16, 16);
    // The loop above would also pass if nothing were ever drawn. This spot has part of the W in
    // view and must leave ink.
    ASSERT_EQ(0, gditext_TextOut(&f.font, &d.dib, -8, -12, 'W'));
    EXPECT_GT(InkOf(d).total, 0u);
}

TEST(GdiText, BadArgumentsFailCleanly) {
    GdiFont font{};
    // Zero, one step past the limit in both directions, and INT32_MIN, whose negation doesn't fit
    // an int32_t.
    for (int32_t height : {0, GDITEXT_MAX_HEIGHT + 1, -GDITEXT_MAX_HEIGHT - 1, INT32_MIN}) {
        EXPECT_EQ(-1, gditext_CreateFont(&font, height, REGULAR, false, "DejaVu Sans")) << height;
        // A refused creation leaves the record empty, which the calls on font further down rely
        // on.
        EXPECT_EQ(nullptr, font.face);
    }
    EXPECT_EQ(-1, gditext_CreateFont(nullptr, -12, REGULAR, false, "DejaVu Sans"));
    GdiDib dib{};
    // A zero width, a negative height and a width one past the limit.
    for (auto size : {std::pair{0, 4}, {4, -1}, {GDITEXT_MAX_SIDE + 1, 1}}) {
        EXPECT_EQ(-1, gditext_CreateDib(&dib, size.first, size.second));
        EXPECT_EQ(nullptr, dib.bits);
    }
    int32_t cx = 0, cy = 0;
    EXPECT_EQ(-1, gditext_TextExtent(&font, 'A', &cx, &cy));  // no font
    Font f("DejaVu Sans");
    // dib is still empty here, because the three creations above were refused.
    EXPECT_EQ(-1, gditext_TextOut(&f.font, &dib, 0, 0, 'A'));  // no picture
    EXPECT_EQ(-1, gditext_TextExtent(&f.font, 'A', nullptr, &cy));
    gditext_DeleteFont(&font);  // a zeroed record is left alone
    gditext_FreeDib(&dib);
}

}  // namespace
