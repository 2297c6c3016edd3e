// Until the game's fonts exist the font records stay empty and texts are
// drawn nowhere; the model draws' switches only toggle.
#include "gfx/font.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"

void font_InitRecord(FontRecord* record) { *record = FontRecord{}; }

int32_t font_DrawVirtualLeft(FontRecord*, int32_t, int32_t, const char*, uint32_t, uint8_t) { return 0; }
int32_t font_DrawVirtualCenter(FontRecord*, int32_t, int32_t, const char*, uint32_t, uint8_t) { return 0; }
int32_t font_DrawVirtualRight(FontRecord*, int32_t, int32_t, const char*, uint32_t, uint8_t) { return 0; }

int32_t font_Free(FontRecord* record) {
    *record = FontRecord{};
    return 0;
}

int32_t font_WordWrap(FontRecord*, char*, int32_t, int32_t) { return 0; }

void gpm_UnloadAll() {}
void gpm_FreeTextures() {}
void gpm_ReleaseBuffers() {}
void face_UpdateAll() {}
void face_ReleaseAllModelTextures() {}
void face_ReleaseTargets() {}
void face_FreeAllModels() {}
void texbox_ClearAll() {}

// Process lifetime: the model draws' switches.
static int32_t s_segmentedDraw = 1;
static int32_t s_skinnedDraw = 1;

int32_t model_ToggleSegmentedDraw() { return s_segmentedDraw ^= 1; }
int32_t model_ToggleSkinnedDraw() { return s_skinnedDraw ^= 1; }

void model_ResetDraws() { s_segmentedDraw = s_skinnedDraw = 1; }

// Until the deferred translucent parts are drawn, a flush only drops them.
void model_FlushDeferred() { model_Words.deferredCount = 0; }
