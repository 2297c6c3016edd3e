// The game's graphics as the program's tests watch them: the entry points
// record their calls; the fonts are the real ones.
#include "fakes/gfx_fake.h"
#include "gfx/mission_gfx.h"

#include <cstring>

#include "fakes/fake_log.h"
#include "gfx/face.h"
#include "gfx/font.h"
#include "gfx/glib2/gsurfaces.h"
#include "gfx/model_material.h"

// Records the graphics calls in the shared log and answers the few that return something from
// gfx_GameFake, which this reset puts back along with the font state. The handle from face_Create
// is the setup's single value, so all faces share it. The two draw switches are kept in the setup
// too, where the toggles flip them and model_ResetDraws turns both on.
void gfx_ResetFake() {
    gfx_GameFake = GfxGameFakeSetup{};
    font_Reset();
}

// The entry points a running mission calls.
GfxGameFakeSetup gfx_GameFake;

void gpm_UnloadAll() { fake_Record("gpm_UnloadAll"); }
void gpm_FreeTextures() { fake_Record("gpm_FreeTextures"); }
void gpm_ReleaseBuffers() { fake_Record("gpm_ReleaseBuffers"); }
void gpm_OnDeviceLost() { fake_Record("gpm_OnDeviceLost"); }
void gpm_OnDeviceRestored() { fake_Record("gpm_OnDeviceRestored"); }
void face_UpdateAll() { fake_Record("face_UpdateAll"); }
void face_ReleaseAllModelTextures() { fake_Record("face_ReleaseAllModelTextures"); }
void face_ReleaseTargets() { fake_Record("face_ReleaseTargets"); }
void face_FreeAllModels() { fake_Record("face_FreeAllModels"); }
int32_t gpm_FindAttachIndex(const ModelRecord*, const char* name) {
    // The log takes at most 31 characters of the name, but the search below compares it in full,
    // so two long names may look alike in the log and still give different answers.
    fake_Record("gpm_FindAttachIndex(%.31s)", name);
    for (int32_t i = 0; i < gfx_GameFake.attachPointCount; ++i)
        if (std::strcmp(gfx_GameFake.attachPoints[i], name) == 0) return i;
    return -1;
}

uint16_t face_Create(DCB*, const char* graphic) {
    fake_Record("face_Create(%.31s)", graphic);
    return gfx_GameFake.face;
}

void face_SetAnchor(FaceHandle handle, int32_t, int32_t) { fake_Record("face_SetAnchor(%u)", handle); }
void face_QueueExpression(FaceHandle handle, int32_t expression, int32_t repeats) {
    fake_Record("face_QueueExpression(%u,%i,%i)", handle, expression, repeats);
}
int32_t face_LoadModel(const char* name) {
    fake_Record("face_LoadModel(%.31s)", name);
    return 0;
}
void face_Free(FaceHandle handle) {
    // Handle 0 passes without a line, so the log shows only the frees of real handles.
    if (handle != 0) fake_Record("face_Free(%u)", handle);
}

void texbox_ClearAll() { fake_Record("texbox_ClearAll"); }
void gsys_FreeEnvCubes() { fake_Record("gsys_FreeEnvCubes"); }
// The frame's model draw state has nothing to reset without models.
void gsys_BeginFrame() {}

int32_t model_ToggleSegmentedDraw() {
    fake_Record("model_ToggleSegmentedDraw");
    // Flips the lowest bit and returns the new state, not the old one: from 1, two calls return 0
    // and then 1.
    return gfx_GameFake.segmentedDraw ^= 1;
}

int32_t model_ToggleSkinnedDraw() {
    fake_Record("model_ToggleSkinnedDraw");
    return gfx_GameFake.skinnedDraw ^= 1;
}

void model_ResetDraws() { gfx_GameFake.segmentedDraw = gfx_GameFake.skinnedDraw = 1; }

int32_t GImage::Release(GImage* image) {
    fake_Record("GImage::Release");
    // The call is logged even for null, which answers -1; the image itself is neither read nor
    // freed.
    return image == nullptr ? -1 : 0;
}
