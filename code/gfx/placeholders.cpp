// Until the game's fonts exist: the four font records start empty and texts
// are drawn nowhere. The entry points record their calls.
#include "gfx/placeholders.h"

#include "gfx/font.h"
#include "runtime/placeholders.h"

GfxPlaceholderSetup gfx_Placeholder;
FontRecord game_Fonts[kGameFontCount];

void font_InitRecord(FontRecord* record) {
    placeholder_Record("font_InitRecord");
    *record = FontRecord{};
}

static int32_t font_Record(const char* align, FontRecord* record, int32_t x, int32_t y, const char* text,
                           uint32_t colour, uint8_t flags) {
    if (gfx_Placeholder.fontRecorder != nullptr)
        gfx_Placeholder.fontRecorder(align, record, x, y, text, colour, flags);
    return 0;
}

int32_t font_DrawVirtualLeft(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                             uint8_t flags) {
    return font_Record("left", record, x, y, text, colour, flags);
}

int32_t font_DrawVirtualCenter(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                               uint8_t flags) {
    return font_Record("center", record, x, y, text, colour, flags);
}

int32_t font_DrawVirtualRight(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                              uint8_t flags) {
    return font_Record("right", record, x, y, text, colour, flags);
}
