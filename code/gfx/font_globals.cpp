// The game's font records.
#include "gfx/font.h"

// Process lifetime.
FontRecord game_Fonts[kGameFontCount];

void font_Reset() {
    for (FontRecord& font : game_Fonts) font_Free(&font);
}
