// The graphics entry points beyond the device layer that a running mission
// calls, as do-nothing placeholders that record their calls. They belong to
// the graphics layer (code/gfx/) and move there, or go, as that layer
// provides them; they are kept here while the layer is being built in its
// own folder.
#include <cstdio>

#include "gfx/font.h"
#include "gfx/mission_gfx.h"
#include "runtime/placeholders.h"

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

int32_t GImage::Release(GImage* image) {
    placeholder_Record("GImage::Release");
    return image == nullptr ? -1 : 0;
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
