// gdi_text: the few system-font text calls the bitmap-font maker needs, on
// the fonts installed here. A memory picture of 0x00RRGGBB words, a font
// chosen by family, weight and slant from what is installed, one character's
// size, and one character drawn as greyscale coverage, white on black.
// Every call answers 0 when done and -1 when not; a failed call leaves the
// picture as it was and never crashes. Metrics may differ by a pixel from
// other systems' text, which only fonts made at run time see.
#pragma once

#include <cstdint>

// A top-down picture: row 0 first, each pixel 0x00RRGGBB (the top byte is
// always 0). A zeroed record holds no picture.
struct GdiDib {
    uint32_t* bits;
    int32_t width;
    int32_t height;
};

// A font at one pixel size. A zeroed record holds no font.
struct GdiFont {
    void* face;      // the font's own state; none when there is no font
    int32_t ascent;  // pixels above the baseline
    int32_t height;  // the line height: ascent plus descent
};

inline constexpr int32_t GDITEXT_MAX_SIDE = 8192;
inline constexpr int32_t GDITEXT_MAX_HEIGHT = 1024;
inline constexpr int32_t GDITEXT_WEIGHT_BOLD = 700;

// A width x height picture, cleared to black. -1 (nothing held) for a side
// below 1 or above GDITEXT_MAX_SIDE, or no memory.
int gditext_CreateDib(GdiDib* dib, int32_t width, int32_t height);
void gditext_ClearDib(GdiDib* dib);
void gditext_FreeDib(GdiDib* dib);

// heightPx is the em height in pixels, as a negative number (a positive one
// is read alike); its size must be 1 to GDITEXT_MAX_HEIGHT. weight is 400 for
// regular; GDITEXT_WEIGHT_BOLD and above are bold. The best installed match
// of face (DejaVu Sans when face is null or empty, or nothing matches) is
// used; bold or italic the family lacks is made from its regular outlines.
// -1 (nothing held) when no font could be loaded at all.
int gditext_CreateFont(GdiFont* font, int32_t heightPx, int32_t weight, bool italic, const char* face);
void gditext_DeleteFont(GdiFont* font);

// The size of character ch: cx its advance rounded to whole pixels, cy the
// line height. A character the font lacks measures as its missing-glyph box.
int gditext_TextExtent(const GdiFont* font, uint32_t ch, int32_t* cx, int32_t* cy);
// Draws ch with its cell's top-left at (x, y), so its baseline is on row
// y + ascent: each covered pixel becomes grey of its coverage (R = G = B),
// keeping what is brighter there already. What falls outside is clipped.
int gditext_TextOut(const GdiFont* font, GdiDib* dib, int32_t x, int32_t y, uint32_t ch);
