// Game text fonts: what start-up and the overlay texts use of the font
// records.
#pragma once

#include <cstdint>

struct GFont;

struct FontRecord {
    GFont* font;  // none when empty
    float scaleX, scaleY;
};

constexpr int kGameFontCount = 4;
// Process lifetime: the game's four global records, cleared at start-up.
extern FontRecord game_Fonts[kGameFontCount];

void font_InitRecord(FontRecord* record);
// Releases the record's font, if any, and zeroes the record; 0.
int32_t font_Free(FontRecord* record);
// Breaks the text with NULs at the last blank before each line would pass
// width (font units; continuation lines start at the width of two blanks),
// starting the first line at startOffset; the number of lines, 0 when the
// record holds no font.
int32_t font_WordWrap(FontRecord* record, char* text, int32_t width, int32_t startOffset);

// Text at a point of the 1024 by 768 virtual screen, scaled to the main
// canvas: left aligned from x, centred on x, or right aligned ending at x;
// alpha forced opaque. flags bit 1 draws depth-tested. The device's result.
int32_t font_DrawVirtualLeft(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                             uint8_t flags);
int32_t font_DrawVirtualCenter(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                               uint8_t flags);
int32_t font_DrawVirtualRight(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                              uint8_t flags);

// The game's font records back to their values at program start.
void font_Reset();
