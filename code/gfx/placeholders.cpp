// Until the game's fonts exist: the four font records start empty and texts
// are drawn nowhere. The entry points record their calls.
#include "gfx/placeholders.h"
#include "gfx/mission_gfx.h"

#include "gfx/font.h"
#include "runtime/game/placeholders.h"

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

// The entry points a running mission calls.
GfxGamePlaceholderSetup gfx_GamePlaceholder;

int32_t font_Free(FontRecord* record) {
    placeholder_Record("font_Free");
    *record = FontRecord{};
    return 0;
}

int32_t font_WordWrap(FontRecord* record, char* text, int32_t width, int32_t startOffset) {
    if (gfx_GamePlaceholder.wordWrap != nullptr)
        return gfx_GamePlaceholder.wordWrap(record, text, width, startOffset);
    return 0;
}

void gpm_UnloadAll() { placeholder_Record("gpm_UnloadAll"); }
void gpm_FreeTextures() { placeholder_Record("gpm_FreeTextures"); }
void gpm_ReleaseBuffers() { placeholder_Record("gpm_ReleaseBuffers"); }
void face_UpdateAll() { placeholder_Record("face_UpdateAll"); }
void face_ReleaseAllModelTextures() { placeholder_Record("face_ReleaseAllModelTextures"); }
void face_ReleaseTargets() { placeholder_Record("face_ReleaseTargets"); }
void face_FreeAllModels() { placeholder_Record("face_FreeAllModels"); }
void texbox_ClearAll() { placeholder_Record("texbox_ClearAll"); }
void gsys_FreeEnvCubes() { placeholder_Record("gsys_FreeEnvCubes"); }

int32_t model_ToggleSegmentedDraw() {
    placeholder_Record("model_ToggleSegmentedDraw");
    return gfx_GamePlaceholder.segmentedDraw ^= 1;
}

int32_t model_ToggleSkinnedDraw() {
    placeholder_Record("model_ToggleSkinnedDraw");
    return gfx_GamePlaceholder.skinnedDraw ^= 1;
}
