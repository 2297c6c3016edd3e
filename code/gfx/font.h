// Game text fonts: what start-up uses of the font records.
#pragma once

struct GFont;

struct FontRecord {
    GFont* font;  // none when empty
    float scaleX, scaleY;
};

constexpr int kGameFontCount = 4;
// Process lifetime: the game's four global records, cleared at start-up.
extern FontRecord game_Fonts[kGameFontCount];

void font_InitRecord(FontRecord* record);
