// Game text fonts: a record pairs a loaded bitmap font with a horizontal and
// a vertical scale. Texts are drawn at screen pixels or at points of the
// 1024 by 768 virtual screen, measured in screen pixels, word-wrapped into
// NUL-separated lines and drawn wrapped into a box.
//
// Every draw halves red, green and blue before the device gets the colour
// (the font's material doubles them back); the plain draws force alpha
// opaque, the Alpha ones keep the caller's. Draw flag 2 tests depth. A
// record without a font draws and measures nothing and answers 0.
#pragma once

#include <cstdint>

struct GFont;

struct FontRecord {
    GFont* font;  // owned by the record; none when empty
    float scaleX, scaleY;
};

constexpr int kGameFontCount = 4;
// Process lifetime: the game's four global records, cleared at start-up.
extern FontRecord game_Fonts[kGameFontCount];

constexpr uint8_t kFontDrawDepthTested = 0x2;
// font_DrawWrapped's alignments; any other value is left aligned.
constexpr int32_t kFontWrapCentre = 4;
constexpr int32_t kFontWrapRight = 5;

void font_InitRecord(FontRecord* record);
// The font file (FNT0) through the file manager, both scales scale / 65536
// (16.16). Whatever the record held is freed first; a missing file or one
// that is no sound font leaves the record without font.
void font_Load(const char* name, FontRecord* record, uint32_t scale);
// Releases the record's font, if any, and zeroes the record; 0.
int32_t font_Free(FontRecord* record);

// Text at screen pixel (x, y): left aligned from x, centred on x, or right
// aligned ending at x. The device's result; 0 for a record without font.
int32_t font_DrawLeft(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                      uint8_t flags);
int32_t font_DrawLeftAlpha(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                           uint8_t flags);
int32_t font_DrawCenter(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                        uint8_t flags);
int32_t font_DrawCenterAlpha(const FontRecord* record, int32_t x, int32_t y, const char* text,
                             uint32_t colour, uint8_t flags);
int32_t font_DrawRight(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                       uint8_t flags);
int32_t font_DrawRightAlpha(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                            uint8_t flags);

// The same at a point of the virtual screen, scaled to the canvas the game
// places its text on (gfx/gfx_game.h); alpha forced opaque.
int32_t font_DrawVirtualLeft(const FontRecord* record, int32_t x, int32_t y, const char* text,
                             uint32_t colour, uint8_t flags);
int32_t font_DrawVirtualCenter(const FontRecord* record, int32_t x, int32_t y, const char* text,
                               uint32_t colour, uint8_t flags);
int32_t font_DrawVirtualRight(const FontRecord* record, int32_t x, int32_t y, const char* text,
                              uint32_t colour, uint8_t flags);

// Screen pixels: the font's own measure times the record's scale, truncated.
int32_t font_TextWidth(const char* text, const FontRecord* record);
int32_t font_CharHeight(uint8_t character, const FontRecord* record);
void font_TextSize(const char* text, const FontRecord* record, int32_t* width, int32_t* height);

// Breaks the text with NULs at the last blank before each line would pass
// width (font units; continuation lines start at the width of two blanks),
// starting the first line at startOffset; the number of lines, 0 when the
// record holds no font.
int32_t font_WordWrap(const FontRecord* record, char* text, int32_t width, int32_t startOffset);
// Draws the text wrapped into the box from left to right, a line a glyph
// 'I' high from top down, at the last blank before a line passes the box
// (a word wider than the box loses the glyph that passes it) and at each
// carriage return (a line feed right after a break is skipped); an empty
// line moves down half a line. The first linesToSkip lines are passed over
// unseen. 0 once the whole text is drawn; the lines consumed (skipped ones
// included) when the next would pass bottom (no limit when top equals
// bottom); 0 for a record without font, no text or a box of no width. The
// text is written to while a line is measured or drawn, and put back.
int32_t font_DrawWrapped(char* text, const FontRecord* record, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, int32_t alignment, uint32_t colour, int32_t linesToSkip);

// The game's font records back to their values at program start, their
// fonts freed.
void font_Reset();
