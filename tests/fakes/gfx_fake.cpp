// The game's fonts as the program's tests watch them: the four font records
// start empty, texts are drawn nowhere but handed to a test's recorder, and
// the entry points record their calls.
#include "fakes/gfx_fake.h"
#include "gfx/mission_gfx.h"

#include "fakes/fake_log.h"
#include "gfx/font.h"
#include "gfx/glib2/gsurfaces.h"

GfxFakeSetup gfx_Fake;

void gfx_ResetFake() {
    gfx_Fake = GfxFakeSetup{};
    gfx_GameFake = GfxGameFakeSetup{};
    font_Reset();
}

void font_InitRecord(FontRecord* record) {
    fake_Record("font_InitRecord");
    *record = FontRecord{};
}

static int32_t font_Record(const char* align, FontRecord* record, int32_t x, int32_t y, const char* text,
                           uint32_t colour, uint8_t flags) {
    if (gfx_Fake.fontRecorder != nullptr) gfx_Fake.fontRecorder(align, record, x, y, text, colour, flags);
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
GfxGameFakeSetup gfx_GameFake;

int32_t font_Free(FontRecord* record) {
    fake_Record("font_Free");
    *record = FontRecord{};
    return 0;
}

int32_t font_WordWrap(FontRecord* record, char* text, int32_t width, int32_t startOffset) {
    if (gfx_GameFake.wordWrap != nullptr) return gfx_GameFake.wordWrap(record, text, width, startOffset);
    return 0;
}

void gpm_UnloadAll() { fake_Record("gpm_UnloadAll"); }
void gpm_FreeTextures() { fake_Record("gpm_FreeTextures"); }
void gpm_ReleaseBuffers() { fake_Record("gpm_ReleaseBuffers"); }
void face_UpdateAll() { fake_Record("face_UpdateAll"); }
void face_ReleaseAllModelTextures() { fake_Record("face_ReleaseAllModelTextures"); }
void face_ReleaseTargets() { fake_Record("face_ReleaseTargets"); }
void face_FreeAllModels() { fake_Record("face_FreeAllModels"); }
void texbox_ClearAll() { fake_Record("texbox_ClearAll"); }
void gsys_FreeEnvCubes() { fake_Record("gsys_FreeEnvCubes"); }

int32_t model_ToggleSegmentedDraw() {
    fake_Record("model_ToggleSegmentedDraw");
    return gfx_GameFake.segmentedDraw ^= 1;
}

int32_t model_ToggleSkinnedDraw() {
    fake_Record("model_ToggleSkinnedDraw");
    return gfx_GameFake.skinnedDraw ^= 1;
}

void model_ResetDraws() { gfx_GameFake.segmentedDraw = gfx_GameFake.skinnedDraw = 1; }

int32_t GImage::Release(GImage* image) {
    fake_Record("GImage::Release");
    return image == nullptr ? -1 : 0;
}
