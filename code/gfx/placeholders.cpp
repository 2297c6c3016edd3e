// Until the game's fonts exist: the four font records start empty. The
// entry points record their calls.
#include "runtime/placeholders.h"
#include "gfx/font.h"

FontRecord game_Fonts[kGameFontCount];

void font_InitRecord(FontRecord* record) {
    placeholder_Record("font_InitRecord");
    *record = FontRecord{};
}
